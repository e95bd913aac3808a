#pragma once
// A host layer (owned by the host) with the frame duration it was made with:
// as a rule its composition's.
#include "host/KvItem.h"
#include "host/KvStream.h"
#include "host/TimeConversion.h"

class KvComp;
class KvEffect;

class KvLayer {
public:
  KvLayer() = default;
  KvLayer(KVGP_LayerH h, FrameRate frameDuration) : mHandle(h), mFrameDuration(frameDuration) {}

  KVGP_LayerH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }
  FrameRate GetOwnFrameDuration() const { return mFrameDuration; }

  int32_t GetIndex() const;
  int32_t GetFlags() const;
  void SetFlag(int32_t flag, bool value) const;
  KvComp GetParentComp() const;
  KvItem GetSourceItemDirect() const;
  int32_t GetSourceItemID() const;
  /// The source item; when the host answers none, the first item of project 0
  /// with the layer's source item id (when it is not 0).
  KvItem GetSourceItem() const;
  void GetSourceDimensions(int32_t& width, int32_t& height) const;
  KVGP_SoundFormat GetSourceSoundFormat() const;
  /// The frame duration for the media type: a solid source's composition's,
  /// else the source item's (with the layer's own as the default).
  FrameRate GetFrameDuration(const qelcore::Guid& mediaType) const;

  /// In-point and duration in ticks at GetFrameDuration(mediaType); the host's
  /// result is not consulted. The second forms also hand back the host time.
  TickTime GetInPoint(KVGP_TimeMode mode, const qelcore::Guid& mediaType) const;
  TickTime GetInPoint(KVGP_TimeMode mode, const qelcore::Guid& mediaType, KVGP_Time& hostTime) const;
  TickTime GetDuration(KVGP_TimeMode mode, const qelcore::Guid& mediaType) const;
  TickTime GetDuration(KVGP_TimeMode mode, const qelcore::Guid& mediaType, KVGP_Time& hostTime) const;
  /// In-point plus duration plus one frame duration: one frame after the last
  /// frame's start.
  TickTime GetOutPoint(KVGP_TimeMode mode, const qelcore::Guid& mediaType) const;
  TickTime GetOffset(const qelcore::Guid& mediaType) const;
  void SetOffset(const KVGP_Time& offset) const;
  void SetInPointAndDuration(KVGP_TimeMode mode, const KVGP_Time& inPoint, const KVGP_Time& duration) const;
  /// A layer time as composition ticks at frame duration d.
  TickTime LayerTimeToCompTicks(const KVGP_Time& layerTime, FrameRate d) const;
  /// The stretch ratio's second field divided by its first; throws
  /// T_Err_BAD_VALUE for a ratio with a zero first field.
  double GetStretch() const;
  void SetStretch(const KVGP_Ratio& stretch) const;
  KVGP_TransferMode GetTransferMode() const;
  void SetTransferMode(const KVGP_TransferMode& mode) const;
  bool IsAudioOn() const;
  /// The layer's stream of a kind; null when the layer has none.
  KvStream GetStream(int32_t kind) const;
  int32_t GetNumEffects() const;
  KvEffect GetEffect(int32_t index) const;
  KvEffect ApplyEffect(KVGP_InstalledEffectKey key) const;

private:
  TickTime Ticks(const KVGP_Time& t, const qelcore::Guid& mediaType) const;
  KVGP_LayerH mHandle = nullptr;
  FrameRate mFrameDuration;
};
