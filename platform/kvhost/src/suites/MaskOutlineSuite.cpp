// "KVGP Mask Outline Suite" 3: the outline held by a mask stream value: open
// or closed, and its vertices with their tangents.
#include <cmath>

#include "model/SuiteSupport.h"

namespace {
using namespace kvhost::model;

// Reads and edits the outline behind an outline handle, as an open or closed flag and an ordered
// list of vertices. Edits go straight to the data the handle leads to, and inserting or deleting a
// vertex renumbers those after it. A new vertex starts as a copy of a neighbour and is then given
// its own position with SetMaskOutlineVertexInfo, so building an outline alternates the two calls.
// CreateVertex stops adding at 1,048,576 vertices.
constexpr std::size_t kMaxVertices = 1 << 20;

// Leaves var pointing at the live outline, or returns from the calling function with a bad handle
// error. Since it declares a variable, it can appear only once per name in a scope.
#define OUTLINE_OR_REFUSE(proc, h, var)                   \
  OutlineData* var = LiveHandles().FindOutline(h);        \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)

KVGP_Err IsMaskOutlineOpen(KVGP_MaskOutlineH outline, KVGP_Boolean* openP) {
  KVHOST_ENTER("MaskOutline.IsMaskOutlineOpen");
  if (!openP) KVHOST_REFUSE("MaskOutline.IsMaskOutlineOpen", KVGP_Err_BAD_PARAMETER);
  OUTLINE_OR_REFUSE("MaskOutline.IsMaskOutlineOpen", outline, o);
  *openP = o->open ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err SetMaskOutlineOpen(KVGP_MaskOutlineH outline, KVGP_Boolean open) {
  KVHOST_ENTER("MaskOutline.SetMaskOutlineOpen");
  OUTLINE_OR_REFUSE("MaskOutline.SetMaskOutlineOpen", outline, o);
  o->open = open != 0;
  return KVGP_Err_NONE;
}

KVGP_Err GetMaskOutlineNumVertices(KVGP_MaskOutlineH outline, int32_t* numP) {
  KVHOST_ENTER("MaskOutline.GetMaskOutlineNumVertices");
  if (!numP) KVHOST_REFUSE("MaskOutline.GetMaskOutlineNumVertices", KVGP_Err_BAD_PARAMETER);
  OUTLINE_OR_REFUSE("MaskOutline.GetMaskOutlineNumVertices", outline, o);
  *numP = static_cast<int32_t>(o->vertices.size());
  return KVGP_Err_NONE;
}

// Copies the vertex out, so changing the result has no effect until it is passed to
// SetMaskOutlineVertexInfo.
KVGP_Err GetMaskOutlineVertexInfo(KVGP_MaskOutlineH outline, int32_t index, KVGP_MaskVertex* vertexP) {
  KVHOST_ENTER("MaskOutline.GetMaskOutlineVertexInfo");
  if (!vertexP) KVHOST_REFUSE("MaskOutline.GetMaskOutlineVertexInfo", KVGP_Err_BAD_PARAMETER);
  OUTLINE_OR_REFUSE("MaskOutline.GetMaskOutlineVertexInfo", outline, o);
  if (index < 0 || static_cast<std::size_t>(index) >= o->vertices.size())
    KVHOST_REFUSE("MaskOutline.GetMaskOutlineVertexInfo", KVGP_Err_BAD_PARAMETER);
  *vertexP = o->vertices[static_cast<std::size_t>(index)];
  return KVGP_Err_NONE;
}

KVGP_Err SetMaskOutlineVertexInfo(KVGP_MaskOutlineH outline, int32_t index, const KVGP_MaskVertex* vertexP) {
  KVHOST_ENTER("MaskOutline.SetMaskOutlineVertexInfo");
  if (!vertexP) KVHOST_REFUSE("MaskOutline.SetMaskOutlineVertexInfo", KVGP_Err_BAD_PARAMETER);
  OUTLINE_OR_REFUSE("MaskOutline.SetMaskOutlineVertexInfo", outline, o);
  if (index < 0 || static_cast<std::size_t>(index) >= o->vertices.size())
    KVHOST_REFUSE("MaskOutline.SetMaskOutlineVertexInfo", KVGP_Err_BAD_PARAMETER);
  const KVGP_MaskVertex& v = *vertexP;
  // A NaN or infinity in the position or either tangent refuses the whole vertex. The check runs
  // before the write, so the old vertex stays intact.
  for (double x : {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y})
    if (!std::isfinite(x)) KVHOST_REFUSE("MaskOutline.SetMaskOutlineVertexInfo", KVGP_Err_BAD_PARAMETER);
  o->vertices[static_cast<std::size_t>(index)] = v;
  return KVGP_Err_NONE;
}

KVGP_Err CreateVertex(KVGP_MaskOutlineH outline, int32_t insertPosition) {
  KVHOST_ENTER("MaskOutline.CreateVertex");
  OUTLINE_OR_REFUSE("MaskOutline.CreateVertex", outline, o);
  // A position equal to the count appends, so an outline of three vertices accepts 0 to 3. A full
  // outline gives the same error as a position out of range.
  if (insertPosition < 0 || static_cast<std::size_t>(insertPosition) > o->vertices.size() ||
      o->vertices.size() >= kMaxVertices)
    KVHOST_REFUSE("MaskOutline.CreateVertex", KVGP_Err_BAD_PARAMETER);
  // A copy of its neighbour (the one before, or after at the start).
  KVGP_MaskVertex v{};
  // With vertices A, B, C, position 2 copies B, while positions 0 and 1 both copy A. In an empty
  // outline the new vertex stays all zeros. v is a separate copy, so it remains valid while the
  // insertion moves the stored vertices.
  if (!o->vertices.empty())
    v = o->vertices[insertPosition > 0 ? static_cast<std::size_t>(insertPosition - 1) : 0];
  o->vertices.insert(o->vertices.begin() + insertPosition, v);
  return KVGP_Err_NONE;
}

KVGP_Err DeleteVertex(KVGP_MaskOutlineH outline, int32_t index) {
  KVHOST_ENTER("MaskOutline.DeleteVertex");
  OUTLINE_OR_REFUSE("MaskOutline.DeleteVertex", outline, o);
  if (index < 0 || static_cast<std::size_t>(index) >= o->vertices.size())
    KVHOST_REFUSE("MaskOutline.DeleteVertex", KVGP_Err_BAD_PARAMETER);
  // Vertices after the index move down by one. No minimum is kept, so the last vertex can be
  // deleted too, leaving an empty outline that CreateVertex can fill again.
  o->vertices.erase(o->vertices.begin() + index);
  return KVGP_Err_NONE;
}

const KVGP_MaskOutlineSuite3 kSuite = {IsMaskOutlineOpen,        SetMaskOutlineOpen,       GetMaskOutlineNumVertices,
                                       GetMaskOutlineVertexInfo, SetMaskOutlineVertexInfo, CreateVertex,
                                       DeleteVertex};
// Hands the table to the host at static initialization; its entries must stay in the field order
// of KVGP_MaskOutlineSuite3.
const kvhost::SuiteRegistration kRegistration(kKVGPMaskOutlineSuite, kKVGPMaskOutlineSuiteVersion3, &kSuite);
}  // namespace
