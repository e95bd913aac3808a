#pragma once
// The library's entry: the backend that loads, creates and parses projects,
// and the progress sink a load reports to.
#include <functional>
#include <string>

#include "BE/Limits.h"
#include "BE/Project.h"
#include "BE/Settings.h"

namespace BE {

/// A progress sink, implemented by the caller of a load. The library adds and
/// releases references to it in pairs only.
struct IProgress : VRT::IUnknown {
  VRT_INTERFACE_ID("9E2A16BE-AABA-4C8F-B9A8-8672956BB734")
  /// Opens a sub-task that covers parentUnits of the enclosing task and has total units of its own.
  virtual void BeginSubTask(uint64_t parentUnits, uint64_t total) = 0;
  /// Advances the current task by units.
  virtual void Advance(uint64_t units) = 0;
  /// Closes the current sub-task.
  virtual void EndSubTask() = 0;
};
using IProgressRef = VRT::InterfaceRef<IProgress>;

/// The project library's backend. Also offers IPropertySet: the preferences.
struct IBackend : VRT::IUnknown {
  VRT_INTERFACE_ID("B7C45A10-2E6D-4F3B-8D1A-6A9F0C3E5B21")
  /// Loads the ".tdproj" file at path into project. Answers 0, kErrorUnsupportedProjectVersion
  /// for a newer format version, or another negative result (project stays empty then).
  virtual Result LoadProject(const std::u16string& path, const IProgressRef& progress, IProjectRef& project) = 0;
  /// A new empty project with a root bin; settings may be empty (defaults then).
  /// source and flag are kept for callers and unused.
  virtual IProjectRef CreateProject(const std::u16string& name, const IProjectSettingsRef& settings,
                                    const VRT::InterfaceRef<VRT::IUnknown>& source = {}, bool flag = false) = 0;
  /// Parses exchange XML (a narrow UTF-8 text) written under exchangeName into project.
  /// Answers 0 or a negative result (project stays empty then).
  virtual Result CreateProjectFromExchangeXml(const std::string& text, IProjectRef& project,
                                              const qelcore::ImmutableString& exchangeName) = 0;
};
using IBackendRef = VRT::InterfaceRef<IBackend>;

/// The process's backend (never empty in this library).
IBackendRef GetBackend();

/// Why the calling thread's last LoadProject or CreateProjectFromExchangeXml
/// refused its input, as one line: "line L, column C: <what was wrong and what
/// was expected>", with the element, attribute and value where there is one.
/// A refusal that has no place in the text (a file that cannot be read, a text
/// over the size limit) has no "line L, column C: " prefix. Empty after a success.
std::string LastLoadDiagnostic();

/// Why the calling thread's last IProject::SaveToPath failed, as one line
/// that names the file: a target that is not a regular file (a folder, a
/// fifo, a socket, a device), a folder that takes no new file, a write that
/// failed. Empty after a success.
std::string LastSaveDiagnostic();

/// Limits applied to every project file and exchange text that is read.
struct ReadLimits {
  std::size_t maxBytes = kMaxDocumentBytes;      // whole document
  std::size_t maxDepth = kMaxElementDepth;       // element nesting
  std::size_t maxBinDepth = kMaxBinDepth;        // bins inside bins
  std::size_t maxTextBytes = kMaxTextBytes;      // one text or binary value
};
/// The limits in force (tests may lower them).
ReadLimits& GetReadLimits();

/// The format version this library writes; files of a higher version are refused.
inline constexpr int kProjectFormatVersion = 1;

}  // namespace BE
