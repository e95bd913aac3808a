// The media probe: a sound file is read for its format as libsndfile reads it,
// so long as a project can hold its channels; any other file has no sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BE/BE.h"
#include "VRT/ClassFactory.h"
#include "playback/SoundFiles.h"
#include "qelcore/utility/TextConversion.h"

namespace {

namespace fs = std::filesystem;

class MediaProbeTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("be-media-probe-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  BE::IMediaInfoRef Probe(const std::string& name, const BE::FrameRect& rect, BE::Result expected = BE::kSuccess) {
    auto info = VRT::CreateClassInstanceRef<BE::IMediaInfo>(BE::kMediaInfoClassID);
    EXPECT_TRUE(info);
    const std::u16string path = qelcore::utility::UTF8ToUTF16((folder / name).string());
    EXPECT_EQ(info->Initialize(path, qelmediatypes::kFrameRate_VideoNTSC, BE::kAudioSampleDuration48k, rect, {1, 1}, false,
                               {}, true, false),
              expected);
    return info;
  }
  fs::path folder;
};

TEST_F(MediaProbeTest, ASoundFileIsReadWhileAProjectHoldsItsChannels) {
  const auto silence = [](long, int) { return 0.0; };
  ASSERT_TRUE(soundfiles::WriteWav((folder / "stereo.wav").string(), 44100, 2, 88200, silence));
  ASSERT_TRUE(soundfiles::WriteWav((folder / "most.wav").string(), 48000, BE::kMaxAudioChannels, 4800, silence));
  ASSERT_TRUE(soundfiles::WriteWav((folder / "more.wav").string(), 48000, BE::kMaxAudioChannels + 1, 4800, silence));
  std::ofstream(folder / "clip.mov") << "a movie the library cannot read";
  const struct {
    const char* name;
    bool audio;
    int32_t channels;
    int64_t sampleDuration, duration;  // ticks, for sound
  } cases[] = {
      {"stereo.wav", true, 2, qelmediatypes::kTicksPerSecond / 44100, 2 * qelmediatypes::kTicksPerSecond},
      {"most.wav", true, BE::kMaxAudioChannels, qelmediatypes::kTicksPerSecond / 48000, qelmediatypes::kTicksPerSecond / 10},
      // More channels than a project file holds: no sound, so what is written of it reads back.
      {"more.wav", false, 0, 0, 0},
      {"clip.mov", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BE::IMediaInfoRef info = Probe(c.name, {0, 0, 0, 0});
    EXPECT_EQ(info->HasAudio(), c.audio);
    EXPECT_EQ(info->GetAudioChannelCount(), c.channels);
    EXPECT_FALSE(info->HasVideo());
    if (c.audio) {
      EXPECT_EQ(info->GetAudioSampleDuration(), c.sampleDuration);
      EXPECT_EQ(info->GetDuration(), c.duration);
    }
  }
  // A file without sound is a picture when it has a frame; a missing file is refused.
  EXPECT_TRUE(Probe("clip.mov", {0, 0, 1920, 1080})->HasVideo());
  Probe("missing.wav", {0, 0, 1920, 1080}, BE::kErrorFileAccess);
}

}  // namespace
