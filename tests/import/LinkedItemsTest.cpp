// Linked video and sound items of a sequence: a pair of equal timing makes
// one layer with both switches; anything else makes a layer per item.
#include <fstream>

#include "ImportFixture.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/utility/TextConversion.h"

namespace {

// Ticks in one second. The project text below counts in the same unit: a frameRate of 8467200000
// ticks a frame is 30 frames a second, and a sampleDuration of 5292000 is 48000 samples a second.
constexpr int64_t kSecond = 254016000000;

class LinkedItemsTest : public ImportFixture {
protected:
  /// The layer flags of the one sequence's composition, top first, after
  /// importing a project whose video and audio tracks hold the clips given.
  std::vector<int32_t> ImportFlags(const std::string& video, const std::string& audio) {
    const std::string path = ::testing::TempDir() + "linked_" + std::to_string(::getpid()) + ".tdproj";
    std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<tdproj version="1" name="Linked">
  <media id="m" path="/nowhere/clip.mov"><video frame="0 0 640 480" frameRate="8467200000" duration="100s" par="1:1"/>
    <audio sampleDuration="5292000" duration="100s" channels="2"/></media>
  <masterclip id="c" media="m"/>
  <masterclip id="sc" sequence="s"/>
  <sequence id="s" name="Seq">
    <video frameRate="8467200000" frame="0 0 640 480" par="1:1">)"
                        << video << R"(</video>
    <audio sampleDuration="5292000" channels="stereo">)"
                        << audio << R"(</audio>
  </sequence>
  <root><item masterclip="c"/><item masterclip="sc"/></root>
</tdproj>
)";
    // One test calls this once per table row without a new SetUp, so the project opened here has
    // to be the one that both ProjectByIndex(0) and Current() give back, or the flags of an
    // earlier row would be read.
    kvhost::model::OpenProject("Host");
    host().Shell().suppressUI = true;
    KVGP_ItemH root = nullptr;
    EXPECT_EQ(registry().ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root), 0);
    {
      // The inner scope ends the session before the file is removed and the model is read.
      Tandrel::ProjectImportSession session(kPluginID, &registry(), root, nullptr);
      session.LoadProject(qelcore::utility::UTF8ToUTF16(path));
    }
    std::remove(path.c_str());
    const kvhost::model::Project& p = *kvhost::model::Current();
    std::vector<int32_t> flags;
    // Layers are stored from the bottom up, so the reverse walk yields the top layer first. The
    // mask drops the other layer flags, which would otherwise break the exact comparison.
    for (int32_t id = p.FirstItem(); id >= 0; id = p.NextItem(id))
      if (const kvhost::model::Item* item = p.FindItem(id); item->comp)
        for (auto it = item->comp->layers.rbegin(); it != item->comp->layers.rend(); ++it)
          flags.push_back(p.FindLayer(*it)->flags & (KVGP_LayerFlag_VIDEO_ACTIVE | KVGP_LayerFlag_AUDIO_ACTIVE));
    return flags;
  }
};

// One clip on a track of its own, so two joined calls make two tracks. The source range starts at
// 0 and is as long as the clip: Clip(1, kSecond + 1, 1) gives in 0 and out kSecond. A link of 0
// leaves the attribute out, which makes the clip unlinked.
std::string Clip(int64_t start, int64_t end, int link, const std::string& more = "") {
  return "<track><clip masterclip=\"c\" start=\"" + std::to_string(start) + "\" end=\"" + std::to_string(end) +
         "\" in=\"0\" out=\"" + std::to_string(end - start) + "\"" + (link ? " link=\"" + std::to_string(link) + "\"" : "") +
         more + "/></track>";
}

// The number of flags is the number of layers, so {kVideo | kAudio} means one shared layer and
// {kVideo, kAudio} two, the picture on top. With one half of a pair disabled, a single entry is
// expected that carries just the other half's switch.
TEST_F(LinkedItemsTest, OnlyAPairOfEqualTimingMakesOneLayer) {
  constexpr int32_t kVideo = KVGP_LayerFlag_VIDEO_ACTIVE, kAudio = KVGP_LayerFlag_AUDIO_ACTIVE;
  struct Case {
    const char* what;
    std::string video, audio;
    std::vector<int32_t> flags;
  } cases[] = {
      {"a pair", Clip(0, kSecond, 1), Clip(0, kSecond, 1), {kVideo | kAudio}},
      {"a pair a tick apart: the same host times", Clip(0, kSecond, 1), Clip(1, kSecond + 1, 1), {kVideo | kAudio}},
      {"a pair a second apart", Clip(0, kSecond, 1), Clip(kSecond, 2 * kSecond, 1), {kVideo, kAudio}},
      {"ends apart", Clip(0, kSecond, 1), Clip(0, 2 * kSecond, 1), {kVideo, kAudio}},
      {"unlinked", Clip(0, kSecond, 0), Clip(0, kSecond, 0), {kVideo, kAudio}},
      {"groups of their own", Clip(0, kSecond, 1), Clip(0, kSecond, 2), {kVideo, kAudio}},
      {"three in a group", Clip(0, kSecond, 1), Clip(0, kSecond, 1) + Clip(0, kSecond, 1), {kVideo, kAudio, kAudio}},
      {"two videos", Clip(0, kSecond, 1) + Clip(0, kSecond, 1), "", {kVideo, kVideo}},
      {"the sound item disabled", Clip(0, kSecond, 1), Clip(0, kSecond, 1, " disabled=\"true\""), {kVideo}},
      {"the picture item disabled", Clip(0, kSecond, 1, " disabled=\"true\""), Clip(0, kSecond, 1), {kAudio}},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportFlags(c.video, c.audio), c.flags) << c.what;
}

}  // namespace
