#pragma once
// The family's debug database: named flags, off unless set. The environment
// variable QEL_DEBUG_FLAGS (comma-separated names) sets flags at start.
#include <string>

namespace qelcore {

class DebugDatabase {
public:
  /// The flag's value, or the default when the flag was never set.
  static bool GetFlag(const std::string& name, bool defaultValue = false);
  static void SetFlag(const std::string& name, bool value);
  static void Clear();
};

}  // namespace qelcore
