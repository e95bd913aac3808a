#pragma once
// The host's vector-shape library as plug-ins reach it directly: the tree of
// vector properties of a shape layer addressed by stream paths, host shapes,
// and keyframe batches that write one vector stream.
#include <cstdint>
#include <vector>

#include "kvgp/KVGP_Types.h"

namespace BEE_VectorStream {
/// The match names of vector properties. Groups hold entries; the streams
/// below a group are made with it.
enum StreamName : int32_t {
  StreamName_ROOT_VECTORS_GROUP = 1,
  StreamName_VECTOR_GROUP = 2,   // entries: shape, stroke and fill groups
  StreamName_SHAPE_GROUP = 3,    // stream: SHAPE
  StreamName_SHAPE = 4,          // the path (a mask outline)
  StreamName_STROKE_GROUP = 5,   // streams: STROKE_COLOR, STROKE_OPACITY, STROKE_WIDTH
  StreamName_STROKE_COLOR = 6,
  StreamName_STROKE_OPACITY = 7,
  StreamName_STROKE_WIDTH = 8,
  StreamName_FILL_GROUP = 9,     // streams: FILL_COLOR, FILL_OPACITY
  StreamName_FILL_COLOR = 10,
  StreamName_FILL_OPACITY = 11,
};
}  // namespace BEE_VectorStream

/// One step of a stream path: the match name and which entry of that name in its parent (from 0).
struct TDB_StreamID {
  int32_t name = 0;
  int32_t index = 0;
  friend bool operator==(const TDB_StreamID& a, const TDB_StreamID& b) {
    return a.name == b.name && a.index == b.index;
  }
};

/// The address of a property inside a layer, from the layer's root vectors group down.
struct TDB_StreamIDPath {
  std::vector<TDB_StreamID> ids;
  bool IsEmpty() const { return ids.empty(); }
  /// This path with one more step.
  TDB_StreamIDPath Plus(int32_t name, int32_t index = 0) const {
    TDB_StreamIDPath p = *this;
    p.ids.push_back({name, index});
    return p;
  }
};

/// Adds a property of that match name at the end of the group at parent
/// (flags are the host's) and answers its path. Only groups take entries,
/// and only the entries their kind holds: other names are refused with
/// KVGP_Err_BAD_PARAMETER; an unknown layer or path with KVGP_Err_BAD_HANDLE.
KVGP_Err BEE_CmdAddVectorProperty(KVGP_LayerH layer, const TDB_StreamIDPath& parent, int32_t name, int32_t flags,
                                  TDB_StreamIDPath* addedP);
/// Moves the entry at path to position index of its parent's entries.
KVGP_Err BEE_CmdReorderIndexedGroupEntry(KVGP_LayerH layer, const TDB_StreamIDPath& path, int32_t index);
/// Sets a base flag of the property at path; flag 1 is its on switch.
KVGP_Err BEE_CmdSetStreamBaseFlag(KVGP_LayerH layer, const TDB_StreamIDPath& path, int32_t flag, bool on);

/// A rectangle of the shape library.
struct OM_Rect {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

/// A host shape: a mask outline that the shape owns.
class OM_Shape {
public:
  /// A new empty closed shape; relative says whether its coordinates are
  /// relative to a rectangle until OM_RelToAbs.
  static OM_Shape* MakeDefault(bool relative);
  ~OM_Shape();
  OM_Shape(const OM_Shape&) = delete;
  OM_Shape& operator=(const OM_Shape&) = delete;
  /// The shape's outline, for the Mask Outline suite.
  KVGP_MaskOutlineH GetOutline() const { return mOutline; }
  bool IsRelative() const { return mRelative; }

private:
  OM_Shape(KVGP_MaskOutlineH outline, bool relative) : mOutline(outline), mRelative(relative) {}
  friend KVGP_Err OM_RelToAbs(OM_Shape* shape, const OM_Rect& rect);
  KVGP_MaskOutlineH mOutline;
  bool mRelative;
};
/// Switches the shape to absolute coordinates within rect (the unit rectangle
/// leaves them as they are). A null shape or an empty rectangle: KVGP_Err_BAD_PARAMETER.
KVGP_Err OM_RelToAbs(OM_Shape* shape, const OM_Rect& rect);

/// The classes of the streams of vector properties.
enum class TDB_StreamClass : int32_t { kFillColor = 1, kStrokeColor, kOpacity, kStrokeWidth, kShape };

/// The working stream of a keyframe batch: the values set on it reach the
/// layer when the batch ends; deleting it first drops them.
class TDB_Stream {
public:
  virtual ~TDB_Stream();
  virtual TDB_StreamClass GetClass() const { return mClass; }
  /// A colour {alpha, red, green, blue} in 0..255 at a host time (composition time).
  virtual KVGP_Err SetColorValue(const KVGP_Time& time, const double argb[4]);
  virtual KVGP_Err SetFloatValue(const KVGP_Time& time, double value);
  virtual KVGP_Err SetShapeValue(const KVGP_Time& time, const OM_Shape& shape);

  TDB_Stream(const TDB_Stream&) = delete;
  TDB_Stream& operator=(const TDB_Stream&) = delete;

private:
  friend KVGP_Err BEE_StartAddKeyframes(KVGP_LayerH, const TDB_StreamIDPath&, bool, struct BEE_AddKeyframesInfo*);
  friend KVGP_Err BEE_EndAddKeyframes(struct BEE_AddKeyframesInfo*);
  friend KVGP_Err TDB_SetConstant(TDB_Stream*, int32_t, int32_t);
  explicit TDB_Stream(TDB_StreamClass streamClass) : mClass(streamClass) {}
  TDB_StreamClass mClass;
};

/// Which stream a batch writes.
struct BEE_StreamSpec {
  int32_t reserved = 0;
};
/// A keyframe batch: the host puts the working stream in.
struct BEE_AddKeyframesInfo {
  BEE_StreamSpec spec;
  TDB_Stream* stream = nullptr;
};

/// Opens a batch on the stream at path; makeConstant asks that the values set
/// replace the stream's keys. An unknown layer or a path that leads to no
/// stream: KVGP_Err_BAD_HANDLE.
KVGP_Err BEE_StartAddKeyframes(KVGP_LayerH layer, const TDB_StreamIDPath& path, bool makeConstant,
                               BEE_AddKeyframesInfo* infoP);
/// Makes the batch's stream take its values as a constant (the arguments are the host's).
KVGP_Err TDB_SetConstant(TDB_Stream* stream, int32_t which, int32_t on);
/// Writes what the batch set into the layer and deletes the working stream.
KVGP_Err BEE_EndAddKeyframes(BEE_AddKeyframesInfo* infoP);
