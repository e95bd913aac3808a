// Footage made from a file: the host reads a sound file for what it is
// (duration, sample rate, channels) and takes any file it cannot read by its
// extension, which the outline says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"
#include "playback/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace kvhost::model;

class FootageFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    kvhost::Host::Get().Reset();
    folder = fs::temp_directory_path() / ("footage-files-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    kvhost::Host::Get().Reset();
    fs::remove_all(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // The footage of one file, read as the JSON of a project that names only its path.
  const Footage& Load(const std::string& path) {
    const std::string json = R"({"name": "Files", "items": [{"id": 1, "type": "footage", "name": "f", "parent": null,
      "footage": {"kind": "file", "path": ")" + path + R"("}}]})";
    std::string error;
    EXPECT_TRUE(LoadProjectJson(json, &error)) << error;
    return *Current()->FindItem(1)->main;
  }
  std::string Outline() const {
    std::ostringstream out;
    PrintOutline(*Current(), out);
    return out.str();
  }
  fs::path folder;
};

double Seconds(const KVGP_Time& t) { return static_cast<double>(t.value) / t.scale; }

struct FileCase {
  const char* what;
  std::string name;
  double seconds;
  double rate;          // 0: no sound
  int32_t channels;
  int32_t width, height;
  const char* outline;  // what the outline says of the footage after its duration
};

TEST_F(FootageFilesTest, ASoundFileIsReadForWhatItIsAndAnyOtherFileTakenByItsExtension) {
  ASSERT_TRUE(soundfiles::WriteWav(Path("short.wav"), 44100, 1, 88200, [](long, int) { return 0.25; }));
  ASSERT_TRUE(soundfiles::WriteWav(Path("three.wav"), 96000, 3, 48000, [](long, int) { return 0.0; }));
  // libsndfile reads a file by its content, whatever its extension says.
  ASSERT_TRUE(soundfiles::WriteWav(Path("tone.bin"), 48000, 2, 12000, [](long, int) { return 0.0; }));
  for (const char* text : {"garbled.wav", "clip.mov", "logo.png"}) std::ofstream(Path(text)) << "not a sound file\n";
  ASSERT_EQ(::mkfifo(Path("pipe.wav").c_str(), 0600), 0);
  const FileCase cases[] = {
      {"a 2 s sound file at 44.1 kHz", "short.wav", 2.0, 44100, 1, 0, 0, ", 2.000 s, \""},
      {"three channels at 96 kHz", "three.wav", 0.5, 96000, 3, 0, 0, ", 0.500 s, \""},
      {"sound with another extension", "tone.bin", 0.25, 48000, 2, 0, 0, ", 0.250 s, \""},
      {"a sound file the host cannot read", "garbled.wav", 10.0, 48000, 2, 0, 0, ", 10.000 s (duration assumed), \""},
      {"a movie", "clip.mov", 10.0, 48000, 2, 1920, 1080, ", 10.000 s (size and duration assumed), \""},
      {"a still image", "logo.png", 0.0, 0, 0, 1920, 1080, ", 0.000 s (size assumed), \""},
      {"a fifo is not opened", "pipe.wav", 10.0, 48000, 2, 0, 0, ", 10.000 s (duration assumed), \""},
      {"a missing file", "missing.wav", 10.0, 48000, 2, 0, 0, ", 10.000 s (duration assumed), \""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Footage& f = Load(Path(c.name));
    EXPECT_DOUBLE_EQ(Seconds(f.duration), c.seconds);
    EXPECT_EQ(f.hasAudio, c.rate > 0);
    EXPECT_EQ(f.sound.sample_rate, c.rate);
    EXPECT_EQ(f.sound.num_channels, c.channels);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.hasVideo, c.width > 0);
    EXPECT_NE(Outline().find(std::to_string(c.width) + "x" + std::to_string(c.height) + c.outline), std::string::npos)
        << Outline();
  }
}

// A saved project keeps what the host read, and what it says overrides the file.
TEST_F(FootageFilesTest, WhatAProjectSaysOfAFileOverridesWhatTheHostReads) {
  ASSERT_TRUE(soundfiles::WriteWav(Path("short.wav"), 44100, 1, 88200, [](long, int) { return 0.25; }));
  const Footage& read = Load(Path("short.wav"));
  EXPECT_EQ(read.sound.bytes_per_sample, 2);
  const std::string saved = SaveProjectJson(*Current(), 0);
  std::string error;
  ASSERT_TRUE(LoadProjectJson(saved, &error)) << error;
  EXPECT_EQ(SaveProjectJson(*Current(), 0), saved);
  const std::string json = R"({"name": "Files", "items": [{"id": 1, "type": "footage", "name": "f", "parent": null,
      "footage": {"kind": "file", "path": ")" + Path("short.wav") + R"(", "duration": [5, 1]}}]})";
  ASSERT_TRUE(LoadProjectJson(json, &error)) << error;
  EXPECT_DOUBLE_EQ(Seconds(Current()->FindItem(1)->main->duration), 5.0);
  EXPECT_EQ(Current()->FindItem(1)->main->sound.sample_rate, 44100.0);
}

}  // namespace
