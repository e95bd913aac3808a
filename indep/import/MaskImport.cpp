// Crop and masks: the four crop edges as a rectangular layer mask keyed
// wherever an edge is keyed, and the mask components of a Tandrel component
// as host layer masks (referred to by the host effect they limit).
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "TVM/Interpolation.h"
#include "graphics/MaskPath.h"
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvEffect.h"
#include "host/KvKeyframe.h"
#include "host/KvMask.h"
#include "host/KvMaskOutline.h"
#include "host/SuiteRegistry.h"
#include "import/GraphicImporter.h"
#include "import/ImportTexts.h"
#include "import/KeyframeTransfer.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/U_Strings.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// The parameters a mask component and a crop component have at least.
constexpr std::size_t kMaskParams = 10;
constexpr std::size_t kCropParams = 5;

// The size masks and crops are measured against: the layer's source item, or
// the sequence's frame when the layer has none.
std::pair<int32_t, int32_t> ReferenceSize(const KvLayer& layer, const BE::ISequenceRef& sequence) {
  int32_t w = 0, h = 0;
  const KvItem source = layer.GetSourceItem();
  if (!source.IsNull()) source.GetDimensions(w, h);
  if (source.IsNull() || w <= 0 || h <= 0) {
    const BE::FrameRect r = SequenceFrameRect(sequence);
    w = r.right - r.left;
    h = r.bottom - r.top;
  }
  return {w, h};
}

KvStreamValue OutlineValue(const KvStream& stream, KVGP_MaskOutlineH outline) {
  KvStreamValue v;
  KVGP_StreamVal raw{};
  raw.mask = outline;
  v.SetRaw(raw);
  v.SetStream(stream.GetHandle());
  return v;
}

// The four vertices of the crop rectangle on the outline, which is closed.
void SetCropMaskShape(const KvMaskOutline& outline, int32_t w, int32_t h, double l, double t, double r, double b) {
  const double x[4] = {w * l / 100.0, w - r / 100.0 * w, w - r / 100.0 * w, w * l / 100.0};
  const double y[4] = {h * t / 100.0, h * t / 100.0, h - b / 100.0 * h, h - b / 100.0 * h};
  for (int32_t i = 0; i < 4; ++i) {
    while (outline.GetNumVertices() <= i) outline.CreateVertex(outline.GetNumVertices());
    KVGP_MaskVertex v = outline.GetVertex(i);
    v.x = x[i];
    v.y = y[i];
    outline.SetVertex(i, v);
  }
  outline.SetOpen(false);
}

double FloatValue(const TVM::AnyValue& v) {
  if (const float* f = std::get_if<float>(&v)) return *f;
  if (const double* d = std::get_if<double>(&v)) return *d;
  return 0.0;
}

bool AnyOn(const BE::IParameterRef& p) {
  bool on = false;
  BE::GetStartValue(p, on);
  if (on) return true;
  for (const TVM::AnyKeyframe& k : p->GetKeyframes())
    if (const bool* b = std::get_if<bool>(&k.value); b && *b) return true;
  return false;
}

}  // namespace

KvStreamValue ConvertMaskShape(const KvLayer& layer, const BE::ISequenceRef& sequence, const TVM::BinaryData& value,
                               OM_Shape& shape, const KvStream& stream) {
  const auto [w, h] = ReferenceSize(layer, sequence);
  MaskPath path;
  // A blob that is no mask path reads as an empty path.
  if (!MaskPath::FromBlob(value.GetData(), value.GetSize(), path)) path = MaskPath();
  std::vector<MaskVertex> scaled;
  path.ScaleToFrame(static_cast<uint64_t>(std::max(0, w)), static_cast<uint64_t>(std::max(0, h)), scaled);
  WriteShapeVertices(scaled, shape);
  return OutlineValue(stream, shape.GetOutline());
}

int32_t ProjectImportSession::ImportCrop(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                         const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  if (!component) throw VRT::NullInterfaceException();
  if (component->GetParamCount() < kCropParams) throw kErrorEffectParameter;
  std::vector<BE::IParameterRef> edges;
  for (int64_t i = 0; i < 5; ++i) {
    edges.push_back(component->GetParam(i));
    if (!edges.back()) throw VRT::NullInterfaceException();
  }
  if (!AnyOn(edges[4])) ImportCropAsMask(layer, sequence, item, edges, component->IsDisabled());
  ImportMasks(layer, nullptr, sequence, item, component, false);
  return 0;
}

void ProjectImportSession::ImportCropAsMask(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                            const BE::ITrackItemRef& item, const std::vector<BE::IParameterRef>& edges,
                                            bool disabled) {
  // The times at which any edge is keyed; every key of the outline holds all four edges there.
  std::set<int64_t> times;
  std::vector<std::vector<TVM::AnyKeyframe>> keys(4);
  double constant[4];
  bool allZero = true;
  for (std::size_t e = 0; e < 4; ++e) {
    constant[e] = FloatValue(edges[e]->GetStartValue());
    allZero = allZero && constant[e] == 0.0;
    if (!edges[e]->IsTimeVarying()) continue;
    keys[e] = edges[e]->GetKeyframes();
    for (const TVM::AnyKeyframe& k : keys[e]) times.insert(k.time.GetTicks());
  }
  if (times.empty() && allZero) return;
  const KvLayer host(layer, SequenceVideoFrameRate(sequence));
  const auto [w, h] = ReferenceSize(host, sequence);
  const KvMask mask = KvMask::Create(host);
  const KvStream stream = mask.GetStream(KVGP_MaskStream_OUTLINE);
  if (disabled) mask.SetModeNone();
  auto edgeAt = [&](std::size_t e, int64_t t) {
    return keys[e].empty() ? constant[e] : FloatValue(TVM::KeyframeRecordAt(keys[e], qelmediatypes::TickTime(t), false).value);
  };
  if (times.empty()) {
    const KvStreamValue v = stream.GetValue(KVGP_TimeMode_COMP, KVGP_Time{0, 1}, 0);
    SetCropMaskShape(v.GetMaskOutline(), w, h, constant[0], constant[1], constant[2], constant[3]);
    stream.SetValue(v);
    return;
  }
  // One key per time, in composition time; it takes the interpolation and
  // ease of an edge keyed exactly there (left first), as the edges' keys share it.
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const KvComp comp = host.GetParentComp();
  for (const int64_t t : times) {
    const KVGP_Time ht = TickTimeToHostTime(d, SourceTimeToCompTime(qelmediatypes::TickTime(t), item));
    const KvKeyframe key = stream.InsertKeyframe(KVGP_TimeMode_COMP, ht);
    const KvStreamValue v = key.GetValue();
    SetCropMaskShape(v.GetMaskOutline(), w, h, edgeAt(0, t), edgeAt(1, t), edgeAt(2, t), edgeAt(3, t));
    key.SetValue(v);
    TVM::AnyKeyframe record;
    for (std::size_t e = 0; e < 4; ++e)
      if (!keys[e].empty() && edges[e]->GetKeyframeAt(t, record)) break;
    ConvertKeyframe(sequence, comp, stream, key, record);
  }
}

void ProjectImportSession::ImportMasks(KVGP_LayerH layer, const KvEffect* effect, const BE::ISequenceRef& sequence,
                                       const BE::ITrackItemRef& item, const BE::IComponentRef& component,
                                       bool maskLayer) {
  const VRT::InterfaceRef<BE::IVideoComponent> video{component};
  if (!video) return;
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const KvLayer given(layer, d);
  KvLayer target = given;
  bool maskLayerMade = false;
  for (std::size_t i = 0; i < video->GetMaskCount(); ++i) {
    const BE::IMaskRef m = video->GetMask(i);
    if (!m) break;
    if (qelcore::utility::UTF8ToUTF16(m->GetMatchName().ToUTF8()) != Constants::kTandrelMatchName_KVMask) continue;
    // A mask component too short for what is read is refused before anything is made.
    if (m->GetParamCount() < kMaskParams) throw kErrorEffectParameter;
    std::vector<BE::IParameterRef> params;
    for (std::size_t k = 0; k < kMaskParams; ++k) {
      params.push_back(m->GetParam(k));
      if (!params.back()) throw VRT::NullInterfaceException();
    }
    if (maskLayer && !maskLayerMade) {
      const KvComp comp = given.GetParentComp();
      const KvLayer solid =
          comp.CreateSolid(U_ZStringToUTF16String(ImportTexts::kMaskLayerName), [&] {
            const BE::FrameRect r = SequenceFrameRect(sequence);
            return KVGP_Rect{r.left, r.top, r.right, r.bottom};
          }(), comp.GetBackgroundColor(), d, qelmediatypes::TickTime(0));
      solid.SetFlag(KVGP_LayerFlag_ADJUSTMENT_LAYER, true);
      KVGP_Time in{0, 1}, duration{0, 1};
      given.GetInPoint(KVGP_TimeMode_LAYER, BE::kMediaType_Video, in);
      given.GetDuration(KVGP_TimeMode_LAYER, BE::kMediaType_Video, duration);
      solid.SetInPointAndDuration(KVGP_TimeMode_LAYER, in, duration);
      // Directly above the given layer: its index read now that the solid is on top.
      const int32_t above = given.GetIndex() - 1;
      KvCollection only = KvCollection::New();
      KVGP_CollectionItem entry{};
      entry.type = KVGP_CollectionItemType_LAYER;
      entry.u.layer = solid.GetHandle();
      only.PushBack(entry);
      const KvCollection saved = comp.NewSelectionCollection();
      comp.SetSelection(only);
      comp.ReorderSelection(above);
      comp.SetSelection(saved);
      KVGP_TransferMode mode = given.GetTransferMode();
      mode.mode = 2;
      mode.flags = 0;
      mode.track_matte = 1;
      given.SetTransferMode(mode);
      target = solid;
      maskLayerMade = true;
    }
    const KvMask mask = KvMask::Create(target);
    // A mask that limits an effect does not cut the layer.
    if (effect) mask.SetModeNone();
    const BE::IParameterRef& path = params[5];
    // A keyed path is read also when its value without keys is empty.
    TVM::KeyframeRange<TVM::BinaryData> range;
    const bool read = BE::GetKeyframeRange(path, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, range);
    if (read && (path->HoldsData() || (path->IsTimeVarying() && !range.keyframes.empty()))) {
      {
        const KvStream stream = mask.GetStream(KVGP_MaskStream_OUTLINE);
        if (!path->IsTimeVarying() || range.keyframes.empty()) {
          std::unique_ptr<OM_Shape> shape(OM_Shape::MakeDefault(false));
          stream.SetValue(ConvertMaskShape(target, sequence, range.valueWithoutKeyframes, *shape, stream));
        } else {
          const KvComp comp = target.GetParentComp();
          for (const TVM::Keyframe<TVM::BinaryData>& k : range.keyframes) {
            std::unique_ptr<OM_Shape> shape(OM_Shape::MakeDefault(false));
            const KvStreamValue v = ConvertMaskShape(target, sequence, k.value, *shape, stream);
            const KVGP_Time h = TickTimeToHostTime(d, SourceTimeToCompTime(k.time, item));
            const KvKeyframe key = stream.InsertKeyframe(KVGP_TimeMode_COMP, h);
            key.SetValue(v);
            ConvertKeyframe(sequence, comp, stream, key, TVM::ToAnyKeyframe(k));
          }
        }
      }
    }
    // Feather on both dimensions; opacity and expansion as they are. A value
    // kept as a 32-bit float is taken as well as one kept as a 64-bit one.
    const TransferInputs in{target, sequence, item, GetSuiteRegistry().BasicSuite()};
    struct MaskProperty {
      std::size_t param;
      int32_t stream;
      ParamConverter converter;
    };
    for (const MaskProperty& p : {MaskProperty{6, KVGP_MaskStream_FEATHER, ParamConverter::kFloatPair},
                                  MaskProperty{7, KVGP_MaskStream_OPACITY, ParamConverter::kDouble},
                                  MaskProperty{8, KVGP_MaskStream_EXPANSION, ParamConverter::kDouble}}) {
      const StreamOpener open = [&] { return mask.GetStream(p.stream); };
      if (!TransferParamKeyframes<double>(in, params[p.param], open, {p.converter}, 0))
        TransferParamKeyframes<float>(in, params[p.param], open, {p.converter}, 0);
    }
    bool inverted = false;
    BE::GetStartValue(params[9], inverted);
    mask.SetInverted(inverted);
    if (effect) effect->AddMask(mask.GetID());
  }
}

}  // namespace Tandrel
