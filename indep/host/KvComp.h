#pragma once
// A host composition (owned by the host).
#include <string>

#include "BE/Types.h"
#include "host/KvCollection.h"
#include "host/KvItem.h"
#include "host/KvLayer.h"
#include "host/KvStream.h"
#include "host/ValueConversions.h"

class KvComp {
public:
  KvComp() = default;
  explicit KvComp(KVGP_CompH h) : mHandle(h) {}

  KVGP_CompH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }

  /// A new composition in parent: the frame rectangle's size, the pixel aspect
  /// ratio, the duration and frame duration in ticks. A duration of 0 makes a
  /// three-hour composition.
  static KvComp Create(const KvItem& parent, const std::u16string& name, const BE::FrameRect& frame,
                       const qelmediatypes::PixelAspectRatio& pixelAspectRatio, TickTime duration,
                       FrameRate frameDuration);

  /// A new solid layer (and its solid item) of the rectangle's size and colour.
  KvLayer CreateSolid(const std::u16string& name, const KVGP_Rect& rect, ColorBytes color, FrameRate frameDuration,
                      TickTime duration) const;
  /// A new point text layer, selected, with frame duration d.
  KvLayer CreateTextLayer(FrameRate d) const;
  /// A new box text layer of the box size, selected.
  KvLayer CreateBoxTextLayer(FrameRate d, double boxWidth, double boxHeight) const;
  /// A new empty shape layer.
  KvLayer CreateShapeLayer(FrameRate d) const;
  /// A new layer of item at the top.
  KvLayer AddLayer(const KvItem& item, FrameRate d) const;
  bool CanAddLayer(const KvItem& item) const;
  /// Layer index (0 the top), with the composition's frame duration.
  KvLayer GetLayer(int32_t index) const;
  int32_t GetNumLayers() const;
  KvItem GetItem() const;
  /// Width and height; 0, 0 for a null composition.
  void GetDimensions(int32_t& width, int32_t& height) const;
  /// The duration in ticks at the composition's frame duration.
  TickTime GetDuration() const;
  TickTime GetDisplayStartTime(FrameRate d) const;
  void SetDisplayStartTime(TickTime t, FrameRate d) const;
  void SetDuration(TickTime duration, FrameRate d) const;
  bool GetDisplayDropFrame() const;
  void SetDisplayDropFrame(bool dropFrame) const;
  /// The frame duration of the composition's rate, snapped to the named NTSC rates.
  FrameRate GetFrameDuration() const;
  /// The host frame duration of the composition's rate.
  KVGP_Time GetFrameDurationHostTime() const;
  ColorBytes GetBackgroundColor() const;
  /// The selected layers as a new collection.
  KvCollection NewSelectionCollection() const;
  /// Selects the layers of the collection (the host's result is not consulted).
  void SetSelection(const KvCollection& collection) const;
  void ReorderSelection(int32_t index) const;
  KvStream NewMarkerStream() const;

private:
  KVGP_CompH mHandle = nullptr;
};
