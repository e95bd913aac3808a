#pragma once
// A suite the module added to the host (the copy-paste suite, the playback
// suite), acquired the way another part of the host would: through the basic
// suite, for the life of the object.
#include <cstdint>
#include <string>

#include "Session.h"
#include "kvhost/Host.h"

namespace kvtool {

/// The suite while the object lives; null when the host does not offer it.
template <class Suite>
class ModuleSuite {
public:
  ModuleSuite(const char* name, int32_t version) : mName(name), mVersion(version) {
    const void* suite = nullptr;
    if (kvhost::Host::Get().GetBasicSuite()->AcquireSuite(name, version, &suite) == 0)
      mSuite = static_cast<const Suite*>(suite);
  }
  ~ModuleSuite() {
    if (mSuite) kvhost::Host::Get().GetBasicSuite()->ReleaseSuite(mName, mVersion);
  }
  ModuleSuite(const ModuleSuite&) = delete;
  ModuleSuite& operator=(const ModuleSuite&) = delete;

  const Suite* operator->() const { return mSuite; }
  const Suite& operator*() const { return *mSuite; }
  explicit operator bool() const { return mSuite != nullptr; }

  /// Fails the run, saying the module did not add the suite, when it is null.
  bool Require(Session& session) const {
    if (mSuite) return true;
    session.Fail(std::string("the module added no \"") + mName + "\" version " + std::to_string(mVersion));
    return false;
  }

private:
  const char* mName;
  int32_t mVersion;
  const Suite* mSuite = nullptr;
};

}  // namespace kvtool
