// Per-item lookups over long tracks, asked the way the importer asks them: for
// every clip of a track its head and tail transitions and its link group, and for
// every transition the clip ending where it starts. The fitted complexity shows
// whether the total is linear in the items of the track (1k to 64k clips).
#include <benchmark/benchmark.h>

#include <vector>

#include "BE/BE.h"

namespace {

constexpr int64_t kClipTicks = qelmediatypes::kTicksPerSecond;

BE::IMasterClipRef Footage() {
  BE::MediaFactory::MediaDescription d;
  d.path = u"/media/long.mov";
  d.name = u"long.mov";
  d.hasVideo = true;
  d.video.frameRect = {0, 0, 1920, 1080};
  d.video.frameDuration = qelmediatypes::kFrameRate_Video30.GetTicksPerFrame();
  d.video.duration = 100000 * kClipTicks;
  d.audio.push_back({BE::kAudioSampleDuration48k, d.video.duration, 1, 0});
  return BE::MasterClipFactory::CreateMasterClip({BE::MediaFactory::CreateMedia(d)});
}

BE::ISequenceRef NewSequence() {
  return BE::SequenceFactory::CreateSequence(u"Long", qelmediatypes::kFrameRate_Video30, {0, 0, 1920, 1080}, {1, 1}, 0,
                                             BE::kAudioSampleDuration48k, TVM::AudioChannelType::kStereo);
}

/// The n video clips, then the n audio clips, then a dissolve over each of the n - 1 cuts of
/// the video track. Clip i spans [i, i + 1) seconds; its video and audio share master and start.
std::vector<BE::ITrackItemRef> MakeItems(const BE::IMasterClipRef& footage, const BE::IActionExecutorRef& exec, int n) {
  std::vector<BE::ITrackItemRef> items;
  for (bool audio : {false, true}) {
    for (int i = 0; i < n; ++i) {
      BE::IChildClipRef child = audio ? footage->CreateAudioChildClip(0, BE::kAudioSampleDuration48k) : footage->CreateVideoChildClip(0);
      BE::ITrackItemRef item(BE::TrackItemFactory::CreateClipTrackItem(child, {}, {}, 0));
      exec->Execute(item->CreateSetStartAction(i * kClipTicks));
      exec->Execute(item->CreateSetEndAction((i + 1) * kClipTicks));
      items.push_back(item);
    }
  }
  for (int i = 1; i < n; ++i)
    items.push_back(BE::TrackItemFactory::CreateTransitionTrackItem(qelcore::ImmutableString::Static("NVLR Cross Dissolve"), u"Cross Dissolve",
                                                                    BE::kMediaType_Video, i * kClipTicks - kClipTicks / 4,
                                                                    i * kClipTicks + kClipTicks / 4, 0));
  return items;
}

void Place(const BE::ISequenceRef& seq, const std::vector<BE::ITrackItemRef>& items) {
  BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
  for (const auto& i : items) sel->Add(i);
  BE::IActionExecutorRef(seq)->Execute(seq->CreateAddTrackItemsAction(sel));
}

void BM_TrackItemLookups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BE::ISequenceRef seq = NewSequence();
  BE::IActionExecutorRef exec(seq);
  Place(seq, MakeItems(Footage(), exec, n));
  BE::ITrackRef video = seq->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0);
  BE::ITrackRef audio = seq->GetTrackGroup(BE::kMediaType_Audio)->GetTrack(0);
  const std::vector<BE::ITrackItemRef> clips = video->GetTrackItems(BE::kTrackItemType_Clip);
  const std::vector<BE::ITrackItemRef> sounds = audio->GetTrackItems(BE::kTrackItemType_Clip);
  const std::vector<BE::ITrackItemRef> transitions = video->GetTrackItems(BE::kTrackItemType_Transition);
  int64_t found = 0;
  for (auto _ : state) {
    // An edit first, so every round also pays for what the first lookups after a change cost.
    exec->Execute(clips.back()->CreateSetEndAction(clips.back()->GetEnd()));
    for (const auto& c : clips) {
      BE::IClipTrackItemRef clip(c);
      found += static_cast<bool>(clip->GetHeadTransition()) + static_cast<bool>(clip->GetTailTransition());
      found += static_cast<int64_t>(seq->GetLinkGroup(c).size());
    }
    for (const auto& s : sounds) found += static_cast<int64_t>(seq->GetLinkGroup(s).size());
    for (const auto& t : transitions) found += static_cast<bool>(video->GetClipItemEndingAt(t->GetStart() + kClipTicks / 4));
  }
  benchmark::DoNotOptimize(found);
  if (found != static_cast<int64_t>(state.iterations()) * (2 * (n - 1) + 4 * n + (n - 1))) state.SkipWithError("unexpected answers");
  state.SetComplexityN(n);
  state.counters["items"] = static_cast<double>(3 * n - 1);
}

void BM_AddLinkedItems(benchmark::State& state) {
  // All video clips before all audio clips in one selection: each pair is found and linked.
  const int n = static_cast<int>(state.range(0));
  BE::IMasterClipRef footage = Footage();
  for (auto _ : state) {
    state.PauseTiming();
    BE::ISequenceRef seq = NewSequence();
    std::vector<BE::ITrackItemRef> items = MakeItems(footage, BE::IActionExecutorRef(seq), n);
    state.ResumeTiming();
    Place(seq, items);
    if (!items.front()->GetLinkGroup() || items.front()->GetLinkGroup() != items[static_cast<std::size_t>(n)]->GetLinkGroup())
      state.SkipWithError("not linked");
    state.PauseTiming();
    seq = {};
    items.clear();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_TrackItemLookups)->RangeMultiplier(2)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_AddLinkedItems)->RangeMultiplier(2)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
