#pragma once
// Every host suite the module uses, acquired once when the plug-in object is
// built and released when it is torn down. Everything else reaches the host
// through it (SuiteRegistry::Get).
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "host/SuiteHelper.h"
#include "kvgp/KVGP.h"

/// What the registry shows when a required suite cannot be acquired.
inline constexpr const char* kCannotAcquireSuiteText = "Cannot acquire a required suite.";

class SuiteRegistry {
public:
  using MemorySuiteHolder = SuiteHelper<KVGP_MemorySuite1>;
  using EffectSuiteHolder = SuiteHelper<KVGP_EffectSuite4>;
  using StreamSuiteHolder = SuiteHelper<KVGP_StreamSuite9>;

  /// Acquires every suite in order; throws kErrorMissingSuite when a required
  /// one is missing, after showing "Cannot acquire a required suite." (when
  /// the Utility suite is already held) and releasing what it acquired.
  SuiteRegistry(const KVGP_BasicSuite* basic, KVGP_PluginID pluginID);
  ~SuiteRegistry();
  SuiteRegistry(const SuiteRegistry&) = delete;
  SuiteRegistry& operator=(const SuiteRegistry&) = delete;

  /// Releases whatever is held; safe to call more than once.
  void ReleaseAll() noexcept;

  /// The process-wide registry; throws kErrorMissingSuite when there is none.
  static SuiteRegistry& Get();
  /// The plug-in id kept in the process-wide registry.
  static KVGP_PluginID GetPluginID();

  KVGP_PluginID PluginID() const { return mPluginID; }
  const KVGP_BasicSuite* BasicSuite() const { return mBasic; }

  const KVGP_MemorySuite1* MemorySuite() const { return mMemory ? mMemory->Get() : nullptr; }
  const KVGP_EffectSuite4* EffectSuite() const { return mEffect ? mEffect->Get() : nullptr; }
  const KVGP_StreamSuite9* StreamSuite() const { return mStream ? mStream->Get() : nullptr; }
  /// The memory suite's holder, for owners of memory handles that may outlive a release of the registry.
  boost::shared_ptr<MemorySuiteHolder> MemorySuiteHolderRef() const { return mMemory; }

  const KVGP_StringSuite3* StringSuite() const { return mString; }
  const KVGP_RegisterSuite6* RegisterSuite() const { return mRegister; }
  const KVGP_FileImportManagerSuite3* FileImportManagerSuite() const { return mFileImportManager; }
  const KVGP_UtilitySuite7* UtilitySuite() const { return mUtility; }
  const KVGP_CompSuite25* CompSuite() const { return mComp; }
  const KVGP_ItemSuite13* ItemSuite() const { return mItem; }
  const KVGP_FootageSuite11* FootageSuite() const { return mFootage; }
  const KVGP_LayerSuite10* LayerSuite() const { return mLayer; }
  const KVGP_KeyframeSuite4* KeyframeSuite() const { return mKeyframe; }
  const KVGP_LayerMaskSuite5* LayerMaskSuite() const { return mLayerMask; }
  const KVGP_MaskOutlineSuite3* MaskOutlineSuite() const { return mMaskOutline; }
  const KVGP_ProjSuite8* ProjSuite() const { return mProj; }
  const KVGP_CollectionSuite2* CollectionSuite() const { return mCollection; }
  const KVGP_CommandSuite1* CommandSuite() const { return mCommand; }
  /// Optional: null when the host offers none.
  const KVGP_QELSuite1* QELSuite() const { return mQEL; }
  const KVGP_AdvAppSuite2* AdvAppSuite() const { return mAdvApp; }
  const KVGP_SuitesSuite2* SuitesSuite() const { return mSuites; }
  /// Optional: null when the host offers none.
  const KVGP_MarkerSuite2* MarkerSuite() const { return mMarker; }

  /// One 64-bit value read through the Utility suite; throws its error.
  uint64_t GetUtilityValue() const;

private:
  template <class Suite>
  void AcquireNamed(const char* name, int32_t version, const Suite*& slot, bool required);
  template <class Suite>
  void ReleaseNamed(const char* name, int32_t version, const Suite*& slot) noexcept;

  boost::shared_ptr<MemorySuiteHolder> mMemory;
  boost::shared_ptr<EffectSuiteHolder> mEffect;
  boost::shared_ptr<StreamSuiteHolder> mStream;
  KVGP_PluginID mPluginID = 0;
  const KVGP_StringSuite3* mString = nullptr;
  const KVGP_RegisterSuite6* mRegister = nullptr;
  const KVGP_FileImportManagerSuite3* mFileImportManager = nullptr;
  const KVGP_UtilitySuite7* mUtility = nullptr;
  const KVGP_CompSuite25* mComp = nullptr;
  const KVGP_ItemSuite13* mItem = nullptr;
  const KVGP_FootageSuite11* mFootage = nullptr;
  const KVGP_LayerSuite10* mLayer = nullptr;
  const KVGP_KeyframeSuite4* mKeyframe = nullptr;
  const KVGP_LayerMaskSuite5* mLayerMask = nullptr;
  const KVGP_MaskOutlineSuite3* mMaskOutline = nullptr;
  const KVGP_ProjSuite8* mProj = nullptr;
  const KVGP_CollectionSuite2* mCollection = nullptr;
  const KVGP_CommandSuite1* mCommand = nullptr;
  const KVGP_QELSuite1* mQEL = nullptr;
  const KVGP_AdvAppSuite2* mAdvApp = nullptr;
  const KVGP_SuitesSuite2* mSuites = nullptr;
  const KVGP_MarkerSuite2* mMarker = nullptr;
  const KVGP_BasicSuite* mBasic = nullptr;
};
