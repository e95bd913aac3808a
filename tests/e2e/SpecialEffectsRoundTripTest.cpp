// The effects both applications have under other names and layouts, through
// kvhost: examples/special-effects.tdproj imported, exported and imported
// again gives every layer the same effects with the same parameter values and
// keyframes, but for the differences named below.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "RunProgram.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json ReadJsonFile(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// The effects of each layer of the composition, keyed by the layer's name,
// timing and video switch: match name, switch, and each parameter's value or keyframes (time,
// value, interpolations), without the ids the host gave them.
std::map<std::string, json> EffectsByLayer(const json& project, const std::string& composition) {
  std::map<std::string, json> layers;
  for (const json& item : project.at("items")) {
    if (item.at("type") != "composition" || item.at("name") != composition) continue;
    for (const json& layer : item.at("layers")) {
      const std::string key = layer.at("name").get<std::string>() + " in " + layer.at("inPoint").dump() + " for " +
                              layer.at("duration").dump() + " at " + layer.at("offset").dump() + " showing " +
                              std::to_string(layer.at("flags").get<int>() & 1);
      json effects = json::array();
      for (json effect : layer.value("effects", json::array())) {
        effect.erase("id");
        effects.push_back(effect);
      }
      layers[key] = effects;
    }
  }
  return layers;
}

// The designed differences, applied to the first import:
// - The legacy Gaussian blur goes as Tandrel's one blur, whose edge switch it
//   lacks: it comes back as "NVLR Gaussian Blur 2" with that switch off.
// - Colour grading has no exporter: it is not exported.
// - A stereo mixer goes on the audio item of its layer; a layer of a
//   placeholder for missing video has no sound (the host's placeholders carry
//   none), so no audio item goes out and its mixer is not exported. (The 1 x 1
//   placeholder standing in for missing sound goes out as sound, mixer and all.)
void ApplyDesignedDifferences(std::map<std::string, json>& layers, const json& project) {
  std::set<std::string> silent;
  for (const json& item : project.at("items")) {
    if (!item.contains("footage")) continue;
    const json& f = item.at("footage");
    if (!f.value("hasAudio", false) && !(f.value("width", 0) == 1 && f.value("height", 0) == 1))
      silent.insert(item.at("name").get<std::string>() + " in ");
  }
  for (auto& [layerName, effects] : layers) {
    const std::string& name = layerName;  // a lambda cannot capture a structured binding in C++17
    const bool soundless =
        std::any_of(silent.begin(), silent.end(), [&](const std::string& s) { return name.rfind(s, 0) == 0; });
    json kept = json::array();
    for (json effect : effects) {
      const std::string match = effect.at("matchName");
      if (match == "NVLR Oculane" || (match == "NVLR Aud Stereo Mixer" && soundless)) continue;
      if (match == "NVLR Gaussian Blur") {
        effect["matchName"] = "NVLR Gaussian Blur 2";
        effect["params"].push_back({{"index", 3}, {"value", 0.0}});
      }
      kept.push_back(effect);
    }
    effects = kept;
  }
}

TEST(SpecialEffectsRoundTrip, EveryEffectComesBackWithItsValuesAndKeys) {
  const fs::path folder = fs::temp_directory_path() / ("special-roundtrip-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path first = folder / "first.json", exported = folder / "exported.tdproj", second = folder / "second.json";
  const std::string example = SourceDir() + "/examples/special-effects.tdproj";

  ProgramRun run = RunKvhost("import '" + example + "' --no-ui --save '" + first.string() + "' </dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = RunKvhost("export '" + first.string() + "' '" + exported.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = RunKvhost("import '" + exported.string() + "' --no-ui --save '" + second.string() + "' </dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const json firstProject = ReadJsonFile(first);
  std::map<std::string, json> before = EffectsByLayer(firstProject, "Grade");
  const std::map<std::string, json> after = EffectsByLayer(ReadJsonFile(second), "Grade");
  // Every special effect of the example is there to be compared.
  std::ostringstream names;
  for (const auto& [layer, effects] : before)
    for (const json& effect : effects) names << effect.at("matchName").get<std::string>() << ";";
  for (const char* name : {"NVLR Three-Way Color Corrector", "NVLR Pro Levels", "NVLR Gaussian Blur 2",
                           "NVLR Gaussian Blur", "NVLR Geometry2", "NVLR Oculane", "NVLR Posterize", "NVLR Echo",
                           "NVLR Aud Stereo Mixer"})
    EXPECT_NE(names.str().find(std::string(name) + ";"), std::string::npos) << name;

  ApplyDesignedDifferences(before, firstProject);
  // The mixer of the layer of sound is among what comes back.
  std::ostringstream back;
  for (const auto& [layer, effects] : after)
    for (const json& effect : effects) back << effect.at("matchName").get<std::string>() << ";";
  EXPECT_NE(back.str().find("NVLR Aud Stereo Mixer;"), std::string::npos);
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [layer, effects] : before) {
    SCOPED_TRACE(layer);
    ASSERT_TRUE(after.count(layer));
    EXPECT_EQ(after.at(layer), effects) << "came back:\n" << after.at(layer).dump(1) << "\nwent:\n" << effects.dump(1);
  }
  fs::remove_all(folder);
}

}  // namespace
