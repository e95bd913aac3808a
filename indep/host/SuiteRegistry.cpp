/*
 * Acquires the host suites in one pass at construction and gives them back in ReleaseAll, which
 * the destructor and the constructor's failure path share. Three suites sit in shared holders that
 * release themselves; the others are plain table pointers, where null means not held, and
 * AcquireNamed and ReleaseNamed keep that rule. A file-level pointer publishes the registry once
 * construction has succeeded, and the static Get hands it out.
 */
#include "host/SuiteRegistry.h"

namespace {
// Not owned: set as the constructor's last step and cleared by the destructor of the registry it
// points to.
SuiteRegistry* gRegistry = nullptr;
}  // namespace

template <class Suite>
void SuiteRegistry::AcquireNamed(const char* name, int32_t version, const Suite*& slot, bool required) {
  // The slot is written only with a table the host handed over, so a refused
  // acquire leaves it null and nothing is released for it later. A table
  // handed over together with an error code counts as held.
  const void* table = nullptr;
  // The error code is not looked at; the table alone decides whether the suite is held.
  mBasic->AcquireSuite(name, version, &table);
  if (table) slot = static_cast<const Suite*>(table);
  if (required && !slot) throw kErrorMissingSuite;
}

template <class Suite>
void SuiteRegistry::ReleaseNamed(const char* name, int32_t version, const Suite*& slot) noexcept {
  // A null slot was never acquired or is already released, so repeated calls give each acquire one
  // release.
  if (!slot) return;
  mBasic->ReleaseSuite(name, version);
  slot = nullptr;
}

SuiteRegistry::SuiteRegistry(const KVGP_BasicSuite* basic, KVGP_PluginID pluginID) : mPluginID(pluginID), mBasic(basic) {
  try {
    if (!mBasic) throw kErrorMissingSuite;
    // The holders throw from their own constructors when the suite is missing. Utility comes after
    // them, so a failure in these three shows no message.
    mMemory = boost::shared_ptr<MemorySuiteHolder>(new MemorySuiteHolder(mBasic, kKVGPMemorySuite, kKVGPMemorySuiteVersion1));
    mEffect = boost::shared_ptr<EffectSuiteHolder>(new EffectSuiteHolder(mBasic, kKVGPEffectSuite, kKVGPEffectSuiteVersion4));
    mStream = boost::shared_ptr<StreamSuiteHolder>(new StreamSuiteHolder(mBasic, kKVGPStreamSuite, kKVGPStreamSuiteVersion9));
    AcquireNamed(kKVGPUtilitySuite, kKVGPUtilitySuiteVersion7, mUtility, true);
    AcquireNamed(kKVStringSuite, kKVStringSuiteVersion3, mString, true);
    AcquireNamed(kKVGPRegisterSuite, kKVGPRegisterSuiteVersion6, mRegister, true);
    AcquireNamed(kKVGPFileImportManagerSuite, kKVGPFileImportManagerSuiteVersion3, mFileImportManager, true);
    AcquireNamed(kKVGPCompSuite, kKVGPCompSuiteVersion25, mComp, true);
    AcquireNamed(kKVGPItemSuite, kKVGPItemSuiteVersion13, mItem, true);
    AcquireNamed(kKVGPFootageSuite, kKVGPFootageSuiteVersion11, mFootage, true);
    AcquireNamed(kKVGPLayerSuite, kKVGPLayerSuiteVersion10, mLayer, true);
    AcquireNamed(kKVGPKeyframeSuite, kKVGPKeyframeSuiteVersion4, mKeyframe, true);
    AcquireNamed(kKVGPLayerMaskSuite, kKVGPLayerMaskSuiteVersion5, mLayerMask, true);
    AcquireNamed(kKVGPMaskOutlineSuite, kKVGPMaskOutlineSuiteVersion3, mMaskOutline, true);
    AcquireNamed(kKVGPProjSuite, kKVGPProjSuiteVersion8, mProj, true);
    AcquireNamed(kKVGPCollectionSuite, kKVGPCollectionSuiteVersion2, mCollection, true);
    AcquireNamed(kXJSuitesSuite, kXJSuitesSuiteVersion2, mSuites, true);
    AcquireNamed(kKVGPCommandSuite, kKVGPCommandSuiteVersion1, mCommand, true);
    // Optional, like Marker below: when the host has none, the slot stays null and construction
    // goes on.
    AcquireNamed(kKVQELSuite, kKVQELSuiteVersion1, mQEL, false);
    AcquireNamed(kPFKVAdvAppSuite, kPFKVAdvAppSuiteVersion2, mAdvApp, true);
    AcquireNamed(kKVGPMarkerSuite, kKVGPMarkerSuiteVersion2, mMarker, false);
  } catch (...) {
    // The message needs the Utility table, so it must come before ReleaseAll, which gives that
    // suite back.
    if (mUtility) mUtility->ReportInfo(mPluginID, kCannotAcquireSuiteText);
    // A constructor that throws never gets its destructor run, so the suites acquired so far have
    // to be released here.
    ReleaseAll();
    throw;
  }
  // Reached only with every required suite held; a failed construction leaves an earlier registry
  // in place.
  gRegistry = this;
}

SuiteRegistry::~SuiteRegistry() {
  ReleaseAll();
  // A registry built later may have taken over the pointer, and destroying this one must not clear
  // it.
  if (gRegistry == this) gRegistry = nullptr;
}

void SuiteRegistry::ReleaseAll() noexcept {
  // A holder that another owner still shares releases its suite when that
  // owner lets go.
  mMemory.reset();
  mEffect.reset();
  mStream.reset();
  // Without a basic suite the constructor threw before any slot was filled.
  if (!mBasic) return;
  // Each name and version must match the pair used in the constructor, so a suite added there
  // needs its line here too.
  ReleaseNamed(kKVGPUtilitySuite, kKVGPUtilitySuiteVersion7, mUtility);
  ReleaseNamed(kKVStringSuite, kKVStringSuiteVersion3, mString);
  ReleaseNamed(kKVGPRegisterSuite, kKVGPRegisterSuiteVersion6, mRegister);
  ReleaseNamed(kKVGPFileImportManagerSuite, kKVGPFileImportManagerSuiteVersion3, mFileImportManager);
  ReleaseNamed(kKVGPCompSuite, kKVGPCompSuiteVersion25, mComp);
  ReleaseNamed(kKVGPItemSuite, kKVGPItemSuiteVersion13, mItem);
  ReleaseNamed(kKVGPFootageSuite, kKVGPFootageSuiteVersion11, mFootage);
  ReleaseNamed(kKVGPLayerSuite, kKVGPLayerSuiteVersion10, mLayer);
  ReleaseNamed(kKVGPKeyframeSuite, kKVGPKeyframeSuiteVersion4, mKeyframe);
  ReleaseNamed(kKVGPLayerMaskSuite, kKVGPLayerMaskSuiteVersion5, mLayerMask);
  ReleaseNamed(kKVGPMaskOutlineSuite, kKVGPMaskOutlineSuiteVersion3, mMaskOutline);
  ReleaseNamed(kKVGPProjSuite, kKVGPProjSuiteVersion8, mProj);
  ReleaseNamed(kKVGPCollectionSuite, kKVGPCollectionSuiteVersion2, mCollection);
  ReleaseNamed(kKVGPCommandSuite, kKVGPCommandSuiteVersion1, mCommand);
  ReleaseNamed(kKVQELSuite, kKVQELSuiteVersion1, mQEL);
  ReleaseNamed(kPFKVAdvAppSuite, kPFKVAdvAppSuiteVersion2, mAdvApp);
  ReleaseNamed(kKVGPMarkerSuite, kKVGPMarkerSuiteVersion2, mMarker);
  ReleaseNamed(kXJSuitesSuite, kXJSuitesSuiteVersion2, mSuites);
}

SuiteRegistry& SuiteRegistry::Get() {
  // Also throws while the constructor is still running, since the pointer is set last.
  if (!gRegistry) throw kErrorMissingSuite;
  return *gRegistry;
}

KVGP_PluginID SuiteRegistry::GetPluginID() { return Get().mPluginID; }

uint64_t SuiteRegistry::GetUtilityValue() const {
  uint64_t value = 0;
  Check(mUtility->GetMainWindowToken(&value));
  return value;
}
