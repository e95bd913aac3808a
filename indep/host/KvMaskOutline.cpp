/*
 * Edits and reads the vertices of a mask outline through the Mask Outline suite, with host errors
 * thrown by Check. The handle is borrowed, so nothing here disposes it, and the value it came from
 * has to outlive this object. Indices go to the host unchecked.
 */
#include "host/KvMaskOutline.h"

#include "host/SuiteRegistry.h"

void KvMaskOutline::SetOpen(bool open) const {
  Check(SuiteRegistry::Get().MaskOutlineSuite()->SetMaskOutlineOpen(mHandle, open ? 1 : 0));
}

void KvMaskOutline::CreateVertex(int32_t index) const {
  Check(SuiteRegistry::Get().MaskOutlineSuite()->CreateVertex(mHandle, index));
}

int32_t KvMaskOutline::GetNumVertices() const {
  int32_t n = 0;
  Check(SuiteRegistry::Get().MaskOutlineSuite()->GetMaskOutlineNumVertices(mHandle, &n));
  return n;
}

// Answers a copy of the vertex record; changing it has no effect on the outline until it is passed
// to SetVertex.
KVGP_MaskVertex KvMaskOutline::GetVertex(int32_t index) const {
  KVGP_MaskVertex v{};
  Check(SuiteRegistry::Get().MaskOutlineSuite()->GetMaskOutlineVertexInfo(mHandle, index, &v));
  return v;
}

void KvMaskOutline::SetVertex(int32_t index, const KVGP_MaskVertex& vertex) const {
  Check(SuiteRegistry::Get().MaskOutlineSuite()->SetMaskOutlineVertexInfo(mHandle, index, &vertex));
}
