#pragma once
// A host item: a folder, composition or footage item (owned by the host).
#include <string>

#include "kvgp/KVGP.h"
#include "qelcore/Guid.h"
#include "qelmediatypes/PixelAspectRatio.h"
#include "qelmediatypes/TickTime.h"

class KvComp;
class KvFootage;

class KvItem {
public:
  KvItem() = default;
  explicit KvItem(KVGP_ItemH h) : mHandle(h) {}

  KVGP_ItemH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }
  friend bool operator==(const KvItem& a, const KvItem& b) { return a.mHandle == b.mHandle; }
  friend bool operator!=(const KvItem& a, const KvItem& b) { return a.mHandle != b.mHandle; }

  /// A new folder named name in parent.
  static KvItem CreateFolder(const KvItem& parent, const std::u16string& name);

  /// KVGP_ItemType_* (1 folder, 2 composition, 4 footage); 0 for a null item.
  int32_t GetType() const;
  int32_t GetID() const;
  std::u16string GetName() const;
  /// Renames the item; nothing for a null item.
  void SetName(const std::u16string& name) const;
  void SetComment(const std::u16string& comment) const;
  /// The item's flags; 0 for a null item.
  int32_t GetFlags() const;
  bool HasProxy() const;
  void SetUseProxy(bool useProxy) const;
  bool IsSelected() const;
  void Select(bool select, bool deselectOthers) const;
  KvItem GetParentFolder() const;
  /// Width and height in pixels; 0, 0 for a null item.
  void GetDimensions(int32_t& width, int32_t& height) const;
  /// 1/1 for a null item.
  qelmediatypes::PixelAspectRatio GetPixelAspectRatio() const;
  /// The duration in ticks at frame duration d; 0 for a null item, d itself
  /// when the host answers a negative duration.
  qelmediatypes::TickTime GetDuration(qelmediatypes::FrameRate d) const;
  /// The composition of a composition item; null for a null item.
  KvComp GetComp() const;
  /// The main footage (not owned), asked inside a quiet-errors bracket ended
  /// with flag 0: a refusal gives a null footage and no report; only the end
  /// of the bracket can throw.
  KvFootage GetMainFootage() const;
  KvFootage GetProxyFootage() const;
  KVGP_FootageInterp GetFootageInterpretation() const;
  void SetFootageInterpretation(const KVGP_FootageInterp& interpretation) const;
  KVGP_Color GetSolidColor() const;
  /// The sound format: the main footage's, with the project's sample rate
  /// where the footage has none; zeros for a null item.
  KVGP_SoundFormat GetSoundFormat() const;
  /// The frame duration of the item for the media type, or def (see the
  /// host bridge's time rules: audio from the sample rate, video from the
  /// interpretation's rate, compositions their own, the rest def).
  qelmediatypes::FrameRate GetFrameDuration(const qelcore::Guid& mediaType, qelmediatypes::FrameRate def) const;
  /// New footage of the file made the item's proxy; true on success; nothing for a null item.
  bool SetProxyFromFile(const std::u16string& path) const;
  /// The item after this one in project 0 (the first for a null item); null at the end.
  KvItem NextItem() const;

  /// Whether the item is footage whose main footage is a solid ("Soli").
  bool IsSolid() const;

private:
  KVGP_ItemH mHandle = nullptr;
};
