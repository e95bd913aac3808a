#pragma once
// The builders of the layers of a graphic clip: one importer per shape or
// text component, which makes the component's host layer and writes each
// value of its parameters into it, constant or keyed; and the direct writers
// of the vector streams of shape layers.
#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "BE/BE.h"
#include "TVM/BinaryData.h"
#include "graphics/ShapePath.h"
#include "host/HostErrorCode.h"
#include "host/KvLayer.h"
#include "host/KvMaskOutline.h"
#include "host/KvStream.h"
#include "kvgp/KVGP.h"
#include "kvinternal/BEE_Vectors.h"

namespace Tandrel {

class ProjectImportSession;

/// The importer of one graphic component.
class GraphicImporter {
public:
  virtual ~GraphicImporter() = default;
  /// Makes the component's layer in comp (layer stays null when the value makes none).
  virtual void CreateLayer(KVGP_LayerH& layer, ProjectImportSession& session, KVGP_CompH comp,
                           const BE::ISequenceRef& sequence, int32_t index, const TVM::BinaryData& value) = 0;
  /// Writes one value of parameter index at a composition time; not keyed: as the stream's constant.
  virtual void ApplyValue(ProjectImportSession& session, KVGP_CompH comp, KVGP_LayerH layer,
                          const BE::ISequenceRef& sequence, int32_t index, const KVGP_Time& time,
                          const TVM::BinaryData& value, bool keyed) = 0;
};

/// A shape component's layer: one vector group with a path, a stroke and a fill.
class ShapeImporter : public GraphicImporter {
public:
  ShapeImporter();
  ~ShapeImporter() override;
  void CreateLayer(KVGP_LayerH& layer, ProjectImportSession& session, KVGP_CompH comp, const BE::ISequenceRef& sequence,
                   int32_t index, const TVM::BinaryData& value) override;
  void ApplyValue(ProjectImportSession& session, KVGP_CompH comp, KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                  int32_t index, const KVGP_Time& time, const TVM::BinaryData& value, bool keyed) override;

private:
  std::unique_ptr<OM_Shape> mShape;
  boost::shared_ptr<KLX::ShapePath> mPath;
  TDB_StreamIDPath mGroup, mPathStream, mStrokeGroup, mStrokeColor, mFillGroup, mFillColor;
};

/// A text component's layer: point or box text rebuilt run by run.
class TextImporter : public GraphicImporter {
public:
  void CreateLayer(KVGP_LayerH& layer, ProjectImportSession& session, KVGP_CompH comp, const BE::ISequenceRef& sequence,
                   int32_t index, const TVM::BinaryData& value) override;
  void ApplyValue(ProjectImportSession& session, KVGP_CompH comp, KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                  int32_t index, const KVGP_Time& time, const TVM::BinaryData& value, bool keyed) override;
  /// What a box text layer's anchor point is moved by: minus half the box.
  double GetAnchorOffsetX() const { return mAnchorX; }
  double GetAnchorOffsetY() const { return mAnchorY; }

private:
  double mAnchorX = 0.0;
  double mAnchorY = 0.0;
};

/// The text of a text blob: a little-endian u64 byte count n, then n bytes of
/// UTF-16LE text. An empty value, or a count that claims more than the blob
/// holds, reads only the bytes there (an odd last byte is dropped).
std::u16string GetComponentText(const TVM::BinaryData& value);

/// Vertices of a path (kind 1 bezier, with absolute tangent points; any other
/// kind a corner) into the host shape, made absolute first: corners without
/// tangents, bezier vertices with tangents relative to the vertex; closed.
template <class Vertex>
void WriteShapeVertices(const std::vector<Vertex>& vertices, OM_Shape& shape) {
  Check(OM_RelToAbs(&shape, OM_Rect{0.0, 0.0, 1.0, 1.0}));
  const KvMaskOutline outline(shape.GetOutline());
  int32_t i = 0;
  for (const Vertex& v : vertices) {
    outline.CreateVertex(i);
    KVGP_MaskVertex h{v.x, v.y, 0.0, 0.0, 0.0, 0.0};
    if (v.kind == 1) {
      h.tan_in_x = double(v.inX) - v.x;
      h.tan_in_y = double(v.inY) - v.y;
      h.tan_out_x = double(v.outX) - v.x;
      h.tan_out_y = double(v.outY) - v.y;
    }
    outline.SetVertex(i++, h);
  }
  outline.SetOpen(false);
}

/// The path's vertices into the host shape (made absolute first): corner
/// vertices without tangents, bezier ones with tangents relative to the vertex,
/// closed. A refused outline call is thrown.
void ConvertShapePath(const KLX::ShapePath& path, OM_Shape& shape);

/// One mask-path value into the host shape, scaled to the layer's source item
/// (the sequence's frame without one), as a value of the outline stream.
KvStreamValue ConvertMaskShape(const KvLayer& layer, const BE::ISequenceRef& sequence, const TVM::BinaryData& value,
                               OM_Shape& shape, const KvStream& stream);

// The direct writers of vector streams: each opens a keyframe batch on the
// stream at path, checks that it is of the class it writes (else reports
// "invalid stream type." and throws kErrorWrongStreamClass), makes it constant
// when asked, sets the value at the composition time and ends the batch. A
// refused call is thrown; a batch that fails before its end writes nothing.
void SetFillColorStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                        const double* argb);
void SetStrokeColorStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                          const double* argb);
void SetOpacityStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                      const float* opacity);
void SetStrokeWidthStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                          const double* width);
void SetShapeStream(KVGP_LayerH layer, const TDB_StreamIDPath& path, const KVGP_Time& time, uint8_t makeConstant,
                    const OM_Shape* shape);

}  // namespace Tandrel
