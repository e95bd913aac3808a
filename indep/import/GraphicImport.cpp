// Graphic clips: a track item whose master clip got no host item and whose
// media is one of Tandrel's own graphics becomes a "Graphic" composition
// rebuilt from the clip's components (shape, text and clip layers with their
// transforms, adjustment layers for the other components), or a solid
// placeholder.
//
// The graphic composition runs in the clip's source time: its layers span it
// whole, their keys sit at the components' own times, and the graphic layer
// in the sequence's composition takes the clip's timing like any nested
// composition, so that what the clip shows is where the clip is.
#include <algorithm>
#include <vector>

#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvMemHandle.h"
#include "host/SuiteRegistry.h"
#include "import/FootageRules.h"
#include "import/GraphicImporter.h"
#include "import/ClipTiming.h"
#include "import/HostTime.h"
#include "import/ImportTexts.h"
#include "import/KeyframeTransfer.h"
#include "import/OpacityRules.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/U_Strings.h"
#include "ML/Markers.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// The graphic kind of a synthetic media's path: GRFV read as a big-endian word.
constexpr uint32_t kGraphicKind = 0x47524656;

// The parameter index of each property of a graphic component; -1 where it has none.
struct GraphicLayout {
  std::vector<int32_t> importerIndices;
  int32_t position, opacity, anchor, scale, scaleWidth, uniform, rotation;
  bool masks;
  int32_t anchorSizeOption;
};
const GraphicLayout kShapeLayout{{0, 1}, 3, 8, 9, 4, 5, 6, 7, true, 0};
const GraphicLayout kTextLayout{{0}, 2, 7, 8, 3, 4, 5, 6, true, 0};
const GraphicLayout kClipLayout{{}, 0, 5, 6, 1, 2, 3, 4, false, 1};

BE::IParameterRef ParamOf(const BE::IComponentRef& component, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= component->GetParamCount()) return {};
  return component->GetParam(index);
}

KVGP_Rect SequenceRect(const BE::ISequenceRef& sequence) {
  const BE::FrameRect r = SequenceFrameRect(sequence);
  return KVGP_Rect{r.left, r.top, r.right, r.bottom};
}

// A layer of the graphic composition spans it whole, in its own time.
void SpanComposition(const KvLayer& layer, const KvComp& graphic) {
  const qelmediatypes::FrameRate d = graphic.GetFrameDuration();
  const KVGP_Time duration = ToHostTime(d, graphic.GetDuration().GetTicks());
  layer.SetInPointAndDuration(KVGP_TimeMode_LAYER, KVGP_Time{0, duration.scale}, duration);
  layer.SetOffset(KVGP_Time{0, duration.scale});
}

void DeleteSolidLayer(const SuiteRegistry& registry, const KvLayer& layer) {
  const KvItem source = layer.GetSourceItemDirect();
  Check(registry.LayerSuite()->DeleteLayer(layer.GetHandle()));
  if (!source.IsNull()) Check(registry.ItemSuite()->DeleteItem(source.GetHandle()));
}

std::u16string LayerName(const SuiteRegistry& registry, KVGP_PluginID plugin, const KvLayer& layer) {
  KVGP_MemHandle name = nullptr;
  Check(registry.LayerSuite()->GetLayerName(plugin, layer.GetHandle(), &name, nullptr));
  return KvMemHandle(name).ToUTF16();
}

}  // namespace

KVGP_LayerH ProjectImportSession::ImportGraphicClip(KVGP_CompH comp, const BE::ISequenceRef& sequence,
                                                    const BE::ITrackRef& track, const BE::ITrackItemRef& item,
                                                    bool& isGraphic) {
  isGraphic = false;
  if (item->GetType() == 0) return nullptr;
  BE::ITrackItemRef linked;
  if (item->GetMediaType() == BE::kMediaType_Audio && FindLinkedItem(sequence, item, linked)) return nullptr;
  const BE::IClipTrackItemRef clipItem(item);
  if (!clipItem) throw VRT::NullInterfaceException();
  const BE::IChildClipRef child = clipItem->GetChildClip();
  if (!child) throw VRT::NullInterfaceException();
  const BE::IClipRef clip = child->GetClip();
  const BE::IMasterClipRef masterClip = child->GetMasterClip();
  if (!clip || !masterClip) throw VRT::NullInterfaceException();
  if (BE::MasterClipUtils::GetContentType(masterClip) != BE::kContentType_Media) return nullptr;
  const BE::IMediaRef media = BE::MasterClipUtils::GetMedia(masterClip, 0);
  if (!media || !(IsSyntheticMedia(media) || IsTitleMedia(media))) return nullptr;

  const KvComp composition(comp);
  KvLayer layer;
  if (ParseSyntheticPath(media->GetPath()) == kGraphicKind && IsSyntheticMedia(media)) {
    BE::ITrackGroupRef video = sequence->GetTrackGroup(BE::kMediaType_Video);
    BE::IFrameGeometryRef geometry(video);
    if (!video || !geometry) throw VRT::NullInterfaceException();
    // The composition holds the clip's whole source range, and at least the sequence's length.
    const int64_t out = ScaleTicks(clip->GetOutPoint(0), UsableSpeed(clip->GetSpeed()));
    const int64_t duration = std::max<int64_t>({0, sequence->GetDuration(), out});
    const KvComp graphic = KvComp::Create(KvItem(mTargetFolder), U_ZStringToUTF16String(ImportTexts::kGraphicName),
                                          SequenceFrameRect(sequence), geometry->GetPixelAspectRatio(),
                                          qelmediatypes::TickTime(duration), composition.GetFrameDuration());
    layer = composition.AddLayer(graphic.GetItem(), composition.GetFrameDuration());
    ImportGraphicComponents(graphic, layer, clip, sequence, track, item);
    isGraphic = true;
  } else {
    ColorBytes color = composition.GetBackgroundColor();
    const TVM::BinaryData data = media->GetImporterData();
    if (data.GetSize() == 8) {
      const auto* b = static_cast<const uint8_t*>(data.GetData());
      const bool tagged = b[4] == 1 && b[5] == 0 && b[6] == 0 && b[7] == 0;
      color = tagged ? ColorBytes{b[0], b[1], b[2]} : ColorBytes{};
    }
    layer = composition.CreateSolid(masterClip->GetName(), SequenceRect(sequence), color,
                                    SequenceVideoFrameRate(sequence), qelmediatypes::TickTime(0));
    const KvItem source = layer.GetSourceItem();
    if (!source.IsNull()) SetFootageInterpretation(source.GetHandle(), media);
  }
  if (!layer.IsNull()) ImportClipTiming(layer.GetHandle(), sequence, track, item);
  return layer.GetHandle();
}

void ProjectImportSession::ImportGraphicComponents(const KvComp& graphic, const KvLayer& graphicLayer,
                                                   const BE::IClipRef&, const BE::ISequenceRef& sequence,
                                                   const BE::ITrackRef&, const BE::ITrackItemRef& item) {
  const VRT::InterfaceRef<BE::IComponentOwner> owner{BE::IClipTrackItemRef(item)};
  if (!owner) throw VRT::NullInterfaceException();
  const BE::IComponentChainRef chain = owner->GetComponentChain();
  if (!chain) throw VRT::NullInterfaceException();
  const std::vector<BE::IComponentRef> components = chain->GetComponents();
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  KvLayer textLayer;
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    const BE::IComponentRef& component = *it;
    if (!component) throw VRT::NullInterfaceException();
    const qelcore::ImmutableString match = component->GetMatchName();
    const GraphicLayout* layout = nullptr;
    KVGP_LayerH made = nullptr;
    TVM::Point anchorOffset{0.0, 0.0};
    if (match == ML::kMatchnameShape) {
      layout = &kShapeLayout;
      ShapeImporter importer;
      made = RunGraphicImporter(graphic, sequence, item, component, layout->importerIndices, importer);
    } else if (match == ML::kMatchnameText) {
      layout = &kTextLayout;
      TextImporter importer;
      made = RunGraphicImporter(graphic, sequence, item, component, layout->importerIndices, importer);
      anchorOffset = TVM::Point{importer.GetAnchorOffsetX(), importer.GetAnchorOffsetY()};
      if (made) textLayer = KvLayer(made, d);
    } else if (match == BE::kVideoClipComponentMatchName) {
      layout = &kClipLayout;
      made = ImportGraphicVideoClip(graphic, sequence, item, component);
    } else {
      ImportAdjustmentComponent(graphic, sequence, component);
      continue;
    }
    if (!made) continue;
    // The layer's transform and masks, in the composition's own time (no track item).
    const KvLayer layer(made, d);
    const BE::ITrackItemRef own;
    if (layout->masks) ImportMasks(made, nullptr, sequence, own, component, true);
    if (const BE::IParameterRef p = ParamOf(component, layout->position))
      ImportMotionParams(made, KVGP_LayerStream_POSITION, sequence, own, p, false);
    if (const BE::IParameterRef p = ParamOf(component, layout->opacity))
      ImportMotionParams(made, KVGP_LayerStream_OPACITY, sequence, own, p, false);
    if (const BE::IParameterRef p = ParamOf(component, layout->anchor)) {
      const TransferInputs in{layer, sequence, own, GetSuiteRegistry().BasicSuite()};
      TransferParamKeyframes<TVM::Point>(
          in, p, [&] { return layer.GetStream(KVGP_LayerStream_ANCHORPOINT); }, {ParamConverter::kPoint},
          layout->anchorSizeOption, anchorOffset);
    }
    const BE::IParameterRef scale = ParamOf(component, layout->scale);
    const BE::IParameterRef scaleWidth = ParamOf(component, layout->scaleWidth);
    const BE::IParameterRef uniform = ParamOf(component, layout->uniform);
    if (scale && scaleWidth && uniform) ImportMotionKeyframes(made, sequence, own, scale, scaleWidth, uniform);
    if (const BE::IParameterRef p = ParamOf(component, layout->rotation))
      ImportMotionParams(made, KVGP_LayerStream_ROTATION, sequence, own, p, false);
    if (component->IsDisabled()) layer.SetFlag(KVGP_LayerFlag_VIDEO_ACTIVE, false);
  }
  if (!textLayer.IsNull()) {
    // The composition, and the graphic layer that shows it, take the text layer's name.
    const std::u16string name = LayerName(GetSuiteRegistry(), GetPluginID(), textLayer);
    graphic.GetItem().SetName(name);
    Check(GetSuiteRegistry().LayerSuite()->SetLayerName(graphicLayer.GetHandle(), name.c_str()));
  }
}

void ProjectImportSession::ImportAdjustmentComponent(const KvComp& graphic, const BE::ISequenceRef& sequence,
                                                     const BE::IComponentRef& component) {
  // Motion and opacity act on the graphic layer itself, in the sequence's
  // time: they are imported once the layer is placed, as a footage clip's are.
  const VRT::InterfaceRef<BE::IVideoComponent> video{component};
  const VRT::InterfaceRef<BE::IAudioComponent> audio{component};
  if (IsOpacityComponent(component) || IsMotionComponent(component)) return;
  if (!video && !audio) return;
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const KvLayer adjust = graphic.CreateSolid(U_MBToUTF16String("Adjust"), SequenceRect(sequence),
                                             graphic.GetBackgroundColor(), d, qelmediatypes::TickTime(0));
  int32_t key = 0;
  try {
    adjust.SetFlag(KVGP_LayerFlag_ADJUSTMENT_LAYER, true);
    SpanComposition(adjust, graphic);
    // The effect's keys sit in the composition's own time: no track item.
    key = ImportClipComponent(adjust.GetHandle(), sequence, BE::ITrackItemRef(), component);
  } catch (...) {
    // The layer that carries nothing goes; the failure is what the caller sees.
    try {
      DeleteSolidLayer(GetSuiteRegistry(), adjust);
    } catch (...) {
    }
    throw;
  }
  if (key == 0) {
    DeleteSolidLayer(GetSuiteRegistry(), adjust);
    return;
  }
  char name[256] = {};
  Check(GetSuiteRegistry().EffectSuite()->GetEffectName(key, name, sizeof(name)));
  Check(GetSuiteRegistry().LayerSuite()->SetLayerName(adjust.GetHandle(), U_MBToUTF16String(name).c_str()));
}

KVGP_LayerH ProjectImportSession::ImportGraphicVideoClip(const KvComp& graphic, const BE::ISequenceRef& sequence,
                                                         const BE::ITrackItemRef& item,
                                                         const BE::IComponentRef& component) {
  const VRT::InterfaceRef<BE::IVideoClipComponent> clipComponent{component};
  if (!clipComponent) throw VRT::NullInterfaceException();
  const BE::IChildClipRef child = clipComponent->GetChildClip();
  if (!child) throw VRT::NullInterfaceException();
  const BE::IMasterClipRef masterClip = child->GetMasterClip();
  if (!masterClip) return nullptr;
  KVGP_ItemH hostItem = FindClipItem(masterClip);
  if (!hostItem && mPasteMode) {
    EnsureClipItem(masterClip);
    hostItem = FindClipItem(masterClip);
  }
  if (!hostItem) return nullptr;
  const KVGP_LayerH made = AddLayerForTrackItem(graphic.GetHandle(), hostItem, sequence, masterClip, item);
  if (!made) return nullptr;
  // The child clip's range from the composition's start: its in point shows at time 0.
  const BE::IClipRef clip = child->GetClip();
  if (!clip) throw VRT::NullInterfaceException();
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const int64_t in = clip->GetInPoint(0);
  const int64_t out = std::max(in, clip->GetOutPoint(0));
  const KvLayer layer(made, d);
  layer.SetInPointAndDuration(KVGP_TimeMode_LAYER, ToHostTime(d, in), ToHostTime(d, out - in));
  layer.SetOffset(ToHostTime(d, -in));
  return made;
}

KVGP_LayerH ProjectImportSession::RunGraphicImporter(const KvComp& graphic, const BE::ISequenceRef& sequence,
                                                     const BE::ITrackItemRef&, const BE::IComponentRef& component,
                                                     const std::vector<int32_t>& indices, GraphicImporter& importer) {
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  // A component without a parameter its importer reads is refused before its layer is made.
  for (const int32_t index : indices)
    if (!ParamOf(component, index)) throw kErrorEffectParameter;
  KVGP_LayerH layer = nullptr;
  for (const int32_t index : indices) {
    const BE::IParameterRef param = ParamOf(component, index);
    TVM::KeyframeRange<TVM::BinaryData> range;
    if (!BE::GetKeyframeRange(param, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, range)) continue;
    const bool keyed = param->IsTimeVarying() && !range.keyframes.empty();
    if (!layer) {
      // The layer is made from the first value that makes one: the value
      // without keys, then each key in turn (a type-on title starts empty).
      importer.CreateLayer(layer, *this, graphic.GetHandle(), sequence, index, range.valueWithoutKeyframes);
      for (std::size_t k = 0; keyed && !layer && k < range.keyframes.size(); ++k)
        importer.CreateLayer(layer, *this, graphic.GetHandle(), sequence, index, range.keyframes[k].value);
      if (!layer) continue;
      // Placed before any value is keyed, so that keys land at their composition times.
      SpanComposition(KvLayer(layer, d), graphic);
    }
    if (keyed) {
      for (const TVM::Keyframe<TVM::BinaryData>& k : range.keyframes)
        importer.ApplyValue(*this, graphic.GetHandle(), layer, sequence, index, TickTimeToHostTime(d, k.time), k.value,
                            true);
    } else {
      importer.ApplyValue(*this, graphic.GetHandle(), layer, sequence, index, KVGP_Time{0, 1},
                          range.valueWithoutKeyframes, false);
    }
  }
  return layer;
}

}  // namespace Tandrel
