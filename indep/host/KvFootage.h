#pragma once
// Host footage. Footage the module makes is owned and disposed when its owner
// goes out of scope, unless it was added to the project; footage read from an
// item belongs to the host.
#include <string>

#include "kvgp/KVGP.h"

class KvItem;

class KvFootage {
public:
  KvFootage() = default;
  KvFootage(KVGP_FootageH h, bool owned) : mHandle(h), mOwned(h != nullptr && owned) {}
  ~KvFootage();
  KvFootage(KvFootage&& other) noexcept;
  KvFootage& operator=(KvFootage&& other) noexcept;
  KvFootage(const KvFootage&) = delete;
  KvFootage& operator=(const KvFootage&) = delete;

  /// New footage of the file (owned); the host's result is not consulted, so a
  /// refusal gives a null footage.
  static KvFootage New(const std::u16string& path, const KVGP_FootageLayerKey* layerKey,
                       const KVGP_FileSequenceImportOptions* sequenceOptions, int32_t interpretationStyle);
  /// A new placeholder (owned); a refusal gives a null footage.
  static KvFootage NewPlaceholder(const std::u16string& name, int32_t width, int32_t height, const KVGP_Time& duration);
  static KvFootage NewPlaceholderWithPath(const std::u16string& path, int32_t platform, KVGP_FourCC fileType,
                                          int32_t width, int32_t height, const KVGP_Time& duration);

  KVGP_FootageH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }
  bool IsOwned() const { return mOwned; }
  /// Stops owning the footage (someone else disposes it now).
  void ReleaseOwnership() { mOwned = false; }

  /// Adds the footage to the project in folder; from then on the project owns it.
  KvItem AddToProject(const KvItem& folder);
  std::u16string GetPath() const;
  KVGP_FourCC GetSignature() const;
  KVGP_FootageLayerKey GetLayerKey() const;
  KVGP_FileSequenceImportOptions GetSequenceImportOptions() const;
  KVGP_SoundFormat GetSoundDataFormat() const;

private:
  void Dispose() noexcept;
  KVGP_FootageH mHandle = nullptr;
  bool mOwned = false;
};
