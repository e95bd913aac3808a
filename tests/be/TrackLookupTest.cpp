// Answers of the per-item lookups of tracks and sequences: the transitions at a
// clip's ends, the clips at a time, link groups and track indexes, and that they
// stay right while items are added, moved, stretched and relinked.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "TestProjects.h"

using namespace betest;
using qelcore::ImmutableString;

namespace {

// The format is the same on each call, so tests that build several sequences differ only in what
// they place in them.
BE::ISequenceRef NewSequence() {
  return BE::SequenceFactory::CreateSequence(u"S", qelmediatypes::kFrameRate_Video30, {0, 0, 640, 480}, {1, 1}, 0,
                                             BE::kAudioSampleDuration48k, TVM::AudioChannelType::kStereo);
}

// The media has both video and audio, so a clip of either kind can be cut from it, and its 1000
// seconds far exceed the few ticks the tests use. Each call makes a new master, and two clips cut
// from different calls do not count as one source when links are made.
BE::IMasterClipRef NewFootage(const std::u16string& path) {
  return BE::MasterClipFactory::CreateMasterClip({MakeMedia(path, true, Sec(1000))});
}

// Times in these tests are bare ticks, so 0..10 is ten ticks, not seconds. The helpers make items
// first and place them separately, which lets a test choose the placing order or leave an item on
// no track.
class TrackLookup : public ::testing::Test {
public:
  BE::ISequenceRef seq = NewSequence();
  // Declared after seq because members are initialised in order and this one is built from seq. A
  // test that replaces seq has to rebuild exec as well.
  BE::IActionExecutorRef exec{seq};
  BE::IMasterClipRef footage = NewFootage(u"/m/a.mov");

  /// A clip item of master (the footage when empty) for track `track`, over [start, end), not placed yet.
  BE::ITrackItemRef Clip(int32_t track, int64_t start, int64_t end, bool audio = false, BE::IMasterClipRef master = {}) {
    // A default argument cannot name a non-static member, so an empty ref stands for footage.
    if (!master) master = footage;
    BE::IChildClipRef child = audio ? master->CreateAudioChildClip(0, BE::kAudioSampleDuration48k) : master->CreateVideoChildClip(0);
    BE::ITrackItemRef item(BE::TrackItemFactory::CreateClipTrackItem(child, {}, {}, track));
    // The times are set by actions on an item that is not placed yet. The end may equal or precede
    // the start, and several tests rely on such clips.
    SetTimes(item, start, end);
    return item;
  }
  // Unlike a clip, a transition takes its range when it is created, so no action is needed.
  BE::ITrackItemRef Transition(int32_t track, int64_t start, int64_t end, bool audio = false) {
    return BE::TrackItemFactory::CreateTransitionTrackItem(ImmutableString("Dissolve"), u"Dissolve", audio ? BE::kMediaType_Audio : BE::kMediaType_Video,
                                                           start, end, track);
  }
  // The end is set last, so the item ends where asked whatever the first action did to it.
  void SetTimes(const BE::ITrackItemRef& item, int64_t start, int64_t end) {
    // Run is qualified because testing::Test has a member of that name, which would hide the
    // helper inside this class.
    betest::Run(exec, item->CreateSetStartAction(start));
    betest::Run(exec, item->CreateSetEndAction(end));
  }
  /// Places the items with one action, in the order given.
  void Place(const std::vector<BE::ITrackItemRef>& items) {
    // One selection and one action matter here: links are made between items added together, and
    // items that tie in track order keep the order of this list.
    BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
    for (const auto& i : items) sel->Add(i);
    betest::Run(exec, seq->CreateAddTrackItemsAction(sel));
  }
  void Link(const std::vector<BE::ITrackItemRef>& items) {
    BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
    for (const auto& i : items) sel->Add(i);
    betest::Run(exec, seq->CreateLinkAction(sel));
  }
  // Video and audio tracks are numbered separately, each from 0.
  BE::ITrackRef Track(int32_t index, bool audio = false) {
    return seq->GetTrackGroup(audio ? BE::kMediaType_Audio : BE::kMediaType_Video)->GetTrack(static_cast<std::size_t>(index));
  }
  // Static, so that LookupModel can ask without going through a fixture object.
  static BE::ITrackItemRef Head(const BE::ITrackItemRef& clip) { return BE::IClipTrackItemRef(clip)->GetHeadTransition(); }
  static BE::ITrackItemRef Tail(const BE::ITrackItemRef& clip) { return BE::IClipTrackItemRef(clip)->GetTailTransition(); }
};

}  // namespace

TEST_F(TrackLookup, TransitionsAtBothEndsOfClips) {
  // |T0|         |--T1--|                      |T2|
  // [--- a 0..10 --)[--- b 10..20 --)[--- c 20..30 --)[--- e 30..40 --)   [--- d 50..60 --)
  BE::ITrackItemRef a = Clip(0, 0, 10), b = Clip(0, 10, 20), c = Clip(0, 20, 30), e = Clip(0, 30, 40), d = Clip(0, 50, 60);
  BE::ITrackItemRef t0 = Transition(0, 0, 2), t1 = Transition(0, 8, 12), t2 = Transition(0, 28, 30);
  // It covers 20, so a lookup that ignored the track would wrongly give b a tail and c a head.
  BE::ITrackItemRef elsewhere = Transition(1, 18, 22);  // another track's transition over b's tail and c's head
  // Placed out of time order, so the answers have to come from the times and not from the placing
  // order.
  Place({d, t2, c, elsewhere, t1, b, a, e, t0});
  struct Row {
    const char* name;
    BE::ITrackItemRef clip, head, tail;
  };
  // A head covers the clip's start, with the transition's end exclusive. A tail starts before the
  // clip's end and reaches at least to it. So t1 (8..12) is a's tail and b's head at 10, while t2
  // (28..30) is c's tail but not e's head, since 30 is already outside it.
  const Row rows[] = {
      {"first clip: head at the track start, tail over the cut", a, t0, t1},
      {"head shared with the tail of the clip before", b, t1, {}},
      {"tail that ends with the clip", c, {}, t2},
      {"a transition that ends where the clip starts is not its head", e, {}, {}},
      {"a clip alone", d, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Head(r.clip), r.head);
    EXPECT_EQ(Tail(r.clip), r.tail);
  }
  // These are new items that were never placed; the times match a's, but there is no track to
  // search.
  EXPECT_FALSE(Head(Clip(0, 0, 10))) << "an item on no track has no transitions";
  EXPECT_FALSE(Tail(Clip(0, 0, 10)));

  // Moving the transitions changes the answers: t1 off b's start, t2 over e's start.
  betest::Run(exec, t1->CreateSetEndAction(10));
  // t1 is now 8..10, which still reaches a's end but no longer covers 10 for b. t2 is now 28..32,
  // which covers 30 and so serves both c and e.
  betest::Run(exec, t2->CreateSetEndAction(32));
  EXPECT_EQ(Tail(a), t1) << "a tail may end with its clip";
  EXPECT_FALSE(Head(b));
  EXPECT_EQ(Tail(c), t2) << "a tail may reach past its clip's end";
  EXPECT_EQ(Head(e), t2);
  // Two actions carry t0 to 45..52, where it covers d's start at 50 and no longer covers a's at 0.
  // The order of the track changes with it.
  betest::Run(exec, t0->CreateSetStartAction(45));
  betest::Run(exec, t0->CreateSetEndAction(52));
  EXPECT_FALSE(Head(a));
  EXPECT_EQ(Head(d), t0) << "a transition moved along the track";
}

// Covers the second choice for a tail: when no transition starts before the clip's end and reaches
// it, one that starts exactly there and has some length is taken.
TEST_F(TrackLookup, ATransitionThatStartsAtTheCutIsTheTailOfTheClipItFollows) {
  // [-- a 0..10 --)[-- b 10..20 --)    [-- c 30..40 --)           [-- e 50..60 --)
  //                |atCut 10..14|                     |afterC 40..43|             |zero 60..60|, later |early 58..61|
  BE::ITrackItemRef a = Clip(0, 0, 10), b = Clip(0, 10, 20), c = Clip(0, 30, 40), e = Clip(0, 50, 60);
  // The zero-length transition at 60 starts at e's end but does not reach beyond it, so it fails
  // the second choice too.
  BE::ITrackItemRef atCut = Transition(0, 10, 14), afterC = Transition(0, 40, 43), zero = Transition(0, 60, 60);
  Place({e, zero, afterC, b, atCut, c, a});
  EXPECT_EQ(Tail(a), atCut) << "it follows a's end: a's tail";
  EXPECT_EQ(Head(b), atCut) << "and it is over b's start: b's head as well, which b leaves to a";
  EXPECT_EQ(Tail(c), afterC) << "with no clip after it";
  EXPECT_FALSE(Tail(e)) << "a transition of no length at the end is no tail";
  // 58..61 starts before 60, reaches past it and does not cover e's start at 50, so it is an
  // ordinary tail.
  BE::ITrackItemRef early = Transition(0, 58, 61);
  Place({early});
  EXPECT_EQ(Tail(e), early) << "one that starts before the end comes first";

  // An item whose end lies before its start takes one that starts at its end and ends by its start.
  BE::ITrackItemRef inverted = Clip(0, 80, 80), atInvertedEnd = Transition(0, 75, 78), overStart = Transition(0, 75, 90);
  Place({inverted, overStart});
  // The clip is now 80..75. overStart (75..90) begins at its end but covers 80, which makes it a
  // head and rules it out as a tail; atInvertedEnd (75..78) stops before 80 and qualifies.
  betest::Run(exec, inverted->CreateSetEndAction(75));
  EXPECT_FALSE(Tail(inverted)) << "over its start: not a tail";
  Place({atInvertedEnd});
  EXPECT_EQ(Tail(inverted), atInvertedEnd);
}

// When several transitions fit, the first in track order is taken, and a transition over the
// clip's start is never its tail.
TEST_F(TrackLookup, OverlappingTransitionsAnswerTheFirstOnTheTrack) {
  BE::ITrackItemRef clip = Clip(0, 10, 20);
  BE::ITrackItemRef wide = Transition(0, 5, 25), late = Transition(0, 9, 11), tailA = Transition(0, 15, 20), tailB = Transition(0, 15, 21);
  // tailB goes in before tailA on purpose: both start at 15, so only the placing order decides
  // between them. wide (5..25) also reaches past 20 but is already the head.
  Place({clip, late, tailB, wide, tailA});
  EXPECT_EQ(Head(clip), wide) << "the earliest start wins";
  EXPECT_EQ(Tail(clip), tailB) << "wide covers the start, so it is no tail; of equal starts the first placed wins";
  BE::ITrackItemRef empty = Clip(0, 30, 30), inverted = Clip(0, 40, 40);
  Place({empty, inverted});
  // The clip becomes 40..35. No transition covers 40, so it has no head, while inGap (33..36)
  // starts before 35 and reaches it.
  betest::Run(exec, inverted->CreateSetEndAction(35));  // ends before it starts
  // For the empty clip at 30, endsAtEmpty (28..30) stops short of covering 30 and can only be a
  // tail. overEmpty (29..31) covers 30 and can only be a head.
  BE::ITrackItemRef endsAtEmpty = Transition(0, 28, 30), overEmpty = Transition(0, 29, 31), inGap = Transition(0, 33, 36);
  Place({endsAtEmpty, overEmpty, inGap});
  EXPECT_EQ(Head(empty), overEmpty);
  EXPECT_EQ(Tail(empty), endsAtEmpty);
  EXPECT_FALSE(Head(inverted));
  EXPECT_EQ(Tail(inverted), inGap) << "starts before the item's end, ends between its end and start";
}

TEST_F(TrackLookup, ClipsStartingAndEndingAtATime) {
  BE::ITrackItemRef a = Clip(0, 0, 10), b = Clip(0, 10, 20), b2 = Clip(0, 10, 15), tr = Transition(0, 8, 12);
  // b goes in before b2, which settles the tie at 10. The transition shares the track to show that
  // its own start and end are not reported.
  Place({tr, b, a, b2});
  BE::ITrackRef t = Track(0);
  EXPECT_EQ(t->GetClipItemStartingAt(0), a);
  EXPECT_EQ(t->GetClipItemStartingAt(10), b) << "of two clips at one start, the one placed first";
  EXPECT_EQ(t->GetClipItemEndingAt(10), a);
  EXPECT_EQ(t->GetClipItemEndingAt(15), b2);
  EXPECT_FALSE(t->GetClipItemStartingAt(8)) << "transitions are not clips";
  EXPECT_FALSE(t->GetClipItemEndingAt(12));
  // The largest possible time must simply find nothing.
  EXPECT_FALSE(t->GetClipItemEndingAt(INT64_MAX));
  // Moving b to 12 puts it behind b2 in track order and leaves b2 as the only clip starting at 10.
  // Stretching a to 11 leaves no clip ending at 10.
  betest::Run(exec, b->CreateSetStartAction(12));
  betest::Run(exec, a->CreateSetEndAction(11));
  EXPECT_EQ(t->GetClipItemStartingAt(10), b2);
  EXPECT_EQ(t->GetClipItemStartingAt(12), b);
  EXPECT_FALSE(t->GetClipItemEndingAt(10));
  EXPECT_EQ(t->GetClipItemEndingAt(11), a);
}

// Among items added by one action, a video and an audio clip link when they share a master and a
// start. They pair in order, first video with first audio, and a clip without a counterpart stays
// unlinked.
TEST_F(TrackLookup, ItemsAddedTogetherLinkInPairs) {
  BE::IMasterClipRef other = NewFootage(u"/m/b.mov");
  struct Item {
    char kind;  // 'v' or 'a' clip, 't' transition
    int64_t start = 0;
    bool otherMaster = false;
  };
  struct Row {
    const char* name;
    std::vector<Item> items;
    std::vector<int> partner;  // index of the item linked with each, -1 for none
  };
  // In "one audio for two video" the first video takes the audio and the second gets -1. In "pairs
  // by start" the video at 5 skips the audio at 0 and links with item 3, the audio at 5.
  const Row rows[] = {
      {"video and audio", {{'v'}, {'a'}}, {1, 0}},
      {"audio first", {{'a'}, {'v'}}, {1, 0}},
      {"one audio for two video", {{'v'}, {'v'}, {'a'}}, {2, -1, 0}},
      {"interleaved", {{'a'}, {'v'}, {'v'}, {'a'}}, {1, 0, 3, 2}},
      {"all video first", {{'v'}, {'v'}, {'v'}, {'a'}, {'a'}, {'a'}}, {3, 4, 5, 0, 1, 2}},
      {"another master", {{'v'}, {'a', 0, true}}, {-1, -1}},
      {"another start", {{'v'}, {'a', 5}}, {-1, -1}},
      {"pairs by start", {{'v', 5}, {'v', 0}, {'a', 0}, {'a', 5}}, {3, 2, 1, 0}},
      {"transitions never link", {{'v'}, {'t'}}, {-1, -1}},
  };
  // The rows share one sequence, so clips of earlier rows with the same master and start are still
  // on the tracks. The expected partners hold only because pairing looks at the items of a single
  // action.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<BE::ITrackItemRef> items;
    for (const Item& i : r.items)
      items.push_back(i.kind == 't' ? Transition(0, i.start, i.start + 10)
                                    : Clip(0, i.start, i.start + 10, i.kind == 'a', i.otherMaster ? other : footage));
    Place(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::vector<BE::ITrackItemRef> group = seq->GetLinkGroup(items[i]);
      // Group number 0 means unlinked, and the sequence then returns an empty group, not one
      // holding just the item.
      if (r.partner[i] < 0) {
        EXPECT_TRUE(group.empty()) << i;
        EXPECT_EQ(items[i]->GetLinkGroup(), 0u) << i;
        continue;
      }
      const BE::ITrackItemRef& p = items[static_cast<std::size_t>(r.partner[i])];
      EXPECT_EQ(items[i]->GetLinkGroup(), p->GetLinkGroup()) << i;
      const bool video = items[i]->GetMediaType() == BE::kMediaType_Video;
      // The expected order does not depend on which of the two was placed first or which one is
      // asked about.
      EXPECT_EQ(group, (video ? std::vector<BE::ITrackItemRef>{items[i], p} : std::vector<BE::ITrackItemRef>{p, items[i]}))
          << i << ": both members, video first";
    }
  }
}

TEST_F(TrackLookup, RelinkingMovesItemsBetweenGroups) {
  // Each pair shares a start, so placing all four in one action already makes two groups, v1 with
  // a1 and v2 with a2.
  BE::ITrackItemRef v1 = Clip(0, 0, 10), a1 = Clip(0, 0, 10, true), v2 = Clip(1, 10, 20), a2 = Clip(0, 10, 20, true);
  Place({v1, a1, v2, a2});
  ASSERT_TRUE(v1->GetLinkGroup() && v2->GetLinkGroup());
  EXPECT_EQ(seq->GetLinkGroup(a2), (std::vector<BE::ITrackItemRef>{v2, a2}));
  // Linking gives the three items one group, which takes a2 away from v2.
  Link({a2, v1, a1});
  EXPECT_EQ(seq->GetLinkGroup(v1), (std::vector<BE::ITrackItemRef>{v1, a1, a2})) << "video tracks, then audio tracks, each in track order";
  EXPECT_EQ(seq->GetLinkGroup(v2), (std::vector<BE::ITrackItemRef>{v2})) << "the member left behind keeps its group";
  // a1 starts at 15 now, behind a2 at 10 on the same audio track, and the group's order has to
  // follow.
  betest::Run(exec, a1->CreateSetStartAction(15));
  EXPECT_EQ(seq->GetLinkGroup(a2), (std::vector<BE::ITrackItemRef>{v1, a2, a1})) << "a moved member takes its new place";

  BE::ITrackItemRef loose = Clip(0, 0, 10);
  // v2 moves to a new group with an item that is on no track. Asking about that item still finds
  // the group, but returns only the placed member.
  Link({loose, v2});
  EXPECT_EQ(seq->GetLinkGroup(loose), (std::vector<BE::ITrackItemRef>{v2})) << "only the sequence's items are members";
  EXPECT_TRUE(seq->GetLinkGroup(Clip(0, 0, 1)).empty());
  EXPECT_TRUE(seq->GetLinkGroup({}).empty());

  // Items of another sequence linked by this one's action are that sequence's members.
  BE::ISequenceRef other = NewSequence();
  BE::ITrackItemRef ov = Clip(0, 0, 10), oa = Clip(0, 0, 10, true);
  BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
  sel->Add(ov);
  // Uses an executor of its own because exec belongs to seq.
  betest::Run(BE::IActionExecutorRef(other), other->CreateAddTrackItemsAction(sel));
  Place({oa});
  // Both items get one group number although they sit in different sequences. Each sequence
  // searches its own tracks, so asking about ov gives ov in one and oa in the other.
  Link({ov, oa});
  EXPECT_EQ(other->GetLinkGroup(ov), (std::vector<BE::ITrackItemRef>{ov}));
  EXPECT_EQ(seq->GetLinkGroup(ov), (std::vector<BE::ITrackItemRef>{oa}));
}

// Items and tracks can be held after the sequence is gone, and the lookups must then answer from
// what is left or return nothing.
TEST_F(TrackLookup, ItemsOutlivingTheirSequence) {
  BE::ITrackItemRef clip = Clip(0, 0, 10), tail = Transition(0, 8, 12), audio = Clip(2, 0, 10, true);
  Place({clip, tail, audio});
  // This reference keeps the first video track alive below; no such reference is taken for the
  // audio track.
  BE::ITrackRef track = Track(0);
  // Index 2 holds although nothing was placed on audio tracks 0 and 1.
  EXPECT_EQ(audio->GetTrackIndex(), 2);
  ASSERT_EQ(Tail(clip), tail);
  seq = {};
  // exec was built from seq, so it is dropped too before the checks.
  exec = {};
  EXPECT_EQ(Tail(clip), tail) << "the track still holds its items";
  EXPECT_EQ(track->GetClipItemEndingAt(10), clip);
  EXPECT_FALSE(Head(audio)) << "the audio track went with the sequence";
  BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
  sel->Add(clip);
  sel->Add(audio);
  BE::ISequenceRef other = NewSequence();
  // Neither item is in this sequence, and one has lost its track, yet the link must succeed. The
  // group is empty afterwards because the sequence lists only its own items.
  EXPECT_EQ(other->CreateLinkAction(sel)->Do(), BE::kSuccess);
  EXPECT_TRUE(other->GetLinkGroup(clip).empty());
  // With the last reference to the track dropped, the clip lives on by itself and has no
  // neighbours to find.
  track = {};
  EXPECT_FALSE(Tail(clip));
}

namespace {

/// A sequence driven by random edits next to a plain model of what every lookup
/// must answer: each track's items in order (by start, clips before transitions
/// at one start, otherwise in the order they were placed or moved there).
class LookupModel {
public:
  // The same seed repeats the same edits with the same standard library, so a failing step can be
  // replayed.
  explicit LookupModel(uint32_t seed) : mRandom(seed) {}

  // Out of ten, four picks add, two move a start, two move an end and two relink. Moves and
  // relinks do nothing while too few items are placed.
  void Step(TrackLookup& f) {
    switch (Pick(0, 9)) {
      case 0: case 1: case 2: case 3: Add(f); break;
      case 4: case 5: Move(f, true); break;
      case 6: case 7: Move(f, false); break;
      default: Relink(f); break;
    }
  }

  // Works out each answer again by plain scans and compares it with the library's. Times and group
  // numbers are read from the items; only the order on each track comes from the model. A failed
  // ASSERT leaves just this function, so the caller has to check for it.
  void Check(TrackLookup& f) {
    std::vector<BE::ITrackItemRef> all;  // every placed item, video tracks then audio, in track order
    for (bool audio : {false, true}) {
      BE::ITrackGroupRef g = f.seq->GetTrackGroup(audio ? BE::kMediaType_Audio : BE::kMediaType_Video);
      ASSERT_EQ(g->GetTrackCount(), CountTracks(audio));
      for (int32_t ti = 0; ti < static_cast<int32_t>(g->GetTrackCount()); ++ti) {
        const std::vector<BE::ITrackItemRef>& order = mTracks[{audio, ti}];
        BE::ITrackRef track = g->GetTrack(static_cast<std::size_t>(ti));
        std::vector<BE::ITrackItemRef> clips, transitions;
        // Splitting keeps the track order, so the first match in either list is also the first on
        // the track.
        for (const auto& i : order) (i->GetType() == BE::kTrackItemType_Clip ? clips : transitions).push_back(i);
        ASSERT_EQ(track->GetTrackItems(BE::kTrackItemType_Clip), clips);
        ASSERT_EQ(track->GetTrackItems(BE::kTrackItemType_Transition), transitions);
        for (const auto& i : order) {
          ASSERT_EQ(i->GetTrackIndex(), ti);
          all.push_back(i);
          if (i->GetType() != BE::kTrackItemType_Clip) continue;
          BE::ITrackItemRef head, tail;
          const int64_t s = i->GetStart(), e = i->GetEnd();
          for (const auto& t : transitions) {
            // Both refs are filled only while empty, so the first fit wins. For a clip 8..20, a
            // transition 4..24 covers 8 and is the head; it also reaches 20, but overStart keeps
            // it from being the tail.
            const bool overStart = t->GetStart() <= s && s < t->GetEnd();
            if (!head && overStart) head = t;
            if (!tail && t->GetStart() < e && e <= t->GetEnd() && !overStart) tail = t;
          }
          // Second choice, used only when the loop above found no tail. The test for covering the
          // start matters for empty and inverted clips only: in an ordinary clip the end lies
          // after the start, so a transition beginning at the end cannot cover it.
          for (const auto& t : transitions)
            if (!tail && t->GetStart() == e && e < t->GetEnd() && !(t->GetStart() <= s && s < t->GetEnd())) tail = t;
          ASSERT_EQ(TrackLookup::Head(i), head) << Describe(i);
          ASSERT_EQ(TrackLookup::Tail(i), tail) << Describe(i);
        }
        // Asking at each tick also tests the times at which nothing starts or ends, where the
        // answer must be null.
        for (int64_t time = -1; time <= kSpan + 10; ++time) {
          BE::ITrackItemRef starting, ending;
          for (const auto& c : clips) {
            if (!starting && c->GetStart() == time) starting = c;
            if (!ending && c->GetEnd() == time) ending = c;
          }
          ASSERT_EQ(track->GetClipItemStartingAt(time), starting) << time;
          ASSERT_EQ(track->GetClipItemEndingAt(time), ending) << time;
        }
      }
    }
    // Starts at 0, so a sequence with no items, or only negative ends, has duration 0. Transitions
    // count as well as clips.
    int64_t duration = 0;
    for (const auto& i : all) duration = std::max(duration, i->GetEnd());
    ASSERT_EQ(f.seq->GetDuration(), duration);
    for (const auto& i : all) {
      // Scanning all gives the required order, video tracks before audio. Linked items that were
      // never placed are not in all, so they are not expected.
      std::vector<BE::ITrackItemRef> group;
      if (i->GetLinkGroup())
        for (const auto& j : all)
          if (j->GetLinkGroup() == i->GetLinkGroup()) group.push_back(j);
      ASSERT_EQ(f.seq->GetLinkGroup(i), group) << Describe(i);
    }
  }

private:
  static constexpr int64_t kSpan = 40;

  // Both bounds are included, and lo must not exceed hi.
  int64_t Pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(mRandom); }
  static std::string Describe(const BE::ITrackItemRef& i) {
    return "item " + std::to_string(i->GetStart()) + ".." + std::to_string(i->GetEnd()) + " type " + std::to_string(i->GetType());
  }
  // The highest index plus one, because Add records the empty tracks below it as well.
  std::size_t CountTracks(bool audio) const {
    std::size_t n = 0;
    for (const auto& [key, items] : mTracks)
      if (key.first == audio) n = std::max(n, static_cast<std::size_t>(key.second) + 1);
    return n;
  }
  // Items equal in start and type compare as equivalent, which leaves their order to the stable
  // operations that use this.
  static bool Before(const BE::ITrackItemRef& a, const BE::ITrackItemRef& b) {
    return a->GetStart() < b->GetStart() || (a->GetStart() == b->GetStart() && a->GetType() < b->GetType());
  }
  // Needs at least one placed item, since an empty list would ask Pick for 0..-1. The reference
  // points into mPlaced and may dangle once Add appends, so callers copy it.
  BE::ITrackItemRef& Any() { return mPlaced[static_cast<std::size_t>(Pick(0, static_cast<int64_t>(mPlaced.size()) - 1))]; }

  void Add(TrackLookup& f) {
    // A few items at once, often a video and an audio clip of one master at one start.
    std::vector<BE::ITrackItemRef> batch;
    const int64_t n = Pick(1, 4);
    for (int64_t k = 0; k < n; ++k) {
      const bool audio = Pick(0, 2) == 0;
      const int32_t track = static_cast<int32_t>(Pick(0, audio ? 1 : 2));
      // Multiples of 4 from 0 to 40, with one in four shifted by 1, so a pick of 3 gives 12 or 13.
      // The coarse grid makes equal starts frequent, which is where ties and links are decided.
      const int64_t start = Pick(0, kSpan / 4) * 4 + (Pick(0, 3) == 0 ? 1 : 0);
      // From two ticks before the start to twelve after it, so empty and inverted items occur too.
      const int64_t end = start + Pick(-2, 12);
      if (Pick(0, 2) == 0) {
        batch.push_back(f.Transition(track, start, end, audio));
      } else {
        // Two masters, so that some clips sharing a start must still stay unlinked.
        batch.push_back(f.Clip(track, start, end, audio, Pick(0, 1) ? f.footage : mOther));
      }
    }
    f.Place(batch);
    for (const auto& i : batch) {
      const bool audio = i->GetMediaType() == BE::kMediaType_Audio;
      for (int32_t t = 0; t <= i->GetTrackIndex(); ++t) mTracks[{audio, t}];  // tracks are made up to the index
      auto& order = mTracks[{audio, i->GetTrackIndex()}];
      // upper_bound inserts behind items that compare equal, and the batch is taken in placing
      // order, so ties stay in the order they were placed.
      order.insert(std::upper_bound(order.begin(), order.end(), i, Before), i);
      mPlaced.push_back(i);
    }
  }

  void Move(TrackLookup& f, bool start) {
    if (mPlaced.empty()) return;
    BE::ITrackItemRef i = Any();
    const int64_t t = Pick(0, kSpan / 2) * 2;
    betest::Run(f.exec, start ? i->CreateSetStartAction(t) : i->CreateSetEndAction(t));
    // The order depends on start and type only, so a changed end needs no sorting.
    if (start) {
      auto& order = mTracks[{i->GetMediaType() == BE::kMediaType_Audio, i->GetTrackIndex()}];
      // Where a moved item lands among equals depends on where it came from. Moved from 4 to 8, it
      // stands before an item already at 8; moved from 12 to 8, it stands behind it.
      std::stable_sort(order.begin(), order.end(), Before);
    }
  }

  void Relink(TrackLookup& f) {
    if (mPlaced.size() < 3) return;
    std::vector<BE::ITrackItemRef> items{Any(), Any()};
    if (Pick(0, 1)) items.push_back(Any());
    if (Pick(0, 4) == 0) items.push_back(f.Clip(0, 0, 1));  // linked but never placed
    // Any may return one item twice. Sorting by address brings duplicates together for unique, and
    // the resulting order has no effect on the expected groups, which follow the tracks.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.Get() < b.Get(); });
    items.erase(std::unique(items.begin(), items.end()), items.end());
    if (items.size() >= 2) f.Link(items);
  }

  std::mt19937 mRandom;
  BE::IMasterClipRef mOther = NewFootage(u"/m/other.mov");
  // The key is the audio flag and the track index; the value is that track's items in order.
  std::map<std::pair<bool, int32_t>, std::vector<BE::ITrackItemRef>> mTracks;
  // Items are never removed, so any of them can be picked for a later edit.
  std::vector<BE::ITrackItemRef> mPlaced;
};

}  // namespace

TEST_F(TrackLookup, AnswersFollowRandomEdits) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // The model starts empty, so each seed needs a fresh sequence, and exec has to be rebuilt for
    // it.
    seq = NewSequence();
    exec = BE::IActionExecutorRef(seq);
    LookupModel model(seed);
    for (int step = 0; step < 150; ++step) {
      model.Step(*this);
      // Stops at the first step that gives a wrong answer, since later steps would only repeat the
      // mismatch.
      ASSERT_NO_FATAL_FAILURE(model.Check(*this)) << "after step " << step;
    }
  }
}

// The duration is the latest end over video and audio tracks, and it must shrink as well as grow.
TEST_F(TrackLookup, DurationFollowsTheLastEnd) {
  BE::ITrackItemRef a = Clip(0, 0, 10), b = Clip(1, 5, 30, true);
  Place({a});
  EXPECT_EQ(seq->GetDuration(), 10);
  Place({b});
  EXPECT_EQ(seq->GetDuration(), 30);
  betest::Run(exec, b->CreateSetEndAction(8));
  EXPECT_EQ(seq->GetDuration(), 10) << "shortening the last item";
  // a now ends at -5, which leaves b's end at 8 as the latest.
  betest::Run(exec, a->CreateSetEndAction(-5));
  EXPECT_EQ(seq->GetDuration(), 8);
  BE::IMasterClipRef nested = BE::MasterClipFactory::CreateMasterClip(seq);
  // The video side runs to 8 although only the audio clip reaches that far, so its length comes
  // from the sequence and not from its video tracks.
  EXPECT_EQ(nested->GetClip(BE::kMediaType_Video)->GetOutPoint(), 8) << "a clip of the sequence plays all of it";
}

// A sequence may play others through their master clips, but a placement that would make it play
// itself, directly or through others, is refused.
TEST(SequenceNesting, FollowsEdits) {
  BE::ISequenceRef a = NewSequence(), b = NewSequence(), c = NewSequence();
  BE::IMasterClipRef ma = BE::MasterClipFactory::CreateMasterClip(a), mb = BE::MasterClipFactory::CreateMasterClip(b),
                     mc = BE::MasterClipFactory::CreateMasterClip(c);
  // Returns the result instead of asserting success, because some of the placements are meant to
  // be refused.
  auto place = [](const BE::ISequenceRef& into, const BE::IMasterClipRef& what) {
    BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
    sel->Add(BE::ITrackItemRef(BE::TrackItemFactory::CreateClipTrackItem(what->CreateVideoChildClip(0), {}, {}, 0)));
    return BE::IActionExecutorRef(into)->Execute(into->CreateAddTrackItemsAction(sel));
  };
  EXPECT_EQ(place(c, ma), BE::kSuccess);  // c plays a, which is empty
  EXPECT_EQ(place(a, mb), BE::kSuccess);  // now a plays b
  EXPECT_EQ(place(b, mc), BE::kErrorCyclicReference) << "b would play c, which plays a, which plays b";
  EXPECT_EQ(place(b, ma), BE::kErrorCyclicReference);
  EXPECT_EQ(place(a, mc), BE::kErrorCyclicReference);
  // c now reaches b both directly and through a, but nothing leads back to c. This also depends on
  // the refused placements having left nothing behind: a clip of c remaining in b would make this
  // a cycle.
  EXPECT_EQ(place(c, mb), BE::kSuccess) << "playing a sequence twice is no cycle";
}
