#pragma once
// Path helpers of the foundation library. Both '/' and '\' separate folders.
#include <string>
#include <string_view>

namespace VRT {

class PathUtils {
public:
  /// The file's name without its folder and without its last extension
  /// ("/a/b/Project.kvp" gives "Project"; a name that starts with its only
  /// dot, such as ".hidden", is kept whole).
  static std::u16string GetFilePart(std::u16string_view path);
};

}  // namespace VRT
