#pragma once
// The last step of an export: the project is stamped with the application
// version that made it and when, given its application id, and saved.
#include <ctime>
#include <locale>
#include <stdexcept>
#include <string>

#include "BE/Project.h"

namespace Tandrel {

/// A save that the project library refused; the code is its result.
class ProjectSaveError : public std::runtime_error {
public:
  explicit ProjectSaveError(int32_t code) : std::runtime_error("the project could not be saved"), mCode(code) {}
  int32_t Code() const { return mCode; }

private:
  int32_t mCode;
};

/// The local date and time of t in the locale's own form ("%c").
std::u16string FormatTimeStamp(std::time_t t, const std::locale& locale);

/// "KV " + the host's exact application version + " - " + the local time of now.
std::u16string BuildVersionStamp(std::time_t now);

/// Stamps the project ("WQ.BuildVersion.Created" when it has none yet,
/// "WQ.BuildVersion.Modified", "WQ.Project.ApplicationID") and saves it to
/// path. A refused save throws ProjectSaveError; the save goes through a file
/// beside the target, so a file already at path is left as it was.
void StampAndSaveProject(const BE::IProjectRef& project, const std::u16string& path, std::time_t now);

}  // namespace Tandrel
