/*
 * Splits paths as plain text without touching the disk; only the existence check asks the file
 * system.
 */
#include "qelcore/File.h"

#include <sys/stat.h>

#include "qelcore/utility/TextConversion.h"

namespace qelcore {
namespace {
std::size_t LastSeparator(std::u16string_view path) { return path.find_last_of(u"/\\"); }
}  // namespace

bool File::Exists(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts, while a folder or a failed
  // call gives false.
  return ::stat(FileUtils::ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::u16string FileUtils::GetPathFileName(std::u16string_view path) {
  const std::size_t cut = LastSeparator(path);
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

std::u16string FileUtils::GetPathFolder(std::u16string_view path) {
  const std::size_t cut = LastSeparator(path);
  // "/a" also gives an empty folder, the same answer as a path without separators.
  return cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, cut));
}

std::u16string FileUtils::GetPathExtension(std::u16string_view path) {
  // Searching only the file name keeps a dot in a folder out: "v1.2/readme" has no extension,
  // while ".profile" is all extension.
  const std::u16string name = GetPathFileName(path);
  const std::size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string::npos) return {};
  std::u16string ext = name.substr(dot);
  for (auto& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext;
}

std::string FileUtils::ToNativePath(std::u16string_view path) { return utility::UTF16ToUTF8(path); }

}  // namespace qelcore
