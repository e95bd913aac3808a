// Where a layer lands as a clip, checked against the import's own rules: a
// clip placed from a layer imports back to that layer, at every speed, in
// either direction, and its markers come back to their layer times.
#include <gtest/gtest.h>

#include <algorithm>

#include "export/ClipPlacement.h"
#include "import/ClipTiming.h"
#include "import/MarkerRules.h"

namespace {

using namespace Tandrel;
constexpr int64_t S = 254016000000;
constexpr int64_t F = S / 25;  // a frame at 25 fps
// Tick times of the import's own layer agree to far less than a frame.
constexpr double kClose = S / 10000.0;

// The first frame at or after t.
int64_t CeilFrame(int64_t t) { return (t >= 0 ? (t + F - 1) / F : -((-t) / F)) * F; }

// The layer an import makes of a clip, read back as the exporter reads a layer.
LayerSpan LayerOf(const ClipTimingInput& c) {
  const ClipTimingResult t = ComputeClipTiming(c);
  const double perLayer = t.stretch ? double(t.stretch->num) / double(t.stretch->den) : 1.0;  // composition per layer
  LayerSpan span;
  span.in = t.inPoint;
  span.end = t.inPoint + t.duration;
  const int64_t compIn = t.offset + ScaleTicks(span.in, perLayer);
  const int64_t compEnd = t.offset + ScaleTicks(span.end, perLayer);
  span.compEarly = std::min(compIn, compEnd);
  span.first = CeilFrame(span.compEarly - int64_t(kClose));
  span.stop = CeilFrame(std::max(compIn, compEnd) - int64_t(kClose));
  span.stretch = 1.0 / perLayer;
  span.sourceLength = c.dur;
  return span;
}

TEST(ClipPlacement, AClipPlacedFromAnImportedLayerImportsBackToIt) {
  // 10 s to 12 s of the sequence, in point 1 s, out point 3 s, of a 20 s source.
  for (double speed : {0.5, 1.0, 1.5, 2.0}) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "speed " << speed << (reversed ? " reversed" : ""));
      ClipTimingInput clip;
      clip.start = 10 * S;
      clip.end = 12 * S;
      clip.in = 1 * S;
      clip.out = 3 * S;
      clip.dur = 20 * S;
      clip.speed = speed;
      clip.reversed = reversed;
      const LayerSpan layer = LayerOf(clip);
      const std::optional<ClipSpan> placed = PlaceClip(layer);
      ASSERT_TRUE(placed);
      EXPECT_NEAR(double(placed->start), double(clip.start), kClose);
      EXPECT_NEAR(double(placed->end), double(clip.end), kClose);
      EXPECT_NEAR(double(placed->in), double(clip.in), kClose);
      EXPECT_NEAR(double(placed->out), double(clip.out), kClose);
      EXPECT_EQ(placed->reversed, reversed);
      EXPECT_GT(placed->speed, 0.0);

      // And the clip made of it imports to the same layer.
      ClipTimingInput again = clip;
      again.start = placed->start;
      again.end = placed->end;
      again.in = placed->in;
      again.out = placed->out;
      again.speed = placed->speed;
      const LayerSpan back = LayerOf(again);
      EXPECT_NEAR(double(back.in), double(layer.in), kClose);
      EXPECT_NEAR(double(back.end), double(layer.end), kClose);
      EXPECT_NEAR(double(back.compEarly), double(layer.compEarly), kClose);

      // A marker 0.4 s into the layer's own time lands on the clip and comes back there.
      ClipMarkerRule rule;
      rule.speed = placed->speed;
      rule.reversed = placed->reversed;
      rule.in = placed->in;
      rule.sourceLength = clip.dur;
      const int64_t t = layer.in + 2 * S / 5;
      ClipMarkerContext context;
      context.speed = placed->speed;
      context.hasClip = true;
      context.in = placed->in;
      context.dur = clip.dur;
      context.reversed = placed->reversed;
      EXPECT_NEAR(double(MarkerTime(ClipMarkerStart(t, rule), context)), double(t), kClose);
    }
  }
}

TEST(ClipPlacement, WorkedPlacements) {
  struct Row {
    const char* what;
    LayerSpan layer;
    bool made;
    ClipSpan clip;
  };
  const Row rows[] = {
      // Layer time 2 s to 6 s at double speed shows from 3 s to 5 s: in and out on the timeline's scale.
      {"double speed", {2 * S, 6 * S, 3 * S, 3 * S, 5 * S, 2.0, 20 * S}, true, {1 * S, 3 * S, 3 * S, 5 * S, 2.0, false}},
      // Reversed: the span runs from in plus duration (3 s) to the in point (5 s); the clip counts
      // back from the 20 s source's end: in (20 - 6) / 2, out (20 - 2) / 2.
      {"reversed at double speed", {2 * S, 6 * S, 3 * S, 3 * S, 5 * S, -2.0, 20 * S}, true, {7 * S, 9 * S, 3 * S, 5 * S, 2.0, true}},
      // Starting 1 s before zero: the clip starts at zero, 1 s (timeline) further into its source.
      {"before zero", {0, 4 * S, -1 * S, -1 * S, 1 * S, 2.0, 20 * S}, true, {1 * S, 2 * S, 0, 1 * S, 2.0, false}},
      // Starting a fifth of a frame after 10 s: the first frame it shows is the next one, and the
      // clip starts there, four fifths of a frame (timeline) further into its source.
      {"inside a frame", {5 * S, 10 * S, 10 * S + F / 5, 10 * S + F, 12 * S, 2.5, 20 * S}, true,
       {2 * S + 4 * F / 5, 2 * S + 4 * F / 5 + 2 * S - F, 10 * S + F, 12 * S, 2.5, false}},
      {"wholly before zero", {0, 2 * S, -3 * S, -3 * S, -2 * S, 1.0, 20 * S}, false, {}},
      {"no stretch", {0, 2 * S, 0, 0, 2 * S, 0.0, 20 * S}, false, {}},
      // Ending at zero, a tick after its own start: nothing is left, out stays at in.
      {"cut off to its end", {0, 100, -101, 0, 0, 1.0, 20 * S}, true, {101, 101, 0, 0, 1.0, false}},
      // Without a source length (a still) there is nothing to count back from: no reversal.
      {"reversed still", {0, 2 * S, 2 * S, 2 * S, 4 * S, -1.0, 0}, true, {0, 2 * S, 2 * S, 4 * S, 1.0, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto placed = PlaceClip(row.layer);
    ASSERT_EQ(placed.has_value(), row.made);
    if (!placed) continue;
    EXPECT_EQ(placed->in, row.clip.in);
    EXPECT_EQ(placed->out, row.clip.out);
    EXPECT_EQ(placed->start, row.clip.start);
    EXPECT_EQ(placed->end, row.clip.end);
    EXPECT_DOUBLE_EQ(placed->speed, row.clip.speed);
    EXPECT_EQ(placed->reversed, row.clip.reversed);
  }
}

TEST(ClipPlacement, MarkersFollowTheClipsSpeedAndDirection) {
  ClipMarkerRule fast;
  fast.speed = 2.0;
  EXPECT_EQ(ClipMarkerStart(2 * S, fast), 1 * S);  // 2 s of layer time at speed 2: 1 s into the clip
  ClipMarkerRule back = fast;
  back.reversed = true;
  back.in = 1 * S;
  back.sourceLength = 20 * S;
  EXPECT_EQ(ClipMarkerStart(17 * S, back), S / 2);  // (20 - 17) / 2 - 1
  ClipMarkerRule still;
  still.still = true;
  still.in = 1 * S;
  still.itemStart = 20 * S;
  EXPECT_EQ(ClipMarkerStart(22 * S, still), 3 * S);
}

}  // namespace
