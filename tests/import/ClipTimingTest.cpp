// Clip timing: in point, duration, offset and stretch of clip items.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "import/ClipTiming.h"

namespace {

using Tandrel::ClipTimingInput;
using Tandrel::ComputeClipTiming;

constexpr int64_t F = 10160640000;  // one frame at 25 fps
constexpr int64_t S = 254016000000;

struct Expect {
  int64_t in, duration, offset;
  bool stretch;
  int32_t num;
  uint32_t den;
};

TEST(ClipTiming, Table) {
  struct Case {
    const char* name;
    ClipTimingInput c;
    Expect e;
  };
  auto clip = [](double speed, bool reversed) {
    ClipTimingInput c;
    c.start = 10 * S;
    c.end = 14 * S;
    c.in = 2 * S;
    c.out = 6 * S;
    c.dur = 20 * S;  // the whole source
    c.speed = speed;
    c.reversed = reversed;
    return c;
  };
  ClipTimingInput head = clip(1.0, false);
  head.in = 25 * F;
  head.headStart = head.start - 10 * F;
  ClipTimingInput shortHead = clip(1.0, false);
  shortHead.in = 4 * F;
  shortHead.headStart = shortHead.start - 10 * F;
  ClipTimingInput tailCovered = clip(1.0, false);
  tailCovered.dur = 20 * S;
  tailCovered.tailEnd = tailCovered.end + 10 * F;
  ClipTimingInput tailJustCovered = clip(1.0, false);
  tailJustCovered.dur = 4 * S + 10 * F;
  tailJustCovered.tailEnd = tailJustCovered.end + 10 * F;
  ClipTimingInput tailUncovered = tailJustCovered;
  tailUncovered.dur = 4 * S + 10 * F - 1;
  // At double speed a source of 8 s 20 frames of media lasts 4 s 10 frames on the timeline: just enough.
  ClipTimingInput tailFast = clip(2.0, false);
  tailFast.dur = 8 * S + 20 * F;
  tailFast.tailEnd = tailFast.end + 10 * F;
  ClipTimingInput tailFastShort = tailFast;
  tailFastShort.dur = 8 * S + 20 * F - 2;
  ClipTimingInput still = clip(1.0, false);
  still.still = true;
  still.offsetX = 3 * S;
  ClipTimingInput stillReversed = still;
  stillReversed.reversed = true;
  ClipTimingInput withOffset = clip(1.0, false);
  withOffset.offsetX = S;

  const Case cases[] = {
      {"normal speed", clip(1.0, false), {2 * S, 4 * S, 8 * S, false, 0, 0}},
      {"double speed", clip(2.0, false), {4 * S, 8 * S, 8 * S, true, 1, 2}},
      {"speed 0.3", clip(0.3, false), {int64_t(std::llround(2.0 * S * 0.3)), int64_t(std::llround(14.0 * S * 0.3)) - int64_t(std::llround(10.0 * S * 0.3)), 8 * S, true, 10, 3}},
      // Reversed: the in point is counted back from the source's end ((dur - out) x speed), and the
      // offset is start - in + dur.
      {"reversed", clip(1.0, true), {14 * S, 4 * S, 28 * S, true, -1, 1}},
      // At half speed the 20 s source lasts 40 s on the timeline: in point 20 - 6 x 0.5, offset 10 - 2 + 40.
      {"reversed at half speed", clip(0.5, true), {17 * S, 2 * S, 48 * S, true, -2, 1}},
      {"reversed at double speed", clip(2.0, true), {8 * S, 8 * S, 18 * S, true, -1, 2}},
      {"head transition covered by the media", head, {15 * F, 4 * S + 10 * F, 10 * S - 25 * F, false, 0, 0}},
      {"head transition longer than the media before the in point", shortHead, {0, 4 * S + 4 * F, 10 * S - 4 * F, false, 0, 0}},
      {"tail transition covered", tailCovered, {2 * S, 4 * S + 10 * F, 8 * S, false, 0, 0}},
      {"tail transition just covered", tailJustCovered, {2 * S, 4 * S + 10 * F, 8 * S, false, 0, 0}},
      {"tail transition not covered", tailUncovered, {2 * S, 4 * S, 8 * S, false, 0, 0}},
      {"tail transition covered at double speed", tailFast, {4 * S, 8 * S + 20 * F, 8 * S, true, 1, 2}},
      {"tail transition not covered at double speed", tailFastShort, {4 * S, 8 * S, 8 * S, true, 1, 2}},
      {"still", still, {13 * S, 4 * S, -3 * S, false, 0, 0}},
      // Reversed, its in point lands at the layer's later end: offset end + in point.
      {"reversed still", stillReversed, {13 * S, 4 * S, 27 * S, true, -1, 1}},
      {"master clip offset", withOffset, {3 * S, 4 * S, 7 * S, false, 0, 0}},
      {"speed 0 plays at normal speed", clip(0.0, false), {2 * S, 4 * S, 8 * S, false, 0, 0}},
      {"negative speed plays at normal speed", clip(-2.0, false), {2 * S, 4 * S, 8 * S, false, 0, 0}},
      {"speed that is not a number", clip(std::nan(""), false), {2 * S, 4 * S, 8 * S, false, 0, 0}},
      {"infinite speed", clip(std::numeric_limits<double>::infinity(), false), {2 * S, 4 * S, 8 * S, false, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tandrel::ClipTimingResult r = ComputeClipTiming(c.c);
    EXPECT_EQ(r.inPoint, c.e.in);
    EXPECT_EQ(r.duration, c.e.duration);
    EXPECT_EQ(r.offset, c.e.offset);
    ASSERT_EQ(r.stretch.has_value(), c.e.stretch);
    if (r.stretch) {
      EXPECT_EQ(r.stretch->num, c.e.num);
      EXPECT_EQ(r.stretch->den, c.e.den);
    }
  }
}

// The source time a layer shows at composition time c: (c - offset) / stretch.
double SourceSecondsAt(const Tandrel::ClipTimingResult& r, int64_t c) {
  const double stretch = r.stretch ? double(r.stretch->num) / double(r.stretch->den) : 1.0;
  return (double(c) - double(r.offset)) / stretch / double(S);
}

// A clip from 10 s to 12 s of the sequence with in point 1 s and out point 3 s
// (on the timeline's scale) of a 20 s source, at 25 fps: the source frame the
// layer shows at its first frame (10 s) and at its last (12 s less a frame).
TEST(ClipTiming, SourceFramesAtTheFirstAndLastFrameForEachSpeedAndDirection) {
  struct Row {
    double speed;
    bool reversed;
    double first, last;  // seconds of the source
  };
  const Row rows[] = {
      // Forward: in x speed, then (out - one frame) x speed.
      {0.5, false, 0.5, 1.48},
      {1.0, false, 1.0, 2.96},
      {2.0, false, 2.0, 5.92},
      // Reversed: counted back from the source's end, 20 - in x speed, then 20 - (out - one frame) x speed.
      {0.5, true, 19.5, 18.52},
      {1.0, true, 19.0, 17.04},
      {2.0, true, 18.0, 14.08},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "speed " << row.speed << (row.reversed ? " reversed" : ""));
    ClipTimingInput c;
    c.start = 10 * S;
    c.end = 12 * S;
    c.in = 1 * S;
    c.out = 3 * S;
    c.dur = 20 * S;
    c.speed = row.speed;
    c.reversed = row.reversed;
    const Tandrel::ClipTimingResult r = ComputeClipTiming(c);
    EXPECT_NEAR(SourceSecondsAt(r, c.start), row.first, 1e-9);
    EXPECT_NEAR(SourceSecondsAt(r, c.end - F), row.last, 1e-9);
    // The layer covers the clip's two seconds of the sequence in either direction.
    EXPECT_EQ(r.duration, Tandrel::ScaleTicks(2 * S, row.speed));
  }
}

// The stretch is the speed's own fraction, turned over: a rounded ratio,
// multiplied by a long in point, moves the layer off its first frame.
TEST(ClipTiming, TheStretchIsTheSpeedsFraction) {
  struct Row {
    double speed;
    bool reversed;
    int32_t num;
    uint32_t den;
  };
  const Row rows[] = {
      {1.1, false, 10, 11},          {0.8545, false, 2000, 1709}, {1.4625, false, 80, 117},
      {1.9917, false, 10000, 19917}, {2.5, true, -2, 5},          {1.0 / 3.0, false, 3, 1},
      {1.0, true, -1, 1},
      // Beyond what the ratio's 32-bit fields hold: the slowest and the fastest they do.
      {1e-10, false, std::numeric_limits<int32_t>::max(), 1},
      {1e12, true, -1, std::numeric_limits<uint32_t>::max()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "speed " << row.speed);
    const auto r = Tandrel::ClipStretchFromSpeed(row.speed, row.reversed);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->num, row.num);
    EXPECT_EQ(r->den, row.den);
  }
  EXPECT_FALSE(Tandrel::ClipStretchFromSpeed(1.0, false));
}

// A clip of 12 frames at 24 fps, at speed 1.1 from 1747.5 s: its layer runs
// 0.55 s of its own time, which is 13.2 frames. The 13 frames of the sequence's
// grid already end the layer on the span's last frame, so the duration stays
// on the grid rather than taking the exact 11/20 s.
TEST(ClipTiming, AHostDurationKeepsTheSequencesFramesWhereTheyEndTheLayerOnItsLastFrame) {
  constexpr int64_t kFrame24 = 10584000000;
  ClipTimingInput c;
  c.start = 0;
  c.end = 12 * kFrame24;
  c.in = 1747 * S + S / 2;
  c.out = 1748 * S;
  c.dur = 100000 * kFrame24;
  c.speed = 1.1;
  const Tandrel::LayerHostTiming host =
      Tandrel::HostTimingOfLayer(ComputeClipTiming(c), qelmediatypes::FrameRate(kFrame24));
  EXPECT_EQ(int64_t{host.duration.value} * 24, int64_t{13} * host.duration.scale)
      << host.duration.value << "/" << host.duration.scale;
  EXPECT_EQ(int64_t{host.inPoint.value} * 4, int64_t{7689} * host.inPoint.scale)
      << host.inPoint.value << "/" << host.inPoint.scale;
}

TEST(ClipTiming, ExtremeTicksSaturate) {
  ClipTimingInput c;
  c.start = std::numeric_limits<int64_t>::min() + 1;
  c.end = std::numeric_limits<int64_t>::max() - 1;
  c.speed = 4.0;
  const auto r = ComputeClipTiming(c);
  EXPECT_EQ(r.duration, std::numeric_limits<int64_t>::max());
}

}  // namespace
