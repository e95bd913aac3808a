#pragma once
// Holds one host suite for its lifetime: acquired by name and version in the
// constructor, released with the same pair in the destructor.
#include <cstdint>

#include "host/HostErrorCode.h"
#include "kvgp/KVGP_Types.h"

/// The policy of a required suite: a missing one throws kErrorMissingSuite.
struct AssertAndThrowOnMissingSuite {
  [[noreturn]] static void OnMissingSuite() { throw kErrorMissingSuite; }
};

template <class Suite, class MissingSuitePolicy = AssertAndThrowOnMissingSuite>
class SuiteHelper {
public:
  /// Acquires (name, version); a non-zero result or a null table goes to the policy.
  SuiteHelper(const KVGP_BasicSuite* basic, const char* name, int32_t version)
      : mBasic(basic), mName(name), mVersion(version) {
    if (!mBasic) MissingSuitePolicy::OnMissingSuite();
    const void* table = nullptr;
    const KVGP_Err result = mBasic->AcquireSuite(mName, mVersion, &table);
    if (table) mSuite = static_cast<const Suite*>(table);
    if (result != 0 || !mSuite) {
      // A table handed over with an error is still held: give it back.
      if (mSuite) mBasic->ReleaseSuite(mName, mVersion);
      mSuite = nullptr;
      MissingSuitePolicy::OnMissingSuite();
    }
  }
  ~SuiteHelper() {
    if (mSuite) mBasic->ReleaseSuite(mName, mVersion);
  }
  SuiteHelper(const SuiteHelper&) = delete;
  SuiteHelper& operator=(const SuiteHelper&) = delete;

  const Suite* Get() const { return mSuite; }
  const Suite* operator->() const { return mSuite; }

private:
  const KVGP_BasicSuite* mBasic;
  const char* mName;
  int32_t mVersion;
  const Suite* mSuite = nullptr;
};
