// The player and its configuration: a start pre-rolls for the configured
// time of the engine's clock, then the player renders its group's mix as the
// clock passes, from its time to its out point or the end of the audio.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Internal.h"
#include "PB/AudioRenderer.h"
#include "PB/Engine.h"
#include "PB/Player.h"
#include "VRT/ClassFactory.h"

namespace PB {

const VRT::ClassID kPlayerClassID = qelcore::Guid::FromString("23EA870E-788A-4a5b-BADE-33C5C509C8E8");
const VRT::ClassID kPlayerConfigurationClassID = qelcore::Guid::FromString("C50F836C-F5ED-4b54-9316-D07E2F9B1DF6");

namespace {

using detail::CeilDiv;

// Bounds the mix buffer however far the clock jumped: 20000 frames are rendered as 8192, 8192 and
// 3616.
constexpr int64_t kChunkFrames = 8192;
// Marks both a pre-roll that never ends and, in mPausedAtNs, a player that is not paused.
constexpr int64_t kNever = -1;

int64_t PreRollNanoseconds(double seconds) {
  // The negated test sends NaN the same way as negative values.
  if (!(seconds >= 0.0)) return kNever;
  // Keeps huge or infinite values away from llround. The result, about 4.6e18, lies beyond the
  // 4e18 cap of the driven clock.
  if (seconds >= 1e9) return std::numeric_limits<int64_t>::max() / 2;
  return static_cast<int64_t>(std::llround(seconds * 1e9));
}

class ConfigurationImpl : public VRT::Object<IPlayerConfiguration, IPlaybackSettings> {
public:
  // Copies the engine's setting once; a later change to the engine does not reach this
  // configuration.
  ConfigurationImpl() : mPreRoll(Engine::GetPreRollSeconds()) {}
  void SetPreRollSeconds(double seconds) override { mPreRoll = seconds; }
  double GetPreRollSeconds() const override { return mPreRoll; }

private:
  double mPreRoll;
};

// Works in three units: ticks for sequence times, samples of the group's rate for progress, and
// nanoseconds for the clock. Play turns the tick range into samples and notes the clock; AdvanceTo
// turns elapsed nanoseconds into a target sample and renders up to it. Position and state queries
// advance first, so they are right without a separate pump.
class PlayerImpl : public VRT::Object<IPlayer>, public detail::Clocked {
public:
  PlayerImpl() : mPreRollNs(PreRollNanoseconds(Engine::GetPreRollSeconds())) { detail::RegisterPlayer(this); }
  ~PlayerImpl() override { detail::UnregisterPlayer(this); }

  VRT::Result AttachAudio(const BE::IAudioTrackGroupRef& group) override {
    // Finishes the old group up to the present while its renderer is still attached. A failed
    // attach then leaves the player empty, and Play answers -1.
    Halt();
    mGroup.Reset();
    mRenderer.Reset();
    if (!group) return -1;
    const IAudioRendererRef renderer(group->GetAudioRenderer());
    const BE::ITrackGroupRef tracks(group);
    if (!renderer || !tracks) return -1;
    mGroup = tracks;
    mRenderer = renderer;
    return VRT::kSuccess;
  }

  VRT::Result Configure(const IPlaybackSettingsRef& settings, const VRT::InterfaceRef<VRT::IUnknown>&, int32_t buffers,
                        TickTime offset, TickTime earliest, TickTime latest, bool scrub) override {
    // Without settings the pre-roll stays as it was, from construction or an earlier Configure.
    if (settings) mPreRollNs = PreRollNanoseconds(settings->GetPreRollSeconds());
    mBuffers = buffers;
    mOffset = offset.GetTicks();
    mEarliest = earliest.GetTicks();
    mLatest = latest.GetTicks();
    mScrub = scrub;
    return VRT::kSuccess;
  }

  void SetInPoint(TickTime t) override { mIn = t.GetTicks(); }
  TickTime GetInPoint() const override { return TickTime(mIn); }
  void SetOutPoint(TickTime t) override { mOut = t.GetTicks(); }
  TickTime GetOutPoint() const override { return TickTime(mOut); }
  void SetLooping(bool loop) override { mLoop = loop; }
  void SetTime(TickTime t) override { mTime = t.GetTicks(); }
  TickTime GetTime() const override { return TickTime(mTime); }

  VRT::Result Play(TickTime from) override {
    Halt();
    MixFormat format;
    if (!mRenderer || !mRenderer->GetMixFormat(mGroup, format)) return -1;
    mFormat = format;
    const int64_t sd = format.sampleDuration;
    int64_t start = Add(Add(mTime, from.GetTicks()), mOffset);
    start = std::max({start, mEarliest, int64_t{0}});
    int64_t end = std::min(mOut, mLatest);
    // Rounding both ends up takes the samples that begin inside [start, end): with 100 ticks per
    // sample, 250 to 1000 plays samples 3 to 9. Ranges that meet at a tick thus neither repeat nor
    // skip a sample.
    mStartSample = CeilDiv(start, sd);
    // kNoTicks means no limit, so it must not be divided as if it were a time; the end of the
    // audio applies instead.
    mEndSample = std::min(format.endSample, end == qelmediatypes::kNoTicks ? format.endSample : CeilDiv(end, sd));
    mNext = mStartSample;
    mStartNs = Engine::NowNanoseconds();
    mPausedAtNs = kNever;
    mPrerolled = false;
    mPlaying = true;
    mHasPlayed = true;
    mRenderer->ClearMeter();
    // With no pre-roll this completes the start at once, so GetPosition gives the start instead of
    // kNotPlaying, and an empty range stops here.
    AdvanceTo(mStartNs);
    return VRT::kSuccess;
  }

  TickTime GetPosition() override {
    AdvanceTo(Engine::NowNanoseconds());
    if (!mHasPlayed || (mPlaying && !mPrerolled)) return TickTime(kNotPlaying);
    // After a stop or the end, this still gives the time reached, because mNext is kept until the
    // next Play.
    return TickTime(mNext * mFormat.sampleDuration);
  }
  bool IsPlaying() override {
    AdvanceTo(Engine::NowNanoseconds());
    return mPlaying;
  }

  void Pause(int64_t paused, int64_t) override {
    const int64_t now = Engine::NowNanoseconds();
    AdvanceTo(now);
    if (!mPlaying) return;
    if (paused != 0 && mPausedAtNs == kNever) {
      mPausedAtNs = now;
    } else if (paused == 0 && mPausedAtNs != kNever) {
      // Moves the start on by the length of the pause, so paused time does not count as played:
      // paused at 2 s and resumed at 5 s, the start moves 3 s. This also holds during the
      // pre-roll.
      mStartNs += now - mPausedAtNs;
      mPausedAtNs = kNever;
    }
  }
  void Stop(int64_t, int64_t) override { Halt(); }
  void SetOutputGain(int64_t numerator, int64_t denominator) override {
    if (denominator == 0) return;
    const double gain = static_cast<double>(numerator) / static_cast<double>(denominator);
    if (std::isfinite(gain)) mGain = static_cast<float>(gain);
  }

  // ---- the clock ----
  void AdvanceTo(int64_t nowNs) override {
    if (!mPlaying || mPausedAtNs != kNever) return;
    if (mPreRollNs == kNever || nowNs - mStartNs < mPreRollNs) return;
    mPrerolled = true;
    // Wide arithmetic, because nanoseconds times the sample rate would overflow 64 bits after
    // about 53 hours at 48000 Hz.
    const __int128 elapsedNs = static_cast<__int128>(nowNs) - mStartNs - mPreRollNs;
    // Counted from the start, not from the last call, so rounding down never adds up over many
    // small steps. At 48000 Hz, 10 ms gives 480 samples.
    const __int128 played = elapsedNs * mFormat.sampleRate / 1000000000;
    const int64_t target = static_cast<int64_t>(std::min<__int128>(mStartSample + played, mEndSample));
    if (target > mNext) {
      // One meter block spans all chunks of this advance, so the meter shows the whole stretch,
      // not just the last chunk.
      mRenderer->BeginBlock();
      mBuffer.resize(static_cast<std::size_t>(kChunkFrames * mFormat.channels));
      while (mNext < target) {
        const int64_t frames = std::min(kChunkFrames, target - mNext);
        mRenderer->Render(mGroup, mNext, frames, mGain, mBuffer.data());
        detail::Record(mBuffer.data(), frames, mFormat.channels, mFormat.sampleRate);
        mNext += frames;
      }
      mRenderer->EndBlock();
    } else if (nowNs != mLastNs) {
      // The clock moved but no new sample was due. A repeated call at the same clock time leaves
      // the levels standing, so asking twice does not blank the meter.
      mRenderer->ClearMeter();
    }
    mLastNs = nowNs;
    // Also ends a range that was empty from the start, since mNext then begins at or past the end.
    if (mNext >= mEndSample) mPlaying = false;
  }
  bool Playing() const override { return mPlaying; }

private:
  static int64_t Add(int64_t a, int64_t b) {
    int64_t r;
    // Overflow needs both operands of the same sign, so the sign of b tells which limit to answer.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? qelmediatypes::kNoTicks : std::numeric_limits<int64_t>::min();
    return r;
  }
  void Halt() {
    // Renders what the clock has already passed before stopping, so that stretch still reaches the
    // recording.
    if (mPlaying) AdvanceTo(Engine::NowNanoseconds());
    mPlaying = false;
    if (mRenderer) mRenderer->ClearMeter();
  }

  BE::ITrackGroupRef mGroup;
  IAudioRendererRef mRenderer;
  MixFormat mFormat;
  int64_t mPreRollNs;
  int32_t mBuffers = 0;
  int64_t mOffset = 0, mEarliest = 0, mLatest = qelmediatypes::kNoTicks;
  bool mScrub = false, mLoop = false;
  int64_t mIn = 0, mOut = qelmediatypes::kNoTicks, mTime = 0;
  float mGain = 1.0f;
  // Playing.
  bool mPlaying = false, mPrerolled = false, mHasPlayed = false;
  // mNext is the next sample to render; it starts at mStartSample and only AdvanceTo moves it
  // forward.
  int64_t mStartSample = 0, mEndSample = 0, mNext = 0;
  int64_t mStartNs = 0, mPausedAtNs = kNever, mLastNs = 0;
  std::vector<float> mBuffer;
};

const VRT::ClassRegistration kPlayerClass(kPlayerClassID, [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IPlayer*>(new PlayerImpl));
});
const VRT::ClassRegistration kConfigurationClass(kPlayerConfigurationClassID, [] {
  // The class has two interfaces that each derive from IUnknown, so the cast names the one to
  // convert through.
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IPlayerConfiguration*>(new ConfigurationImpl));
});

}  // namespace
}  // namespace PB
