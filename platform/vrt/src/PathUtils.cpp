/*
 * Cuts the bare file name out of a path, folder first, then extension.
 */
#include "VRT/PathUtils.h"

namespace VRT {

std::u16string PathUtils::GetFilePart(std::u16string_view path) {
  const std::size_t sep = path.find_last_of(u"/\\");
  std::u16string_view name = sep == std::u16string_view::npos ? path : path.substr(sep + 1);
  // Looking only inside the name keeps a dotted folder from being cut.
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::u16string(name);
}

}  // namespace VRT
