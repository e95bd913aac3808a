// A clip's components onto its layer: every component through the effect
// dispatcher, the opacity component into the opacity stream with cross
// dissolves at the clip's ends as opacity keys, the blend mode as the layer's
// transfer mode; and a solid in place of every other kind of transition.
#include <algorithm>
#include <set>

#include "host/Constants.h"
#include "host/KvComp.h"
#include "host/KvLayer.h"
#include "import/ClipTiming.h"
#include "import/FrameKeyMap.h"
#include "import/HostTime.h"
#include "import/KeyframeTransfer.h"
#include "import/OpacityRules.h"
#include "import/ProjectImportSession.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

using qelmediatypes::TickTime;

const char16_t kCrossDissolve[] = u"NVLR Cross Dissolve";

bool IsCrossDissolve(const BE::ITrackItemRef& transition) {
  const VRT::InterfaceRef<BE::ITransitionTrackItem> t{transition};
  return t && qelcore::utility::UTF8ToUTF16(t->GetMatchName().ToUTF8()) == kCrossDissolve;
}

// A converted transition: its times on the sequence, the clip's source times
// at those two instants, and its fractions. Everything here is in sequence
// order, on a reversed clip too: the library reports the fractions at the
// transition's start and end on the sequence, and sourceStart is the source
// time shown at the transition's start (on a reversed clip the later one).
struct Transition {
  bool converted = false;
  TickTime start, end;              // sequence
  TickTime sourceStart, sourceEnd;  // source, at start and at end
  double startFraction = 0.0, endFraction = 1.0;
  // The transition's span of source time, whichever way the clip plays.
  TickTime SourceLow() const { return std::min(sourceStart, sourceEnd); }
  TickTime SourceHigh() const { return std::max(sourceStart, sourceEnd); }
};

Transition ReadTransition(const BE::ITrackItemRef& transition) {
  Transition t;
  t.converted = true;
  t.start = TickTime(transition->GetStart());
  t.end = TickTime(transition->GetEnd());
  const VRT::InterfaceRef<BE::ITransitionParams> params{transition};
  t.startFraction = params->GetStartFraction();
  t.endFraction = params->GetEndFraction();
  return t;
}

KVGP_StreamVal OpacityValue(double v) {
  KVGP_StreamVal raw{};
  raw.one_d = v;
  return raw;
}

bool IsVideoComponentNamed(const BE::IComponentRef& component, const std::u16string& matchName) {
  const VRT::InterfaceRef<BE::IVideoComponent> video{component};
  return video && qelcore::utility::UTF8ToUTF16(video->GetMatchName().ToUTF8()) == matchName;
}

}  // namespace

bool IsOpacityComponent(const BE::IComponentRef& component) {
  return IsVideoComponentNamed(component, Constants::kTandrelMatchName_Opacity);
}

bool IsMotionComponent(const BE::IComponentRef& component) {
  return IsVideoComponentNamed(component, Constants::kTandrelMatchName_Motion);
}

TickTime SequenceTimeToSourceTime(const BE::ITrackItemRef& item, const BE::IClipRef& clip, TickTime t) {
  if (!clip) throw VRT::NullInterfaceException();
  const double speed = UsableSpeed(clip->GetSpeed());
  const TickTime in(clip->GetInPoint(0));
  // The inverse of the keyframe mapping, in the clip's own direction: a
  // reversed clip plays its source backwards from the item's end.
  const TickTime fromStart =
      clip->IsReversed() ? TickTime(item->GetEnd()) - t + in : t - TickTime(item->GetStart()) + in;
  return TickTime(ScaleTicks(fromStart.GetTicks(), speed));
}

double OpacityInsideTransition(double v, double t, double lo, double hi, double fromFraction, double toFraction) {
  const double at = hi > lo ? std::clamp((t - lo) / (hi - lo), 0.0, 1.0) : 0.0;
  return v * (fromFraction + (toFraction - fromFraction) * at);
}

void ProjectImportSession::ImportClipComponents(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                const BE::ITrackItemRef& item, bool graphicLayer) {
  const VRT::InterfaceRef<BE::IComponentOwner> owner{item};
  const BE::IComponentChainRef chain = owner->GetComponentChain();
  if (!chain) return;
  const std::vector<BE::IComponentRef> components = chain->GetComponents();
  if (std::none_of(components.rbegin(), components.rend(), IsOpacityComponent))
    ImportOpacityAndTransitions(layer, sequence, item, {});
  for (auto it = components.rbegin(); it != components.rend(); ++it)
    if (!graphicLayer || IsOpacityComponent(*it) || IsMotionComponent(*it)) ImportClipComponent(layer, sequence, item, *it);
}

int32_t ProjectImportSession::ImportOpacity(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                            const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  const VRT::InterfaceRef<BE::IVideoComponent> video{component};
  std::vector<BE::IParameterRef> params;
  if (!video->IsDisabled()) params = video->GetParams();
  ImportOpacityAndTransitions(layer, sequence, item, params);
  ImportMasks(layer, nullptr, sequence, item, component, false);
  return 0;
}

int32_t ProjectImportSession::ImportOpacityAndTransitions(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                          const BE::ITrackItemRef& item,
                                                          const std::vector<BE::IParameterRef>& opacity) {
  const BE::IClipTrackItemRef clipItem(item);
  const BE::IClipRef clip = clipItem->GetChildClip()->GetClip();
  if (!clip) throw VRT::NullInterfaceException();
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const KvLayer hostLayer(layer, d);

  Transition head, tail;
  if (const BE::ITrackItemRef t = clipItem->GetTailTransition(); t && IsCrossDissolve(t)) tail = ReadTransition(t);
  if (const BE::ITrackItemRef h = clipItem->GetHeadTransition(); h && IsCrossDissolve(h)) {
    // A dissolve over the cut from the clip before belongs to that clip: the
    // library answers it as that clip's tail (also when it starts exactly at
    // the cut), whose layer runs on under it and fades out. Any other head
    // dissolve is this clip's own.
    const BE::ITrackGroupRef group = sequence->GetTrackGroup(item->GetMediaType());
    const int32_t index = item->GetTrackIndex();
    const BE::ITrackRef track =
        group && index >= 0 && static_cast<std::size_t>(index) < group->GetTrackCount() ? group->GetTrack(index)
                                                                                         : BE::ITrackRef();
    if (track) {
      const BE::IClipTrackItemRef before{track->GetClipItemEndingAt(item->GetStart())};
      const bool beforeOwns = before && VRT::ObjectIdentity(before->GetTailTransition()) == VRT::ObjectIdentity(h);
      if (!beforeOwns) head = ReadTransition(h);
    }
  }

  const BE::IParameterRef entry0 = opacity.empty() ? BE::IParameterRef() : opacity[0];
  if (!opacity.empty() && !entry0) throw VRT::NullInterfaceException();
  if (!head.converted && !tail.converted) {
    if (entry0) ImportMotionParams(layer, KVGP_LayerStream_OPACITY, sequence, item, entry0, false);
  } else {
    for (Transition* t : {&head, &tail}) {
      if (!t->converted) continue;
      t->sourceStart = SequenceTimeToSourceTime(item, clip, t->start);
      t->sourceEnd = SequenceTimeToSourceTime(item, clip, t->end);
    }
    // The clip's opacity record at a source time, linear (100 without an opacity component).
    auto opacityAt = [&](TickTime source) {
      FloatKeyframe k;
      k.value = 100.0f;
      if (entry0 && !BE::GetKeyframeRecordAt(entry0, source, k)) k.value = 100.0f;
      k.interpolation = TVM::kInterpolation_Linear;
      return k;
    };
    FrameKeyMap map;
    std::set<int32_t> transitionFrames;  // the frames that hold a transition's own key
    auto transitionKey = [&](TickTime at, TickTime source, double factor) {
      const FloatKeyframe k = opacityAt(source);
      const double value = (static_cast<double>(k.value) / 100.0) * (factor * 100.0);
      map[FrameOf(at, d)] = FrameKeyRecord{OpacityValue(value), TVM::ToAnyKeyframe(k)};
      transitionFrames.insert(FrameOf(at, d));
      return value;
    };
    if (head.converted) {
      transitionKey(head.start, head.sourceStart, head.startFraction);
      const double atEnd = transitionKey(head.end, head.sourceEnd, head.endFraction);
      // One frame after the fade the clip is back at its own opacity.
      const TickTime after = head.end + d.GetFrameDuration();
      const FloatKeyframe own = opacityAt(SequenceTimeToSourceTime(item, clip, after));
      if (static_cast<double>(own.value) != atEnd) {
        map[FrameOf(after, d)] = FrameKeyRecord{OpacityValue(own.value), TVM::ToAnyKeyframe(own)};
        transitionFrames.insert(FrameOf(after, d));
      }
    }
    if (tail.converted) {
      transitionKey(tail.start, tail.sourceStart, tail.endFraction);
      transitionKey(tail.end, tail.sourceEnd, tail.startFraction);
    }
    TVM::KeyframeRange<float> range;
    if (entry0 && BE::GetKeyframeRange(entry0, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, range) &&
        entry0->IsTimeVarying()) {
      for (const FloatKeyframe& k : range.keyframes) {
        auto inside = [&](const Transition& x) {
          return x.converted && x.SourceLow() < k.time && k.time < x.SourceHigh();
        };
        auto onBound = [&](const Transition& x) {
          return x.converted && (k.time == x.sourceStart || k.time == x.sourceEnd);
        };
        const TickTime at = SourceTimeToCompTime(k.time, item);
        // Inside a dissolve the key takes the fade's share at its place on the sequence.
        auto faded = [&](const Transition& x, double fromFraction, double toFraction) {
          return OpacityInsideTransition(k.value, static_cast<double>(at.GetTicks()),
                                         static_cast<double>(x.start.GetTicks()),
                                         static_cast<double>(x.end.GetTicks()), fromFraction, toFraction);
        };
        double value = k.value;
        if (inside(head))
          value = faded(head, head.startFraction, head.endFraction);
        else if (inside(tail))
          value = faded(tail, tail.endFraction, tail.startFraction);
        else if (onBound(head) || onBound(tail))
          continue;  // the transition's own key stands there
        // A transition's key keeps its frame: a source key in the same frame
        // does not replace it. Of two source keys in one frame the later
        // replaces the earlier, as it does on a clip without a dissolve.
        const int32_t frame = FrameOf(at, d);
        if (!transitionFrames.count(frame))
          map.insert_or_assign(frame, FrameKeyRecord{OpacityValue(value), TVM::ToAnyKeyframe(k)});
      }
    }
    ApplyFrameKeyMap(map, sequence, hostLayer.GetParentComp(), hostLayer.GetStream(KVGP_LayerStream_OPACITY));
  }

  if (opacity.size() >= 2) {
    TVM::KeyframeRange<int32_t> blend;
    if (!opacity[1]) throw VRT::NullInterfaceException();
    if (BE::GetKeyframeRange(opacity[1], qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, blend)) {
      KVGP_TransferMode mode{};
      mode.mode = BlendModeToTransferMode(static_cast<uint32_t>(blend.valueWithoutKeyframes));
      hostLayer.SetTransferMode(mode);
    }
  }
  return 0;
}

void ProjectImportSession::ImportTransitionItem(const BE::ITrackItemRef& item, const BE::ISequenceRef& sequence,
                                                KVGP_CompH compHandle) {
  const VRT::InterfaceRef<BE::ITransitionTrackItem> transition{item};
  if (qelcore::utility::UTF8ToUTF16(transition->GetMatchName().ToUTF8()) == kCrossDissolve) return;
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const KvComp comp(compHandle);
  const BE::FrameRect r = SequenceFrameRect(sequence);
  const KVGP_Rect rect{r.left, r.top, r.right, r.bottom};
  const KvLayer solid = comp.CreateSolid(transition->GetDisplayName(), rect, comp.GetBackgroundColor(), d, TickTime(0));
  if (solid.IsNull()) return;
  if (item->GetMediaType() == BE::kMediaType_Video)
    solid.SetFlag(KVGP_LayerFlag_AUDIO_ACTIVE, false);
  else
    solid.SetFlag(KVGP_LayerFlag_VIDEO_ACTIVE, false);
  solid.SetInPointAndDuration(KVGP_TimeMode_LAYER, ToHostTime(d, item->GetStart()),
                              ToHostTime(d, item->GetEnd() - item->GetStart()));
}

}  // namespace Tandrel
