// Marker texts and times.
#include <gtest/gtest.h>

#include "import/MarkerRules.h"

namespace {

using Tandrel::MakeMarkerTexts;

TEST(MarkerTexts, Table) {
  struct Case {
    std::u16string name, comments, type;
    bool chapter, cue;
    std::u16string comment;
    std::optional<std::u16string> chapterText, cueName;
  };
  // The name goes into brackets behind the comments, or stands alone when there are none. A
  // chapter or cue marker carries the name in its own field, so the comment does not repeat it.
  // The type serves as comment when name and comments are both empty.
  const Case cases[] = {
      {u"Scene 2", u"check colour", u"Comment", false, false, u"check colour (Scene 2)", {}, {}},
      {u"Scene 2", u"", u"Comment", false, false, u"Scene 2", {}, {}},
      {u"Intro", u"", u"Chapter", true, false, u"", u"Intro", {}},
      {u"Intro", u"first words", u"Chapter", true, false, u"first words", u"Intro", {}},
      {u"", u"", u"WebLink", false, false, u"WebLink", {}, {}},
      {u"cue1", u"", u"Cue", false, true, u"", {}, u"cue1"},
      {u"both", u"", u"Cue", true, true, u"", u"both", u"both"},
  };
  for (const Case& c : cases) {
    const auto t = MakeMarkerTexts(c.name, c.comments, c.type, c.chapter, c.cue);
    EXPECT_EQ(t.comment, c.comment);
    EXPECT_EQ(t.chapter, c.chapterText);
    EXPECT_EQ(t.cueName, c.cueName);
  }
}

TEST(MarkerTime, SequenceAndClipMarkers) {
  constexpr int64_t S = 254016000000;
  // Without a clip context the time passes through unchanged.
  EXPECT_EQ(Tandrel::MarkerTime(3 * S, std::nullopt), 3 * S);
  Tandrel::ClipMarkerContext fast;
  fast.speed = 2.0;
  fast.hasClip = true;
  EXPECT_EQ(Tandrel::MarkerTime(1 * S, fast), 2 * S);  // 1 s into the source at speed 2: 2 s of layer time
  Tandrel::ClipMarkerContext reversed;
  reversed.hasClip = true;
  reversed.reversed = true;
  reversed.dur = 10 * S;
  reversed.in = 1 * S;
  // Counted back from the source's end: 10 - (3 + 1) x 1 = 6 s.
  EXPECT_EQ(Tandrel::MarkerTime(3 * S, reversed), 6 * S);
  // At double speed a 20 s source is counted back from its end in media time: 20 - (0.5 + 1) x 2.
  Tandrel::ClipMarkerContext reversedFast = reversed;
  reversedFast.speed = 2.0;
  reversedFast.dur = 20 * S;
  EXPECT_EQ(Tandrel::MarkerTime(S / 2, reversedFast), 17 * S);
  Tandrel::ClipMarkerContext still;
  still.hasClip = true;
  still.still = true;
  still.in = 1 * S;
  still.itemStart = 20 * S;
  // A still has no media time to follow, so the marker is placed from the item's start, less the
  // in point: 20 + (3 - 1) = 22 s.
  EXPECT_EQ(Tandrel::MarkerTime(3 * S, still), 22 * S);
  Tandrel::ClipMarkerContext badSpeed;
  badSpeed.speed = 0.0;
  // A speed of zero is not multiplied in, which would put every marker at 0; the time stays 3 s.
  EXPECT_EQ(Tandrel::MarkerTime(3 * S, badSpeed), 3 * S);
}

}  // namespace
