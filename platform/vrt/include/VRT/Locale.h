#pragma once
// The locales of the foundation library.
#include <locale>

namespace VRT {

class Locale {
public:
  /// The user's locale as the environment names it; the classic locale when
  /// the environment names one the system does not have. Never throws.
  static const std::locale& Native();
};

}  // namespace VRT
