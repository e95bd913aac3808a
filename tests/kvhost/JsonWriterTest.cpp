// The host project's JSON text is pinned: a project holding every kind of
// value the model keeps (texts that need escaping, numbers of every size,
// keyframes with eases and tangents, markers, masks, effects, proxies) is
// written indented exactly as tests/kvhost/expected/every-value.json holds
// it, and compact exactly as the JSON library lays out that document.
// TANDREL_UPDATE_EXPECTED=1 writes the file anew after a change meant to
// change it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"

namespace {

namespace fs = std::filesystem;
using namespace kvhost::model;

fs::path SourceDir() {
  const char* source = std::getenv("TANDREL_SOURCE");
  return fs::path(source ? source : ".") / "tests" / "kvhost";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(JsonWriterTest, WritesEveryValueAsPinned) {
  kvhost::Host::Get().Reset();
  std::string error;
  ASSERT_TRUE(LoadProjectFile((SourceDir() / "fixtures" / "every-value.json").string(), &error)) << error;
  const std::string indented = SaveProjectJson(*Current(), 2);
  const fs::path expected = SourceDir() / "expected" / "every-value.json";
  if (std::getenv("TANDREL_UPDATE_EXPECTED")) std::ofstream(expected, std::ios::binary) << indented;
  const std::string pinned = ReadFile(expected);
  EXPECT_EQ(indented, pinned);
  const std::string compact = SaveProjectJson(*Current());
  EXPECT_EQ(compact, nlohmann::ordered_json::parse(pinned).dump() + "\n");
  // What it writes, it reads back.
  ASSERT_TRUE(LoadProjectJson(compact, &error)) << error;
  EXPECT_EQ(SaveProjectJson(*Current(), 2), pinned);
}

// Every object's members in the reverse of the order the writer puts them
// (a layer's streams before its kind, a keyframe's value before its time, an
// effect's masks before the layer's masks): the text reads as the written one.
TEST(JsonWriterTest, ReadsMembersInAnyOrder) {
  const std::function<void(nlohmann::ordered_json&)> reverse = [&](nlohmann::ordered_json& j) {
    if (j.is_object()) {
      nlohmann::ordered_json reversed = nlohmann::ordered_json::object();
      std::vector<std::pair<std::string, nlohmann::ordered_json>> members;
      for (auto& [key, value] : j.items()) members.emplace_back(key, std::move(value));
      for (auto m = members.rbegin(); m != members.rend(); ++m) {
        reverse(m->second);
        reversed[m->first] = std::move(m->second);
      }
      j = std::move(reversed);
    } else if (j.is_array()) {
      for (auto& e : j) reverse(e);
    }
  };
  for (const char* fixture : {"every-value.json", "graphic-layers.json"}) {
    kvhost::Host::Get().Reset();
    std::string error;
    ASSERT_TRUE(LoadProjectFile((SourceDir() / "fixtures" / fixture).string(), &error)) << fixture << ": " << error;
    const std::string written = SaveProjectJson(*Current());
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(written);
    reverse(doc);
    const std::string reordered = doc.dump();
    ASSERT_NE(reordered + "\n", written);
    ASSERT_TRUE(LoadProjectJson(reordered, &error)) << fixture << ": " << error;
    EXPECT_EQ(SaveProjectJson(*Current()), written) << fixture;
  }
}

// Numbers and texts at their edges, laid out as the JSON library lays them out.
TEST(JsonWriterTest, WritesNumbersAndTextsAsTheLibraryDoes) {
  const std::vector<double> numbers = {0.0, -0.0, 1.0, -1.5, 0.1, 1.0 / 3.0, 1e-4, 1e-5, 123456789012345.0,
                                       1234567890123456.0, 1e15, 1e16, 1e21, 5e-324, 1.7976931348623157e308,
                                       -2.5e-7, 100.0, 29.97002997002997};
  const std::vector<std::string> texts = {"", "plain", "quote \" and \\ back", "\b\f\n\r\t", std::string("\x01\x1f\x7f", 3),
                                          "\u00e9\u4e2d\U0001F600", "bad \xff byte", "cut \xe4\xb8", "\xed\xa0\x80 surrogate",
                                          "\xc0\x80 overlong"};
  kvhost::Host::Get().Reset();
  NewProject("n");
  for (double d : numbers) {
    Project& p = *Current();
    p.soundFormat.sample_rate = d;
    p.name = "n";
    const auto written = nlohmann::ordered_json::parse(SaveProjectJson(p));
    EXPECT_EQ(SaveProjectJson(p), written.dump(-1) + "\n") << d;
  }
  for (const std::string& t : texts) {
    Project& p = *Current();
    p.name = t;
    const std::string written = SaveProjectJson(p);
    nlohmann::ordered_json doc;
    ASSERT_NO_THROW(doc = nlohmann::ordered_json::parse(written)) << written;
    doc["name"] = nlohmann::ordered_json(t);
    EXPECT_EQ(written, doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n") << t;
  }
}

}  // namespace
