// The player on the engine's driven clock: pre-roll, positions, the controls,
// the meter and the recording of what it plays.
#include <gtest/gtest.h>

#include <cmath>

#include "Mixes.h"
#include "PB/AudioRenderer.h"
#include "PB/Engine.h"
#include "PB/Player.h"
#include "VRT/ClassFactory.h"

namespace {

using mixes::Mix;
using PB::TickTime;

// Each test begins with a reset engine on the driven clock and moves time itself with
// Engine::Advance, so positions can be compared exactly. The mix holds one stereo item that lasts
// one second, and several tests rely on that length.
class PlayerTest : public testing::Test {
protected:
  void SetUp() override {
    PB::Engine::Reset();
    PB::Engine::SetDrivenClock(true);
    file = folder / "ramp.wav";
    ASSERT_TRUE(soundfiles::WriteWav(file, mixes::kRate, 2, mixes::kRate, mixes::Ramp));
    mix.Add({file, mixes::kRate, 2, 0, mixes::kRate});
  }
  // Runs before the fixture's members are destroyed, so the engine is reset while the mix and the
  // folder with its sound file still exist.
  void TearDown() override { PB::Engine::Reset(); }

  // A player of the mix with the given pre-roll (taken from a configuration).
  PB::IPlayerRef NewPlayer(double preRoll = 0.0) {
    // The pre-roll belongs to the engine, not to the player. Setting it on each call, the default
    // included, keeps a test from inheriting an earlier value.
    PB::Engine::SetPreRollSeconds(preRoll);
    PB::IPlayerRef player = VRT::CreateClassInstanceRef<PB::IPlayer>(PB::kPlayerClassID);
    EXPECT_TRUE(player);
    const BE::IAudioTrackGroupRef group(mix.Group());
    // The checks are EXPECT rather than ASSERT because a function that returns a value cannot use
    // ASSERT.
    EXPECT_EQ(player->AttachAudio(group), VRT::kSuccess);
    const auto configuration = VRT::CreateClassInstanceRef<PB::IPlayerConfiguration>(PB::kPlayerConfigurationClassID);
    EXPECT_EQ(player->Configure(PB::IPlaybackSettingsRef(configuration), {}, 4, TickTime(0), TickTime(0),
                                qelmediatypes::kTime_Max, false),
              VRT::kSuccess);
    return player;
  }
  // The meter hangs off the track group's renderer, not off the player, so a test can take it
  // before anything plays.
  PB::ILevelMeterRef Meter() {
    const PB::IAudioRendererRef renderer(BE::IAudioTrackGroupRef(mix.Group())->GetAudioRenderer());
    return renderer->GetLevelMeter();
  }
  // Converts seconds to ticks. Rounding to the nearest whole tick absorbs the binary error of
  // values such as 0.1, which gives 25401600000.
  static int64_t Seconds(double s) { return std::llround(s * 254016000000.0); }

  mixes::Folder folder;
  std::string file;
  Mix mix;
};

// The pre-roll uses up clock time first. After 0.4 s of the 0.5 s there is no position yet; after
// 0.6 s it is 0.6 - 0.5 = 0.1 s. Five more seconds would reach 5.1 s, but the position stays at
// the end of the audio.
TEST_F(PlayerTest, APreRollHoldsThePositionBackOnTheClock) {
  const PB::IPlayerRef player = NewPlayer(0.5);
  EXPECT_EQ(player->GetPosition().GetTicks(), PB::kNotPlaying);
  ASSERT_EQ(player->Play(TickTime(0)), VRT::kSuccess);
  PB::Engine::Advance(0.4);
  EXPECT_EQ(player->GetPosition().GetTicks(), PB::kNotPlaying);
  PB::Engine::Advance(0.2);
  EXPECT_EQ(player->GetPosition().GetTicks(), Seconds(0.1));
  PB::Engine::Advance(5.0);
  EXPECT_FALSE(player->IsPlaying()) << "the audio ends after 1 s";
  EXPECT_EQ(player->GetPosition().GetTicks(), Seconds(1.0));
}

// A negative pre-roll stands for one that never completes. IsPlaying is true all the same, so it
// tells that Play was accepted, not that a position exists.
TEST_F(PlayerTest, APreRollThatNeverCompletesNeverPlays) {
  const PB::IPlayerRef player = NewPlayer(-1.0);
  ASSERT_EQ(player->Play(TickTime(0)), VRT::kSuccess);
  PB::Engine::Advance(1e6);
  EXPECT_EQ(player->GetPosition().GetTicks(), PB::kNotPlaying);
  EXPECT_TRUE(player->IsPlaying());
}

// The time given to Play counts from the one given to SetTime: 0.25 + 0.05 = 0.3 s. With no
// pre-roll that position can be read before the clock moves. One more second would reach 1.3 s, so
// the out point at 0.5 s ends the play.
TEST_F(PlayerTest, PlayingStopsAtTheOutPointAndStartsAtTheTime) {
  const PB::IPlayerRef player = NewPlayer();
  player->SetTime(TickTime(Seconds(0.25)));
  player->SetOutPoint(TickTime(Seconds(0.5)));
  ASSERT_EQ(player->Play(TickTime(Seconds(0.05))), VRT::kSuccess);
  EXPECT_EQ(player->GetPosition().GetTicks(), Seconds(0.3));
  PB::Engine::Advance(1.0);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->GetPosition().GetTicks(), Seconds(0.5));
}

TEST_F(PlayerTest, PauseStopAndGainControlThePlay) {
  const PB::IPlayerRef player = NewPlayer();
  ASSERT_TRUE(PB::Engine::StartRecording(folder / "played.wav"));
  // The gain is a ratio of the two arguments, 1 / 2, which is the 0.5 that the recorded samples
  // are compared with.
  player->SetOutputGain(1, 2);
  player->SetOutputGain(7, 0);  // ignored
  ASSERT_EQ(player->Play(TickTime(0)), VRT::kSuccess);
  PB::Engine::Advance(0.1);
  player->Pause(1, 0);
  PB::Engine::Advance(10.0);
  EXPECT_EQ(player->GetPosition().GetTicks(), Seconds(0.1)) << "paused";
  player->Pause(0, 0);
  PB::Engine::Advance(0.1);
  EXPECT_EQ(player->GetPosition().GetTicks(), Seconds(0.2));
  player->Stop(0, 0);
  PB::Engine::Advance(0.1);
  EXPECT_FALSE(player->IsPlaying());
  std::string error;
  ASSERT_TRUE(PB::Engine::StopRecording(&error)) << error;
  const soundfiles::Sound played = soundfiles::Read(folder / "played.wav");
  const soundfiles::Sound sound = soundfiles::Read(file);
  // The ten paused seconds and the time after Stop leave no frames behind. Two stretches of 0.1 s
  // remain, 9600 frames at 48 kHz, and they must join without a gap.
  ASSERT_EQ(played.Frames(), mixes::kRate / 5);
  for (long n = 0; n < played.Frames(); ++n) ASSERT_FLOAT_EQ(played.At(n, 0), 0.5f * sound.At(n, 0)) << n;
}

TEST_F(PlayerTest, TheMeterReadsTheLastBlockAndSilenceOutsideIt) {
  const PB::IPlayerRef player = NewPlayer();
  const PB::ILevelMeterRef meter = Meter();
  float peak = 0, rms = 0;
  meter->GetChannelLevels(0, peak, rms);
  EXPECT_EQ(peak, PB::kSilenceDb) << "nothing played yet";
  meter->SetMetering(true);
  ASSERT_EQ(player->Play(TickTime(0)), VRT::kSuccess);
  PB::Engine::Advance(0.1);
  EXPECT_EQ(meter->GetChannelCount(), 2);
  const soundfiles::Sound sound = soundfiles::Read(file);
  for (int c = 0; c < 2; ++c) {
    meter->GetChannelLevels(c, peak, rms);
    // The 0.1 s advance played frames 0 to 4799, so the expected levels are worked out over the
    // same 4800 frames.
    const auto [expectedPeak, expectedRms] = soundfiles::Levels(sound, c, 0, mixes::kRate / 10);
    EXPECT_NEAR(peak, expectedPeak, 1e-3);
    EXPECT_NEAR(rms, expectedRms, 1e-3);
  }
  // One below the first channel, one past the last and a very large index must all read as
  // silence.
  for (int32_t channel : {-1, 2, 1 << 30}) {
    meter->GetChannelLevels(channel, peak, rms);
    EXPECT_EQ(peak, PB::kSilenceDb) << channel;
    EXPECT_EQ(rms, PB::kSilenceDb) << channel;
  }
  meter->SetMetering(false);
  EXPECT_EQ(meter->GetLevel(), PB::kSilenceDb);
}

TEST_F(PlayerTest, APlayerWithoutAudioRefusesToPlay) {
  const PB::IPlayerRef player = VRT::CreateClassInstanceRef<PB::IPlayer>(PB::kPlayerClassID);
  EXPECT_LT(player->AttachAudio(BE::IAudioTrackGroupRef()), 0);
  EXPECT_LT(player->Play(TickTime(0)), 0);
  EXPECT_EQ(player->GetPosition().GetTicks(), PB::kNotPlaying);
}

// No Play comes between start and stop, so the stop itself fails and gives the reason in its error
// text.
TEST_F(PlayerTest, ARecordingIsRefusedWhileOneIsOpenAndSaysWhenNothingPlayed) {
  ASSERT_TRUE(PB::Engine::StartRecording(folder / "a.wav"));
  EXPECT_FALSE(PB::Engine::StartRecording(folder / "b.wav"));
  std::string error;
  EXPECT_FALSE(PB::Engine::StopRecording(&error));
  EXPECT_EQ(error, "nothing was played");
  EXPECT_FALSE(PB::Engine::StopRecording(&error));
}

// The starting time is read rather than assumed to be zero. Only the last step may count: 0.25 s
// is 250000000 ns.
TEST_F(PlayerTest, TheDrivenClockIgnoresStepsThatAreNoTime) {
  const int64_t before = PB::Engine::NowNanoseconds();
  PB::Engine::Advance(-1.0);
  PB::Engine::Advance(std::nan(""));
  PB::Engine::Advance(INFINITY);
  EXPECT_EQ(PB::Engine::NowNanoseconds(), before);
  PB::Engine::Advance(0.25);
  EXPECT_EQ(PB::Engine::NowNanoseconds(), before + 250000000);
}

}  // namespace
