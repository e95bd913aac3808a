/*
 * Holds a footage handle together with a flag that says whether this object must dispose it. The
 * factory functions produce owned footage, moves carry the handle and the flag across, and
 * AddToProject hands ownership over while keeping the handle usable for queries. The getters work
 * the same on owned and borrowed footage.
 */
#include "host/KvFootage.h"

#include "host/KvItem.h"
#include "host/KvMemHandle.h"
#include "host/SuiteRegistry.h"
#include "kvinternal/U_Strings.h"

KvFootage::~KvFootage() { Dispose(); }

// The source is emptied so that its destructor finds nothing to dispose; otherwise both objects
// would dispose the same footage.
KvFootage::KvFootage(KvFootage&& other) noexcept : mHandle(other.mHandle), mOwned(other.mOwned) {
  other.mHandle = nullptr;
  other.mOwned = false;
}

KvFootage& KvFootage::operator=(KvFootage&& other) noexcept {
  // Without this test a self-move would dispose the footage and then copy the handle that Dispose
  // had just cleared.
  if (this != &other) {
    Dispose();
    mHandle = other.mHandle;
    mOwned = other.mOwned;
    other.mHandle = nullptr;
    other.mOwned = false;
  }
  return *this;
}

// Shared by the destructor and move assignment. Borrowed footage is merely forgotten, and clearing
// both members makes a second call harmless.
void KvFootage::Dispose() noexcept {
  if (mHandle && mOwned) {
    try {
      SuiteRegistry::Get().FootageSuite()->DisposeFootage(mHandle);
    } catch (...) {
      // No registry any more: the host has gone with its footage.
    }
  }
  mHandle = nullptr;
  mOwned = false;
}

KvFootage KvFootage::New(const std::u16string& path, const KVGP_FootageLayerKey* layerKey,
                         const KVGP_FileSequenceImportOptions* sequenceOptions, int32_t interpretationStyle) {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_FootageH footage = nullptr;
  // footage starts null and the result is dropped, so callers detect a refusal with IsNull. The
  // constructor turns the owned flag off for a null handle.
  registry.FootageSuite()->NewFootage(registry.PluginID(), path.c_str(), layerKey, sequenceOptions,
                                      interpretationStyle, &footage);
  return KvFootage(footage, true);
}

KvFootage KvFootage::NewPlaceholder(const std::u16string& name, int32_t width, int32_t height,
                                    const KVGP_Time& duration) {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  // This call takes the name as a multibyte string, unlike the UTF-16 paths elsewhere in the
  // class. The local keeps the converted text alive until the host call returns.
  const std::string narrow = U_UTF16ToMBString(name.c_str());
  KVGP_FootageH footage = nullptr;
  registry.FootageSuite()->NewPlaceholderFootage(registry.PluginID(), narrow.c_str(), width, height, &duration, &footage);
  return KvFootage(footage, true);
}

KvFootage KvFootage::NewPlaceholderWithPath(const std::u16string& path, int32_t platform, KVGP_FourCC fileType,
                                            int32_t width, int32_t height, const KVGP_Time& duration) {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_FootageH footage = nullptr;
  registry.FootageSuite()->NewPlaceholderFootageWithPath(registry.PluginID(), path.c_str(), platform, fileType, width,
                                                         height, &duration, &footage);
  return KvFootage(footage, true);
}

KvItem KvFootage::AddToProject(const KvItem& folder) {
  KVGP_ItemH item = nullptr;
  Check(SuiteRegistry::Get().FootageSuite()->AddFootageToProject(mHandle, folder.GetHandle(), &item));
  // Cleared only once Check has returned: if it throws, this object still owns the footage and
  // disposes it. Were the flag left set after success, the destructor would dispose footage the
  // project is using.
  mOwned = false;
  return KvItem(item);
}

std::u16string KvFootage::GetPath() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_MemHandle pathH = nullptr;
  Check(registry.FootageSuite()->GetFootagePath(registry.PluginID(), mHandle, 0, 0, &pathH));
  // The temporary KvMemHandle lives until the returned string has been built from it.
  return KvMemHandle(pathH).ToUTF16();
}

KVGP_FourCC KvFootage::GetSignature() const {
  KVGP_FourCC signature = 0;
  Check(SuiteRegistry::Get().FootageSuite()->GetFootageSignature(mHandle, &signature));
  return signature;
}

KVGP_FootageLayerKey KvFootage::GetLayerKey() const {
  KVGP_FootageLayerKey key{};
  Check(SuiteRegistry::Get().FootageSuite()->GetFootageLayerKey(mHandle, &key));
  return key;
}

KVGP_FileSequenceImportOptions KvFootage::GetSequenceImportOptions() const {
  KVGP_FileSequenceImportOptions options{};
  Check(SuiteRegistry::Get().FootageSuite()->GetFootageSequenceImportOptions(mHandle, &options));
  return options;
}

KVGP_SoundFormat KvFootage::GetSoundDataFormat() const {
  KVGP_SoundFormat format{};
  Check(SuiteRegistry::Get().FootageSuite()->GetFootageSoundDataFormat(mHandle, &format));
  return format;
}
