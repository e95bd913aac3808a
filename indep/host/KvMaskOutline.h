#pragma once
// A mask outline, borrowed from the stream value it was read from.
#include "kvgp/KVGP.h"

class KvMaskOutline {
public:
  KvMaskOutline() = default;
  explicit KvMaskOutline(KVGP_MaskOutlineH h) : mHandle(h) {}

  KVGP_MaskOutlineH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }

  void SetOpen(bool open) const;
  /// Inserts a vertex at index.
  void CreateVertex(int32_t index) const;
  int32_t GetNumVertices() const;
  KVGP_MaskVertex GetVertex(int32_t index) const;
  void SetVertex(int32_t index, const KVGP_MaskVertex& vertex) const;

private:
  KVGP_MaskOutlineH mHandle = nullptr;
};
