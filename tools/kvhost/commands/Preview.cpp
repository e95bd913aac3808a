// kvhost preview: load a host project from its JSON and play the audio of one
// of its items (or of a layer of a composition) through the module's
// playback suite, as the host does for an audio preview. The playback
// engine's clock is driven here, so the preview takes no real time: every
// tenth of a second of playing prints the meter's levels, and --wav writes
// what was played to a sound file.
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "Commands.h"
#include "PB/Engine.h"
#include "CorvixPlaybackSuite.h"
#include "ModuleSuite.h"
#include "Session.h"
#include "kvhost/ErrorCodes.h"
#include "kvhost/Host.h"
#include "kvhost/Internal.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/utility/TextConversion.h"

namespace kvtool {
namespace {

constexpr double kStep = 0.1;            // seconds of playing per line
constexpr double kLongestPreview = 1e6;  // seconds, so that host times in milliseconds fit

struct PreviewOptions {
  std::string hostProject;
  int32_t itemID = 0;
  int32_t layerIndex = -1;  // -1: the item itself
  double from = 0.0;
  double seconds = -1.0;  // -1: the item's duration
  std::string wav;
};

KVGP_Time HostTime(double seconds) { return KVGP_Time{static_cast<int32_t>(std::llround(seconds * 1000.0)), 1000}; }

double Seconds(const KVGP_Time& t) { return t.scale ? static_cast<double>(t.value) / t.scale : 0.0; }

// The handle the preview is made from, and how long the item lasts; an explanation when there is none.
std::string FindTarget(const PreviewOptions& o, KVGP_ItemH* item, KVGP_LayerH* layer, double* duration) {
  const kvhost::model::Project* project = kvhost::model::Current();
  const kvhost::model::Item* found = project ? project->FindItem(o.itemID) : nullptr;
  if (!found || o.itemID == kvhost::model::Project::kRootID) return "the host project has no item " + std::to_string(o.itemID);
  if (found->comp) {
    *duration = Seconds(found->comp->duration);
  } else if (found->main) {
    *duration = Seconds(found->main->duration);
  } else {
    return "item " + std::to_string(o.itemID) + " is a folder, which has no audio";
  }
  if (o.layerIndex < 0) {
    *item = kvhost::model::ItemHandle(o.itemID);
    return std::string();
  }
  if (!found->comp) return "item " + std::to_string(o.itemID) + " is not a composition, so it has no layer";
  const std::vector<int32_t>& layers = found->comp->layers;
  if (static_cast<std::size_t>(o.layerIndex) >= layers.size())
    return "composition " + std::to_string(o.itemID) + " has " + std::to_string(layers.size()) + " layers, no layer " +
           std::to_string(o.layerIndex);
  *layer = kvhost::model::LayerHandle(layers[layers.size() - 1 - static_cast<std::size_t>(o.layerIndex)]);
  return std::string();
}

// A reversed layer that the item or layer plays, itself or in a composition
// it nests: the module cannot play the sound of a reversed layer, so it
// refuses the whole preview. Null when there is none.
const kvhost::model::Layer* ReversedLayer(const kvhost::model::Project& project, const kvhost::model::Layer* layer,
                                          int32_t compID) {
  if (layer && layer->stretch.num < 0) return layer;
  std::vector<int32_t> comps{layer ? layer->sourceID : compID};
  std::set<int32_t> seen;
  while (!comps.empty()) {
    const int32_t id = comps.back();
    comps.pop_back();
    const kvhost::model::Item* item = project.FindItem(id);
    if (!item || !item->comp || !seen.insert(id).second) continue;
    for (const int32_t layerID : item->comp->layers) {
      const kvhost::model::Layer* l = project.FindLayer(layerID);
      if (!l) continue;
      if (l->stretch.num < 0) return l;
      comps.push_back(l->sourceID);
    }
  }
  return nullptr;
}

// Why the module refused to make the preview.
std::string RefusalReason(const PreviewOptions& o, KVGP_LayerH layer) {
  const kvhost::model::Project& project = *kvhost::model::Current();
  const kvhost::model::Layer* target = layer ? kvhost::model::LayerOf(layer) : nullptr;
  std::string text = layer ? "the layer has no audio the module can play" : "the item has no audio the module can play";
  if (const kvhost::model::Layer* reversed = ReversedLayer(project, target, o.itemID)) {
    const std::string which = "\"" + qelcore::utility::UTF16ToUTF8(reversed->name) + "\" (layer " +
                              std::to_string(reversed->id) + ")";
    if (reversed == target)
      text += ": it is reversed";
    else
      text += std::string(target ? ": its source composition" : ": the composition") + " holds a reversed layer, " + which;
    text += ", and the module plays no reversed sound";
  }
  return text;
}

// A time in seconds of whole milliseconds, with as many decimals as it needs (at least one).
std::string TimeLabel(int64_t ms) {
  std::ostringstream text;
  const int decimals = ms % 100 == 0 ? 1 : ms % 10 == 0 ? 2 : 3;
  text << std::fixed << std::setprecision(decimals) << static_cast<double>(ms) / 1000.0;
  return text.str();
}

void PrintLevels(std::ostream& out, int64_t endMs, const double (&levels)[2][3]) {
  out << std::fixed << std::setprecision(1) << std::setw(6) << TimeLabel(endMs) << std::setw(8) << levels[0][0];
  for (int c = 0; c < 2; ++c) out << std::setw(8) << levels[c][1] << std::setw(8) << levels[c][2];
  out << "\n";
}

// Plays the preview to its end on the driven clock, a line per step.
void Play(Session& session, const CorvixPlaybackSuite2& suite, TandrelPlaybackH handle, const PreviewOptions& o,
          double seconds, double duration) {
  if (KVGP_Err err = suite.PreparePlayback(handle)) return session.Fail("preparing the preview answered " + kvhost::DescribeErrorCode(err));
  if (KVGP_Err err = suite.SetPlaybackTime(handle, HostTime(o.from)))
    return session.Fail("setting the preview's start answered " + kvhost::DescribeErrorCode(err));
  if (KVGP_Err err = suite.StartPlayback(handle, HostTime(seconds)))
    return session.Fail("starting the preview answered " + kvhost::DescribeErrorCode(err));
  // Each line is labelled with the end of the block it meters: a step later,
  // or where the request or the item ends.
  const int64_t fromMs = HostTime(o.from).value, endMs = fromMs + HostTime(seconds).value;
  const int64_t durationMs = std::llround(duration * 1000.0);
  const int64_t stepMs = std::llround(kStep * 1000.0);
  const long steps = std::lround(std::ceil(seconds / kStep)) + 1;
  long k = 1;
  for (; k <= steps && PB::Engine::PlayingPlayers() > 0; ++k) {
    if (k == 1) session.Out() << "  time   level  L peak   L rms  R peak   R rms   (dB)\n";
    PB::Engine::Advance(kStep);
    double levels[2][3] = {};
    for (int32_t c = 0; c < 2; ++c)
      if (KVGP_Err err = suite.GetPlaybackLevels(handle, c, &levels[c][0], &levels[c][1], &levels[c][2]))
        return session.Fail("reading the preview's levels answered " + kvhost::DescribeErrorCode(err));
    const int64_t blockStart = fromMs + (k - 1) * stepMs;
    int64_t blockEnd = std::min(blockStart + stepMs, endMs);
    if (durationMs > blockStart) blockEnd = std::min(blockEnd, durationMs);
    PrintLevels(session.Out(), blockEnd, levels);
  }
  // A request that plays nothing is answered alike with or without --wav.
  if (k == 1)
    session.Fail(seconds <= 0.0 ? "nothing was played: the preview was asked for 0 seconds"
                                : "nothing was played: the audio ends before " + TimeLabel(fromMs) + " s");
}

int RunPreview(const GlobalOptions& options, const PreviewOptions& o) {
  KVGP_ItemH item = nullptr;
  KVGP_LayerH layer = nullptr;
  double duration = 0.0;
  SessionSteps steps;
  steps.prepare = [&](Session& session) {
    if (!session.LoadHostProject(o.hostProject)) return false;
    const std::string error = FindTarget(o, &item, &layer, &duration);
    if (!error.empty()) {
      session.Fail(error);
      return false;
    }
    PB::Engine::Reset();
    PB::Engine::SetDrivenClock(true);
    return true;
  };
  steps.run = [&](Session& session) {
    {
      const ModuleSuite<CorvixPlaybackSuite2> suite(kCorvixPlaybackSuite, kCorvixPlaybackSuiteVersion2);
      if (!suite.Require(session)) return;
      if (!o.wav.empty() && !PB::Engine::StartRecording(o.wav))
        return session.Fail("cannot record into " + o.wav + ": the playback engine has a recording open already");
      TandrelPlaybackH handle = nullptr;
      const KVGP_Err made = layer ? suite->NewPlaybackAt(layer, &handle) : suite->NewPlayback(item, &handle);
      if (made == -1 && !handle) {
        session.Fail(RefusalReason(o, layer));
      } else if (made != 0 || !handle) {
        session.Fail("making the preview answered " + kvhost::DescribeErrorCode(made));
      } else {
        Play(session, *suite, handle, o, o.seconds >= 0 ? o.seconds : duration, duration);
      }
      if (handle) {
        if (KVGP_Err err = suite->DisposePlayback(handle)) session.Fail("disposing the preview answered " + kvhost::DescribeErrorCode(err));
      }
    }
    for (const std::string& entry : kvhost::internal::LogEntries()) session.Transcript() << "host log: " << entry << "\n";
    if (!o.wav.empty()) {
      // A preview that failed already says why; its recording adds nothing.
      std::string error;
      const bool written = PB::Engine::StopRecording(&error);
      if (session.Failed()) {
      } else if (!written) {
        session.Fail("cannot write " + o.wav + ": " + error);
      } else {
        session.Out() << "wrote " << o.wav << "\n";
      }
    }
    PB::Engine::Reset();
  };
  return RunSession(options, steps);
}

CLI::Validator Seconds(const char* what) {
  return CLI::Validator(
      [what](std::string& text) {
        double value = 0.0;
        try {
          std::size_t used = 0;
          value = std::stod(text, &used);
          if (used != text.size()) throw std::invalid_argument(text);
        } catch (const std::exception&) {
          return std::string(what) + " is not a number of seconds: " + text;
        }
        if (!(value >= 0.0) || value > kLongestPreview)
          return std::string(what) + " must be 0 to " + std::to_string(static_cast<long>(kLongestPreview)) + " seconds";
        return std::string();
      },
      "SECONDS");
}

const CommandRegistration kPreview("preview", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  auto o = std::make_shared<PreviewOptions>();
  CLI::App* sub = app.add_subcommand("preview", "play the audio of a host item or layer through the module's playback suite");
  sub->add_option("host-project", o->hostProject, "the host project, as host-project JSON")->required();
  sub->add_option("item-id", o->itemID, "the id of the item to play")->required()->check(CLI::Range(1, 1 << 22));
  sub->add_option("--layer", o->layerIndex, "play the composition's layer of this index (0 the top one) instead")
      ->check(CLI::Range(0, 1 << 20));
  sub->add_option("--from", o->from, "where to start, in seconds (default 0)")->check(Seconds("--from"));
  sub->add_option("--seconds", o->seconds, "how long to play (default the item's duration)")->check(Seconds("--seconds"));
  sub->add_option("--wav", o->wav, "write what was played to this WAV file");
  sub->callback([&options, &exitCode, o] { exitCode = RunPreview(options, *o); });
});

}  // namespace
}  // namespace kvtool
