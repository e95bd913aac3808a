#pragma once
// The extension of a path's file name, compared as written.
#include <string>

namespace Tandrel {

/// The extension of a path's file name with its dot, as written (no case folding); empty without one.
inline std::u16string ExactExtension(const std::u16string& path) {
  const std::size_t sep = path.find_last_of(u"/\\");
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || (sep != std::u16string::npos && dot < sep)) return std::u16string();
  return path.substr(dot);
}

}  // namespace Tandrel
