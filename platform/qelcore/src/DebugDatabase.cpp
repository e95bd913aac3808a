/*
 * Holds the process-wide flags in one mutex-guarded map, created and filled from the environment
 * on first use.
 */
#include "qelcore/DebugDatabase.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

namespace qelcore {
namespace {

struct Flags {
  std::mutex mutex;
  std::map<std::string, bool> values;
  Flags() {
    if (const char* env = std::getenv("QEL_DEBUG_FLAGS")) {
      std::stringstream list(env);
      std::string name;
      while (std::getline(list, name, ','))
        if (!name.empty()) values[name] = true;
    }
  }
};

Flags& GetFlags() {
  static Flags* flags = new Flags;
  return *flags;
}

}  // namespace

bool DebugDatabase::GetFlag(const std::string& name, bool defaultValue) {
  Flags& f = GetFlags();
  std::lock_guard<std::mutex> lock(f.mutex);
  auto it = f.values.find(name);
  return it == f.values.end() ? defaultValue : it->second;
}

void DebugDatabase::SetFlag(const std::string& name, bool value) {
  Flags& f = GetFlags();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.values[name] = value;
}

void DebugDatabase::Clear() {
  Flags& f = GetFlags();
  std::lock_guard<std::mutex> lock(f.mutex);
  // This also drops flags that came from the environment, which is not read again.
  f.values.clear();
}

}  // namespace qelcore
