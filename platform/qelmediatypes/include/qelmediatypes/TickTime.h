#pragma once
// Tick times and frame durations of the family's media engine: signed 64-bit
// tick counts, 254016000000 ticks per second. The largest 64-bit value stands
// for "no time" and, as a frame duration, for "no duration".
#include <cstdint>
#include <limits>

namespace qelmediatypes {

inline constexpr int64_t kTicksPerSecond = 254016000000;
inline constexpr int64_t kNoTicks = std::numeric_limits<int64_t>::max();

class FrameRate;

/// A point or span of time in ticks.
class TickTime {
public:
  constexpr TickTime() = default;
  constexpr explicit TickTime(int64_t ticks) : mTicks(ticks) {}
  constexpr int64_t GetTicks() const { return mTicks; }
  constexpr bool IsNoTime() const { return mTicks == kNoTicks; }
  double GetSeconds() const { return static_cast<double>(mTicks) / static_cast<double>(kTicksPerSecond); }

  /// The frame of duration d nearest to t (halves away from zero), so a time
  /// and its frame agree whatever its sign. A non-positive or "no duration" d
  /// gives 0 frames.
  static int64_t ToFrame64(TickTime t, const FrameRate& d);
  /// The start of the frame of duration d that contains t (rounded towards
  /// minus infinity). A non-positive or "no duration" d leaves t as it is.
  static TickTime AlignToFrame(TickTime t, const FrameRate& d);
  /// The time of frame n at duration d, saturating at the 64-bit limits.
  static TickTime FromFrame64(int64_t n, const FrameRate& d);

  /// Tick addition and subtraction saturate at the 64-bit limits instead of wrapping.
  friend TickTime operator+(TickTime a, TickTime b);
  friend TickTime operator-(TickTime a, TickTime b);
  TickTime& operator+=(TickTime b) { return *this = *this + b; }
  TickTime& operator-=(TickTime b) { return *this = *this - b; }
  friend constexpr bool operator==(TickTime a, TickTime b) { return a.mTicks == b.mTicks; }
  friend constexpr bool operator!=(TickTime a, TickTime b) { return a.mTicks != b.mTicks; }
  friend constexpr bool operator<(TickTime a, TickTime b) { return a.mTicks < b.mTicks; }
  friend constexpr bool operator<=(TickTime a, TickTime b) { return a.mTicks <= b.mTicks; }
  friend constexpr bool operator>(TickTime a, TickTime b) { return a.mTicks > b.mTicks; }
  friend constexpr bool operator>=(TickTime a, TickTime b) { return a.mTicks >= b.mTicks; }

private:
  int64_t mTicks = 0;
};

/// A frame rate held as the duration of one frame in ticks.
class FrameRate {
public:
  constexpr FrameRate() = default;
  constexpr explicit FrameRate(int64_t ticksPerFrame) : mTicksPerFrame(ticksPerFrame) {}
  constexpr int64_t GetTicksPerFrame() const { return mTicksPerFrame; }
  constexpr bool IsNoDuration() const { return mTicksPerFrame == kNoTicks; }
  /// Frames per second; 0.0 for no duration or a non-positive duration.
  double GetFramesPerSecond() const;
  constexpr TickTime GetFrameDuration() const { return TickTime(mTicksPerFrame); }
  friend constexpr bool operator==(FrameRate a, FrameRate b) { return a.mTicksPerFrame == b.mTicksPerFrame; }
  friend constexpr bool operator!=(FrameRate a, FrameRate b) { return a.mTicksPerFrame != b.mTicksPerFrame; }

private:
  int64_t mTicksPerFrame = kNoTicks;
};

// The named rates of the media-type library: exact tick durations of 30000/1001,
// 60000/1001 and 24000/1001 frames per second, and the common whole rates.
inline constexpr FrameRate kFrameRate_Zero{kNoTicks};
inline constexpr FrameRate kFrameRate_VideoNTSC{8475667200};
inline constexpr FrameRate kFrameRate_VideoNTSC_HD{4237833600};
inline constexpr FrameRate kFrameRate_23976{10594584000};
inline constexpr FrameRate kFrameRate_Video24{10584000000};
inline constexpr FrameRate kFrameRate_VideoPAL{10160640000};
inline constexpr FrameRate kFrameRate_Video30{8467200000};
inline constexpr FrameRate kFrameRate_Video50{5080320000};
inline constexpr FrameRate kFrameRate_Video60{4233600000};

inline constexpr TickTime kTime_Zero{0};
inline constexpr TickTime kTime_Max{kNoTicks};

}  // namespace qelmediatypes
