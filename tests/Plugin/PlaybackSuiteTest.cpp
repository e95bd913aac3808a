// The playback suite over the reference host and the playback engine: audio
// previews of footage, compositions and layers, played on the engine's
// driven clock (no real waiting) and checked against independent readings of
// the sound files the tests write.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ML/ConformUtils.h"
#include "PB/AudioRenderer.h"
#include "PB/Engine.h"
#include "Plugin/PlaybackSuite.h"
#include "PluginFixture.h"
#include "kvhost/Internal.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "playback/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using soundfiles::Sound;

// The rate of the previews, and of the written files unless a test says otherwise. At equal rates
// nothing is resampled, which is what allows the exact sample comparisons below.
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
// The default text of the module's kDeviceNotResponding, without the key in front of the equals
// sign, because the report shows the resolved string.
constexpr const char* kDeviceText =
    "Unable to start audio playback. Please confirm your audio device is properly configured or change the driver "
    "selection in Preferences:Audio Hardware.";
// A log entry joins its parts with slashes: the area RTAudio, the event PlayDeviceFailure and then
// the message.
constexpr const char* kNoPreRollLog = "0 / RTAudio / PlayDeviceFailure / Playback device didn't complete pre-roll in 10 seconds";
constexpr const char* kInvertedLog = "0 / RTAudio / PlayDeviceFailure / Audio in > out pos.  Unexpected. Cannot play";

// A left channel that grows louder over time and a quieter right one.
double Ramp(long i, int c) {
  // Frame number to seconds: frame 24000 is at 0.5 s, where the left amplitude is 0.1 + 0.8 * 0.5
  // = 0.5.
  const double t = static_cast<double>(i) / kRate;
  // The left amplitude runs from 0.1 to 0.9 over one second, so neither channel clips, and a block
  // taken from the wrong time has the wrong level. Different tones and loudness make swapped
  // channels visible.
  return c == 0 ? (0.1 + 0.8 * t) * std::sin(2 * kPi * 440 * t) : 0.25 * std::sin(2 * kPi * 220 * t);
}

// The text in extra lands inside the footage object, behind the sound entry, so it must begin with
// a comma. Name and path are pasted in as they are and must contain nothing that JSON would need
// escaped. The length of [1, 1] is a fraction, one second.
std::string FootageItem(int id, const std::string& name, const std::string& path, const std::string& extra = "") {
  return R"({"id": )" + std::to_string(id) + R"(, "type": "footage", "name": ")" + name +
         R"(", "parent": null, "footage": {"kind": "file", "path": ")" + path +
         R"(", "duration": [1, 1], "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": 2})" + extra + "}}";
}

// Takes the items as one string, already separated by commas, and puts the brackets around them.
std::string Project(const std::string& items) {
  return R"({"format": "kvhost project", "version": 1, "name": "Preview",
    "soundFormat": {"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2, "reserved": 0},
    "items": [)" + items + "]}";
}

// Starts the plug-in for each test and gets the suite from the host, as a client would. The engine
// and the conform switch are global, so they are reset on both sides of a test.
class PlaybackSuiteTest : public PluginFixture {
protected:
  void SetUp() override {
    PluginFixture::SetUp();
    PB::Engine::Reset();
    // From here time passes only through Engine::Advance, so a test decides exactly how much has
    // been played.
    PB::Engine::SetDrivenClock(true);
    ML::ConformUtils::SetNeedsConformForTesting(false, 0);
    // The process id keeps test processes that run at the same time out of each other's files.
    folder = fs::temp_directory_path() / ("playback-suite-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(host().GetBasicSuite()->AcquireSuite(kCorvixPlaybackSuite, 2, reinterpret_cast<const void**>(&suite)), 0);
  }
  void TearDown() override {
    // The handle goes back while the suite is still held and the plug-in still runs. A test that
    // disposes of its preview must set handle to null, or it would be disposed of twice.
    if (handle) suite->DisposePlayback(handle);
    host().GetBasicSuite()->ReleaseSuite(kCorvixPlaybackSuite, 2);
    PluginFixture::TearDown();
    PB::Engine::Reset();
    ML::ConformUtils::SetNeedsConformForTesting(false, 0);
    fs::remove_all(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // ASSERT in a helper leaves only the helper; the test goes on with its next line, marked as
  // failed.
  void Load(const std::string& json) {
    std::string error;
    ASSERT_TRUE(kvhost::model::LoadProjectJson(json, &error)) << error;
  }
  // One footage item (id 1) of a stereo WAV file.
  void LoadRampFootage() {
    ASSERT_TRUE(soundfiles::WriteWav(Path("ramp.wav"), kRate, 2, kRate, Ramp));
    Load(Project(FootageItem(1, "ramp.wav", Path("ramp.wav"))));
  }
  KVGP_Err NewItem(int id) { return suite->NewPlayback(kvhost::model::ItemHandle(id), &handle); }
  // Starts the preview at from for seconds, recorded into out, and plays it to its end.
  void PlayRecorded(const std::string& out, KVGP_Time from, KVGP_Time seconds) {
    // Recording begins before the start, so the first samples are in the file.
    ASSERT_TRUE(PB::Engine::StartRecording(out));
    // Preparing makes the player that SetPlaybackTime needs; without one that call answers an
    // error.
    ASSERT_EQ(suite->PreparePlayback(handle), 0);
    ASSERT_EQ(suite->SetPlaybackTime(handle, from), 0);
    ASSERT_EQ(suite->StartPlayback(handle, seconds), 0);
    // At most 100 steps of 0.1 s, so a player that never stops ends the loop after 10 s of engine
    // time instead of hanging the test.
    for (int i = 0; i < 100 && PB::Engine::PlayingPlayers() > 0; ++i) PB::Engine::Advance(0.1);
    std::string error;
    // Ends the recording before the callers read the file back.
    ASSERT_TRUE(PB::Engine::StopRecording(&error)) << error;
  }

  fs::path folder;
  const CorvixPlaybackSuite2* suite = nullptr;
  // Not null means that TearDown still has a preview to dispose of.
  TandrelPlaybackH handle = nullptr;
};

TEST_F(PlaybackSuiteTest, FootageLevelsFollowTheFileWhilePlaying) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(suite->PreparePlayback(handle), 0);
  ASSERT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 1}), 0);
  const Sound file = soundfiles::Read(Path("ramp.wav"));
  ASSERT_EQ(file.channels, 2);
  // A tenth of a second, 4800 frames, the same length as each Advance below, so reading k covers
  // the file's frames from k * 4800 on. Ten of them make up the whole file.
  const long block = kRate / 10;
  for (long k = 0; k < 10; ++k) {
    PB::Engine::Advance(0.1);
    double overall = 0, peak[2] = {0, 0}, rms[2] = {0, 0};
    ASSERT_EQ(suite->GetPlaybackLevels(handle, 0, &overall, &peak[0], &rms[0]), 0);
    ASSERT_EQ(suite->GetPlaybackLevels(handle, 1, &overall, &peak[1], &rms[1]), 0);
    for (int c = 0; c < 2; ++c) {
      const auto [expectedPeak, expectedRms] = soundfiles::Levels(file, c, k * block, block);
      EXPECT_NEAR(peak[c], expectedPeak, 1e-3) << "block " << k << " channel " << c;
      EXPECT_NEAR(rms[c], expectedRms, 1e-3) << "block " << k << " channel " << c;
    }
    // The overall level is the peak of the louder channel, not a mean of the two.
    EXPECT_NEAR(overall, std::max(peak[0], peak[1]), 1e-6);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PlaybackSuiteTest, AWholeFilePreviewPlaysTheFileSampleForSample) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  PlayRecorded(Path("played.wav"), KVGP_Time{0, 1}, KVGP_Time{1, 1});
  const Sound file = soundfiles::Read(Path("ramp.wav"));
  const Sound played = soundfiles::Read(Path("played.wav"));
  EXPECT_EQ(played.rate, kRate);
  EXPECT_EQ(played.channels, 2);
  // Exact equality: at one rate and without gain the samples must pass through unchanged.
  EXPECT_EQ(played.samples, file.samples);
}

TEST_F(PlaybackSuiteTest, SetTimeMovesTheStartAndTheHostTimeIsTheLength) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  // Starts at one half second and plays for a quarter: the third argument is a start, the fourth a
  // length and not an end.
  PlayRecorded(Path("part.wav"), KVGP_Time{1, 2}, KVGP_Time{1, 4});
  const Sound file = soundfiles::Read(Path("ramp.wav"));
  const Sound played = soundfiles::Read(Path("part.wav"));
  ASSERT_EQ(played.Frames(), kRate / 4);
  // Samples are interleaved, two to a frame. Half a second is 24000 frames or 48000 samples, which
  // is kRate; the quarter second is 12000 frames or 24000 samples, which is kRate / 2.
  const std::vector<float> expected(file.samples.begin() + kRate, file.samples.begin() + kRate + kRate / 2);
  EXPECT_EQ(played.samples, expected);
}

// Footage without sound or whose file is gone, and a composition without sound, make no preview:
// -1 and no handle, nothing shown.
TEST_F(PlaybackSuiteTest, ItemsWithoutPlayableAudioAreRefused) {
  ASSERT_TRUE(soundfiles::WriteWav(Path("ramp.wav"), kRate, 2, kRate, Ramp));
  // Whatever else a row contains, the item under test has id 1, since the loop opens that one.
  const struct {
    const char* name;
    std::string item;
  } rows[] = {
      {"no audio", FootageItem(1, "ramp.wav", Path("ramp.wav"), R"(, "hasAudio": false)")},
      {"missing file", FootageItem(1, "gone.wav", Path("gone.wav"))},
      {"a composition of a text layer", R"({"id": 1, "type": "composition", "name": "Titles", "parent": null,
        "width": 64, "height": 48, "duration": [1, 1], "frameRate": 25,
        "layers": [{"id": 3, "kind": "text", "duration": [1, 1]}]})"},
      {"an empty composition", R"({"id": 1, "type": "composition", "name": "Empty", "parent": null,
        "width": 64, "height": 48, "duration": [1, 1], "frameRate": 25})"},
      // Sound the export cannot carry makes the preview unplayable.
      {"looped footage", FootageItem(1, "ramp.wav", Path("ramp.wav"), R"(, "interpretation": {"loops": 2})")},
      {"a composition of a reversed layer", FootageItem(2, "ramp.wav", Path("ramp.wav")) + R"(,
        {"id": 1, "type": "composition", "name": "Back", "parent": null, "width": 64, "height": 48,
         "duration": [1, 1], "frameRate": 25,
         "layers": [{"id": 3, "source": 2, "flags": 2, "duration": [1, 1], "offset": [1, 1], "stretch": [-1, 1]}]})"},
      // Sound that the playback engine cannot read, whatever the host project says of it.
      {"a WAV claiming 65,535 channels at 4 GHz", FootageItem(1, "huge.wav", Path("huge.wav"))},
      {"the same file, its sound as the host takes it", R"({"id": 1, "type": "footage", "name": "huge.wav",
        "parent": null, "footage": {"kind": "file", "path": ")" + Path("huge.wav") + R"("}})"},
      {"a WAV of 0 channels", FootageItem(1, "none.wav", Path("none.wav"))},
      {"a composition whose only layer plays such a file", FootageItem(2, "huge.wav", Path("huge.wav")) + R"(,
        {"id": 1, "type": "composition", "name": "Huge", "parent": null, "width": 64, "height": 48,
         "duration": [1, 1], "frameRate": 25, "layers": [{"id": 3, "source": 2, "flags": 2, "duration": [1, 1]}]})"},
      {"a movie, whose sound the engine cannot read", FootageItem(1, "clip.mov", Path("clip.mov"))},
  };
  // The rows above only name these files; they have to exist before the loop loads the projects.
  ASSERT_TRUE(soundfiles::WriteClaimingWav(Path("huge.wav"), 65535, 4000000000u));
  ASSERT_TRUE(soundfiles::WriteClaimingWav(Path("none.wav"), 0, 48000));
  std::ofstream(Path("clip.mov")) << "a movie the host cannot read";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Load(Project(row.item));
    // A made-up value that isn't null, so the check below proves that the refused call clears the
    // handle itself.
    handle = reinterpret_cast<TandrelPlaybackH>(uintptr_t(0x10));
    EXPECT_EQ(NewItem(1), -1);
    EXPECT_EQ(handle, nullptr);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PlaybackSuiteTest, ACompositionPlaysTheSumOfItsAudioLayers) {
  // Both tones ignore the channel number. Their amplitudes add up to 0.5 at most, so the sum can't
  // clip and must equal plain addition.
  auto toneA = [](long i, int) { return 0.3 * std::sin(2 * kPi * 440 * static_cast<double>(i) / kRate); };
  auto toneB = [](long i, int) { return 0.2 * std::sin(2 * kPi * 660 * static_cast<double>(i) / kRate); };
  ASSERT_TRUE(soundfiles::WriteWav(Path("a.wav"), kRate, 2, kRate, toneA));
  ASSERT_TRUE(soundfiles::WriteWav(Path("b.wav"), kRate, 2, kRate, toneB));
  Load(Project(FootageItem(1, "a.wav", Path("a.wav")) + "," + FootageItem(2, "b.wav", Path("b.wav")) + R"(,
    {"id": 3, "type": "composition", "name": "Mix", "parent": null, "width": 640, "height": 480,
     "duration": [1, 1], "frameRate": 25,
     "layers": [{"id": 10, "source": 1, "flags": 2, "duration": [1, 1]}, {"id": 11, "source": 2, "flags": 2, "duration": [1, 1]}]})"));
  ASSERT_EQ(NewItem(3), 0);
  PlayRecorded(Path("mix.wav"), KVGP_Time{0, 1}, KVGP_Time{1, 1});
  const Sound a = soundfiles::Read(Path("a.wav")), b = soundfiles::Read(Path("b.wav"));
  const Sound mix = soundfiles::Read(Path("mix.wav"));
  ASSERT_EQ(mix.Frames(), kRate);
  // Compares as floats, with a tolerance of a few units in the last place, since the order of
  // mixing may round differently.
  for (std::size_t i = 0; i < mix.samples.size(); ++i) ASSERT_FLOAT_EQ(mix.samples[i], a.samples[i] + b.samples[i]) << i;
}

// A layer's stereo mixer and its audio levels set the loudness of each
// channel: the mixer of an imported volume of 0.25 (50 / 50), of a channel
// volume of 0.5 / 0.125 (100 / 25), one at 100 / 0, and levels of -6 and -18 dB
// (the first number is the left channel's).
TEST_F(PlaybackSuiteTest, EachChannelPlaysAtItsOwnLevel) {
  auto tones = [](long i, int c) {
    return (c == 0 ? 0.5 : 0.4) * std::sin(2 * kPi * (c == 0 ? 440 : 220) * static_cast<double>(i) / kRate);
  };
  // Half a second of sound, as long as the composition and its layer, so the frame counts can be
  // compared directly.
  ASSERT_TRUE(soundfiles::WriteWav(Path("tones.wav"), kRate, 2, kRate / 2, tones));
  const Sound file = soundfiles::Read(Path("tones.wav"));
  // Parameter 1 is the left channel's percentage and parameter 2 the right one's.
  const auto mixer = [](int left, int right) {
    return R"("effects": [{"matchName": "NVLR Aud Stereo Mixer", "params": [{"index": 1, "value": )" +
           std::to_string(left) + R"(}, {"index": 2, "value": )" + std::to_string(right) + "}]}]";
  };
  const struct {
    const char* what;
    std::string sound;          // the layer's mixer or levels
    // A mixer value is a percentage, so 25 gives a gain of 0.25. A level is in dB: 10 to the power
    // of -6.02 / 20 is 0.5, and -18.06 dB gives 0.125.
    float leftGain, rightGain;  // what each channel of the file is multiplied by
  } rows[] = {
      {"volume 0.25", mixer(50, 50), 0.5f, 0.5f},
      {"channel volume 0.5 / 0.125", mixer(100, 25), 1.0f, 0.25f},
      {"mixer 100 / 0", mixer(100, 0), 1.0f, 0.0f},
      {"levels -6 / -18 dB", R"("streams": [{"kind": 5, "value": [-6.020599913279624, -18.061799739838872]}])", 0.5f, 0.125f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Load(Project(FootageItem(1, "tones.wav", Path("tones.wav")) + R"(,
      {"id": 2, "type": "composition", "name": "Mixed", "parent": null, "width": 64, "height": 48,
       "duration": [1, 2], "frameRate": 25, "layers": [{"id": 3, "source": 1, "flags": 2, "duration": [1, 2], )" +
                 row.sound + "}]}"));
    ASSERT_EQ(NewItem(2), 0);
    PlayRecorded(Path("mixed.wav"), KVGP_Time{0, 1}, KVGP_Time{1, 2});
    const Sound played = soundfiles::Read(Path("mixed.wav"));
    ASSERT_EQ(played.Frames(), file.Frames());
    // A stride of 97 frames checks 248 places instead of 24000 and falls on different phases of
    // both tones.
    for (long i = 0; i < played.Frames(); i += 97) {
      ASSERT_NEAR(played.At(i, 0), row.leftGain * file.At(i, 0), 1e-6) << i;
      ASSERT_NEAR(played.At(i, 1), row.rightGain * file.At(i, 1), 1e-6) << i;
    }
    // The next round overwrites handle, so this preview has to be disposed of first.
    ASSERT_EQ(suite->DisposePlayback(handle), 0);
    handle = nullptr;
  }
}

// A file at 44.1 kHz in a preview at 48 kHz: converted to the preview's rate,
// as long as the file and with the file's sound at each time.
TEST_F(PlaybackSuiteTest, AFileAtAnotherRatePlaysAtThePreviewsRate) {
  constexpr int kFileRate = 44100;
  // A straight line from -0.4 to almost 0.4: its value at any time is known by formula, so the
  // resampled sound can be checked without a second resampler.
  auto ramp = [](long i, int) { return 0.8 * static_cast<double>(i) / kFileRate - 0.4; };
  ASSERT_TRUE(soundfiles::WriteWav(Path("cd.wav"), kFileRate, 1, kFileRate, ramp));
  // The host reads the file's rate and length itself.
  Load(Project(R"({"id": 1, "type": "footage", "name": "cd.wav", "parent": null,
    "footage": {"kind": "file", "path": ")" + Path("cd.wav") + R"("}})"));
  ASSERT_EQ(NewItem(1), 0);
  // Asks for two seconds of a file that lasts one. The frame count below shows that playing ends
  // with the file.
  PlayRecorded(Path("played.wav"), KVGP_Time{0, 1}, KVGP_Time{2, 1});
  const Sound played = soundfiles::Read(Path("played.wav"));
  EXPECT_EQ(played.rate, kRate);
  EXPECT_EQ(played.Frames(), kRate);
  // Two places well inside the file, away from the ends where a resampling filter lacks
  // neighbours. Frame 12345 is at 0.2571875 s, where the line is at -0.19425.
  for (const long n : {12345L, 30000L}) {
    const double t = static_cast<double>(n) / kRate;
    EXPECT_NEAR(played.At(n, 0), 0.8 * t - 0.4, 1e-4) << n;
    // The file is mono, and its sound must come out of both channels.
    EXPECT_NEAR(played.At(n, 1), 0.8 * t - 0.4, 1e-4) << n;
  }
}

// A layer whose source is a composition plays that composition's audio.
TEST_F(PlaybackSuiteTest, ALayerOfACompositionPlaysItsAudio) {
  // Called for the WAV file it writes; the project loaded next is the one that is played.
  LoadRampFootage();
  Load(Project(FootageItem(1, "ramp.wav", Path("ramp.wav")) + R"(,
    {"id": 2, "type": "composition", "name": "Inner", "parent": null, "width": 640, "height": 480,
     "duration": [1, 1], "frameRate": 25, "layers": [{"id": 20, "source": 1, "flags": 2, "duration": [1, 1]}]},
    {"id": 3, "type": "composition", "name": "Outer", "parent": null, "width": 640, "height": 480,
     "duration": [1, 1], "frameRate": 25, "layers": [{"id": 30, "source": 2, "flags": 3, "duration": [1, 1]}]})"));
  // Takes a layer where NewPlayback takes an item. The sound has to be followed through two
  // levels, from layer 30 to the inner composition and from there to its footage.
  ASSERT_EQ(suite->NewPlaybackAt(kvhost::model::LayerHandle(30), &handle), 0);
  ASSERT_NE(handle, nullptr);
  PlayRecorded(Path("nested.wav"), KVGP_Time{0, 1}, KVGP_Time{1, 1});
  EXPECT_EQ(soundfiles::Read(Path("nested.wav")).samples, soundfiles::Read(Path("ramp.wav")).samples);
}

TEST_F(PlaybackSuiteTest, AnOutPointBeforeTheInPointIsOnlyLogged) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  // A length of -1 s puts the out point before the start. The call still answers 0; only the log
  // tells that nothing plays.
  ASSERT_EQ(suite->StartPlayback(handle, KVGP_Time{-1, 1}), 0);
  EXPECT_EQ(PB::Engine::PlayingPlayers(), 0);
  EXPECT_EQ(kvhost::internal::LogEntries(), std::vector<std::string>{kInvertedLog});
  EXPECT_TRUE(Reports().empty());
}

// The pre-roll wait reads the host's clock, which the test drives: a player
// that never pre-rolls is reported once when 10 seconds have passed; one that
// pre-rolls within them is not.
TEST_F(PlaybackSuiteTest, APreRollThatDoesNotCompleteIsReportedOnceAfterTenSeconds) {
  const struct {
    // Seconds until the engine reports the pre-roll as done; the negative row stands for a player
    // that never gets there.
    double preRoll;
    bool reported;
  } rows[] = {{-1.0, true}, {2.0, false}, {9.5, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.preRoll);
    LoadRampFootage();
    // All rounds share one host, so reports and log entries of the round before must go, or the
    // exact comparisons below would count them.
    host().Shell().reports.clear();
    kvhost::internal::LogEntries().clear();
    PB::Engine::SetPreRollSeconds(row.preRoll);
    double now = 100.0;
    int polls = 0;
    // Each look at the host's clock moves both clocks on by half a second. The waiting code thus
    // makes time pass by polling, and a wait of 10 s takes 20 polls and no real time.
    kvhost::internal::SetSecondsSinceBootSource([&] {
      ++polls;
      PB::Engine::Advance(0.5);
      return now += 0.5;
    });
    ASSERT_EQ(NewItem(1), 0);
    // Answers 0 in the reported round too: the user learns of the failure from the report, not the
    // caller from the code.
    EXPECT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 1}), 0);
    // The source refers to locals of this round, so it is taken out before they go away.
    kvhost::internal::SetSecondsSinceBootSource(nullptr);
    if (row.reported) {
      EXPECT_EQ(Reports(), std::vector<std::string>{kDeviceText});
      EXPECT_EQ(kvhost::internal::LogEntries(), std::vector<std::string>{kNoPreRollLog});
      // Ten seconds at half a second for each poll: fewer than 20 would mean giving up early.
      EXPECT_GE(polls, 20);
    } else {
      EXPECT_TRUE(Reports().empty());
      EXPECT_TRUE(kvhost::internal::LogEntries().empty());
    }
    EXPECT_EQ(suite->DisposePlayback(handle), 0);
    handle = nullptr;
  }
}

TEST_F(PlaybackSuiteTest, AConformShowsItsInfoTextAndClearsIt) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  // Set after the preview exists, so the conform is met by the start and not by NewPlayback.
  ML::ConformUtils::SetNeedsConformForTesting(true, 2);
  ASSERT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 1}), 0);
  // The texts in the order they were set. The last ones are empty, so the message is gone when the
  // call returns.
  EXPECT_EQ(host().Shell().infoTexts, (std::vector<std::string>{"Waiting for audio conforming.", "", "", ""}));
  EXPECT_EQ(host().Shell().windowRefreshes, 2);
}

// A refresh the host refuses ends the start with its code shown, and the info text is still cleared.
TEST_F(PlaybackSuiteTest, ARefusedRefreshStillClearsTheConformText) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  ML::ConformUtils::SetNeedsConformForTesting(true, 2);
  host().FailProcedure("AdvApp.RefreshAllWindows", 5);
  // The host's own code, 5, comes back to the caller unchanged.
  EXPECT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 1}), 5);
  EXPECT_EQ(host().Shell().infoTexts, (std::vector<std::string>{"Waiting for audio conforming.", "", "", ""}));
  EXPECT_EQ(Reports().size(), 1u);
}

// The meter speaks dB (0 is full scale): a channel it lacks reads as silence,
// while the overall reading, which has no channel, is the same whatever the channel.
TEST_F(PlaybackSuiteTest, AChannelTheMeterDoesNotHaveReadsAsSilence) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  ASSERT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 1}), 0);
  PB::Engine::Advance(0.1);
  double overall = 0, peak = 0, rms = 0;
  ASSERT_EQ(suite->GetPlaybackLevels(handle, 0, &overall, &peak, &rms), 0);
  // Pins the overall reading between silence and full scale, so that the equality in the loop
  // can't hold merely because everything is silent.
  ASSERT_GT(overall, PB::kSilenceDb);
  ASSERT_LT(overall, 0.0);
  // One below the first channel, one just past the second, and one far outside.
  for (const int32_t channel : {-1, 2, 1 << 30}) {
    // Start values that are no valid readings, so an output left unwritten is noticed.
    double levels[3] = {1, 2, 3};
    EXPECT_EQ(suite->GetPlaybackLevels(handle, channel, &levels[0], &levels[1], &levels[2]), 0);
    EXPECT_EQ(levels[0], overall) << channel;
    EXPECT_EQ(levels[1], PB::kSilenceDb) << channel;
    EXPECT_EQ(levels[2], PB::kSilenceDb) << channel;
  }
  EXPECT_TRUE(Reports().empty());
}

// Without a player the level meter, the time and the gain control have nothing
// to work on: the exception stays inside the procedure, which answers an error.
TEST_F(PlaybackSuiteTest, ControlsBeforeAPlayerAnswerAnErrorWithoutThrowing) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  // No prepare or start comes before these calls, so the preview has no player yet.
  double levels[3] = {1, 2, 3};
  EXPECT_NE(suite->GetPlaybackLevels(handle, 0, &levels[0], &levels[1], &levels[2]), 0);
  // The outputs are filled even though the call fails, so a caller that ignores the code draws an
  // empty meter and not leftover values.
  EXPECT_EQ(levels[0] + levels[1] + levels[2], 3 * PB::kSilenceDb) << "silence, in dB";
  EXPECT_NE(suite->SetPlaybackTime(handle, KVGP_Time{0, 1}), 0);
  EXPECT_NE(suite->PlaybackProcedure9(handle, 1, 2), 0);
  EXPECT_EQ(suite->PlaybackProcedure4(handle, 1, 0), 0);
  EXPECT_EQ(suite->PlaybackProcedure5(handle, 0, 0), 0);
  // One report for each of the three calls that fail; the two procedures that answer 0 add none.
  EXPECT_EQ(Reports(), (std::vector<std::string>(3, "Unknown error.")));
}

// Start times at the far end of the host's range: the out point saturates instead of overflowing.
TEST_F(PlaybackSuiteTest, AnOutPointBeyondTheTickRangeSaturates) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  ASSERT_EQ(suite->PreparePlayback(handle), 0);
  // The largest numerator over 60 is about 35.8 million seconds. Start and length are both that
  // long, so the out point lies at twice the value.
  ASSERT_EQ(suite->SetPlaybackTime(handle, KVGP_Time{2147483647, 60}), 0);
  EXPECT_EQ(suite->StartPlayback(handle, KVGP_Time{2147483647, 60}), 0);
  // An out point that wrapped round would fall before the in point and leave the inverted-range
  // entry here.
  EXPECT_TRUE(kvhost::internal::LogEntries().empty());
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PlaybackSuiteTest, StartingTwiceAndDisposingLeaveNothingHeld) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  ASSERT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 1}), 0);
  EXPECT_EQ(kvhost::internal::LiveAddressReservations(), 0u);
  // Starts again without disposing of the preview in between: one player may be alive afterwards,
  // not two.
  ASSERT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 2}), 0);
  EXPECT_EQ(PB::Engine::LivePlayers(), 1);
  EXPECT_EQ(suite->DisposePlayback(handle), 0);
  handle = nullptr;
  EXPECT_EQ(PB::Engine::LivePlayers(), 0);
  EXPECT_EQ(kvhost::internal::LiveAddressReservations(), 0u);
}

TEST_F(PlaybackSuiteTest, APreviewHoldsItsAddressSpaceUntilItStarts) {
  LoadRampFootage();
  ASSERT_EQ(NewItem(1), 0);
  // The reservation is made with the preview itself, before any player exists, and the start gives
  // it back.
  EXPECT_EQ(kvhost::internal::LiveAddressReservations(), 1u);
  ASSERT_EQ(suite->StartPlayback(handle, KVGP_Time{1, 1}), 0);
  EXPECT_EQ(kvhost::internal::LiveAddressReservations(), 0u);
}

}  // namespace
