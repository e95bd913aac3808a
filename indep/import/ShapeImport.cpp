// Shape layers of graphic clips: a host shape layer with one vector group
// holding a path, a stroke and a fill, written from the component's shape
// path and shape style, constant or keyed.
#include <cstring>

#include "graphics/ShapeStyle.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvMaskOutline.h"
#include "import/GraphicImporter.h"
#include "import/KeyframeTransfer.h"
#include "import/ProjectImportSession.h"

namespace Tandrel {
namespace {

using namespace BEE_VectorStream;

TDB_StreamIDPath RootVectorsGroupPath() { return TDB_StreamIDPath{{{StreamName_ROOT_VECTORS_GROUP, 0}}}; }

// Returns the path the host reports for the new property, which callers extend or use as the next
// parent; a failing command throws through Check.
TDB_StreamIDPath AddProperty(KVGP_LayerH layer, const TDB_StreamIDPath& parent, int32_t name, int32_t flags) {
  TDB_StreamIDPath added;
  Check(BEE_CmdAddVectorProperty(layer, parent, name, flags, &added));
  return added;
}

// A colour {alpha, red, green, blue} in 0..1 as the host's 0..255 channels,
// written as the stream's constant; the group is on when the colour is not transparent.
void SetStreamColor(KVGP_LayerH layer, const TDB_StreamIDPath& group, const TDB_StreamIDPath& colorPath,
                    const float argb[4], bool stroke) {
  // The first channel is a fixed 255: alpha does not travel with the colour, it only decides the
  // group's flag below, and SetStrokeStyle turns it into opacity. A red of 0.2 becomes 51.
  const double value[4] = {255.0, static_cast<double>(argb[1] * 255.0f), static_cast<double>(argb[2] * 255.0f),
                           static_cast<double>(argb[3] * 255.0f)};
  // The colour is written at time 0/1 with the constant flag set, whatever time or keying the
  // caller works with.
  const KVGP_Time zero{0, 1};
  if (stroke)
    SetStrokeColorStream(layer, colorPath, zero, 1, value);
  else
    SetFillColorStream(layer, colorPath, zero, 1, value);
  Check(BEE_CmdSetStreamBaseFlag(layer, group, 1, argb[0] != 0.0f));
}

void SetStrokeStyle(KVGP_LayerH layer, const TDB_StreamIDPath& group, const TDB_StreamIDPath& colorPath,
                    const KVGP_Time& time, bool keyed, const float argb[4], double width) {
  SetStreamColor(layer, group, colorPath, argb, true);
  // The colour has its own path and is already written; opacity and width are addressed through
  // the group, so they need one.
  if (group.IsEmpty()) return;
  const uint8_t makeConstant = keyed ? 0 : 1;
  if (argb[0] > 0.0f) {
    // Opacity is in percent: an alpha of 0.5 gives 50.
    const float opacity = argb[0] * 100.0f;
    SetOpacityStream(layer, group.Plus(StreamName_STROKE_OPACITY), time, makeConstant, &opacity);
  }
  // A width of zero or less is not written, so the stream keeps the width it has.
  if (width > 0.0) SetStrokeWidthStream(layer, group.Plus(StreamName_STROKE_WIDTH), time, makeConstant, &width);
}

// Alpha is always 1 here, so visibility has to come from the style's own flags; a channel of 51
// becomes 0.2.
void ColorFractions(const KLX::Color& c, float out[4]) {
  out[0] = 1.0f;
  out[1] = c.red / 255.0f;
  out[2] = c.green / 255.0f;
  out[3] = c.blue / 255.0f;
}

}  // namespace

// The blob is an eight-byte little-endian byte count followed by UTF-16 little-endian text. A blob
// too short for the count, or without data, reads as empty text.
std::u16string GetComponentText(const TVM::BinaryData& value) {
  const std::size_t size = value.GetSize();
  if (size < 8 || !value.GetData()) return {};
  const auto* bytes = static_cast<const uint8_t*>(value.GetData());
  uint64_t count = 0;
  for (int i = 7; i >= 0; --i) count = (count << 8) | bytes[i];
  // The count is capped by the bytes really present, then halved to code units: a count of 100 in
  // a 14-byte blob gives min(100, 6) / 2 = 3. An odd last byte is dropped.
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, size - 8)) / 2;
  std::u16string text(n, u'\0');
  for (std::size_t i = 0; i < n; ++i)
    text[i] = static_cast<char16_t>(bytes[8 + 2 * i] | (bytes[8 + 2 * i + 1] << 8));
  return text;
}

void ConvertShapePath(const KLX::ShapePath& path, OM_Shape& shape) { WriteShapeVertices(path.Vertices(), shape); }

ShapeImporter::ShapeImporter() = default;
ShapeImporter::~ShapeImporter() = default;

// Builds the layer's skeleton and keeps the stream paths in members, so it has to run before
// ApplyValue, which writes through them.
void ShapeImporter::CreateLayer(KVGP_LayerH& layer, ProjectImportSession&, KVGP_CompH comp,
                                const BE::ISequenceRef& sequence, int32_t, const TVM::BinaryData&) {
  const KvLayer made = KvComp(comp).CreateShapeLayer(SequenceVideoFrameRate(sequence));
  // The handle is handed out before the properties are added, so the caller's variable already
  // holds the layer if one of the additions throws.
  layer = made.GetHandle();
  TDB_StreamIDPath group = AddProperty(layer, RootVectorsGroupPath(), StreamName_VECTOR_GROUP, 2);
  // The last step of the path is rewritten as the group's name with index 0. This form is the
  // parent for the additions below and the one kept in mGroup.
  group.ids.back() = TDB_StreamID{StreamName_VECTOR_GROUP, 0};
  mGroup = group;
  mPathStream = AddProperty(layer, group, StreamName_SHAPE_GROUP, 0).Plus(StreamName_SHAPE);
  mStrokeGroup = AddProperty(layer, group, StreamName_STROKE_GROUP, 0);
  mStrokeColor = mStrokeGroup.Plus(StreamName_STROKE_COLOR);
  mFillGroup = AddProperty(layer, group, StreamName_FILL_GROUP, 0);
  mFillColor = mFillGroup.Plus(StreamName_FILL_COLOR);
}

// Index 0 carries the path and index 1 the style; any other index writes no stream. For a keyed
// parameter, time and keyed make the value a key instead of a constant, except for the colours.
void ShapeImporter::ApplyValue(ProjectImportSession&, KVGP_CompH, KVGP_LayerH layer, const BE::ISequenceRef&,
                               int32_t index, const KVGP_Time& time, const TVM::BinaryData& value, bool keyed) {
  Check(BEE_CmdReorderIndexedGroupEntry(layer, mGroup, 0));
  const uint8_t makeConstant = keyed ? 0 : 1;
  if (index == 0) {
    // A damaged path blob reads as an empty path.
    mPath = KLX::ShapePath::FromBlob(value.GetData(), value.GetSize());
    // Each value starts from a fresh outline, so no vertices of an earlier key carry over.
    mShape.reset(OM_Shape::MakeDefault(false));
    ConvertShapePath(*mPath, *mShape);
    SetShapeStream(layer, mPathStream, time, makeConstant, mShape.get());
  } else if (index == 1) {
    // The style is read as a blob: an empty, damaged or malformed one gives
    // the style reader's fallback, and the import goes on.
    const boost::shared_ptr<KLX::ShapeStyle> style = KLX::ShapeStyle::FromBlob(value.GetData(), value.GetSize());
    KLX::Color c;
    float argb[4];
    style->GetStrokeColor(c);
    ColorFractions(c, argb);
    SetStrokeStyle(layer, mStrokeGroup, mStrokeColor, time, keyed, argb, style->GetStrokeWidth());
    // This has to follow SetStrokeStyle, which switches the group on because the alpha is 1; in
    // the other order a hidden stroke would show.
    Check(BEE_CmdSetStreamBaseFlag(layer, mStrokeGroup, 1, style->GetStrokeVisible()));
    style->GetFillColor(c);
    ColorFractions(c, argb);
    SetStreamColor(layer, mFillGroup, mFillColor, argb, false);
    if (!mFillGroup.IsEmpty()) {
      // The style's colours carry no alpha, so the fill is written fully opaque.
      const float opacity = 100.0f;
      SetOpacityStream(layer, mFillGroup.Plus(StreamName_FILL_OPACITY), time, makeConstant, &opacity);
    }
    // As with the stroke, the style's visibility is set last to override the flag SetStreamColor
    // wrote.
    Check(BEE_CmdSetStreamBaseFlag(layer, mFillGroup, 1, style->GetFillVisible()));
  }
}

}  // namespace Tandrel
