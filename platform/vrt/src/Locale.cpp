/*
 * Builds the environment's locale once, on first use, and keeps it for later calls.
 */
#include "VRT/Locale.h"

#include <stdexcept>

namespace VRT {

const std::locale& Locale::Native() {
  static const std::locale native = [] {
    try {
      return std::locale("");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return native;
}

}  // namespace VRT
