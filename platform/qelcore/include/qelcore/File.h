#pragma once
// Files and paths. Paths are UTF-16 texts; on this platform they are handed to
// the file system as UTF-8. Path helpers accept both '/' and '\' separators,
// since projects carry paths written on other systems.
#include <string>
#include <string_view>

namespace qelcore {

class File {
public:
  /// True when a regular file exists at the path.
  static bool Exists(const std::u16string& path);
};

class FileUtils {
public:
  /// The part after the last '/' or '\' (the whole text when there is none).
  static std::u16string GetPathFileName(std::u16string_view path);
  /// The part before the last separator, without it (empty when there is none).
  static std::u16string GetPathFolder(std::u16string_view path);
  /// The extension with its dot, lower-cased ASCII (".tdproj"), or empty.
  static std::u16string GetPathExtension(std::u16string_view path);
  /// The UTF-8 file-system path of a UTF-16 path.
  static std::string ToNativePath(std::u16string_view path);
};

}  // namespace qelcore
