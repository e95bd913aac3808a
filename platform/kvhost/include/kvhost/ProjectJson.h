#pragma once
// The host project as JSON, written and read losslessly: every value the
// project model holds comes back the same. The format is described in
// docs/host-project-json.md.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "kvhost/ProjectModel.h"

namespace kvhost::model {

/// The longest text the reader takes. The writer makes about 215 MB of a
/// project at the host's limits (kMaxProjectObjects layers, effects and masks:
/// layers of footage with sound, every sixteenth with an effect and a mask,
/// every number and time at its longest); the limit leaves room above that. A longer text
/// is refused unread: the text is held whole while it is parsed, and its
/// values as a flat list of about twice its size (at most eight times).
inline constexpr std::size_t kMaxProjectJsonText = std::size_t(256) << 20;

/// Writes the project as JSON to out as it walks it, without building the
/// document first: compact (indent 0) or indented by `indent` spaces per
/// level, ending with a line break. Answers whether the stream took it all.
bool WriteProjectJson(const Project& project, std::ostream& out, int indent = 0);
/// The same as a text.
std::string SaveProjectJson(const Project& project, int indent = 0);
/// Reads JSON text into a new open project, replacing the one open. A
/// malformed text, or one that breaks a rule of the format, leaves no project
/// changed and answers false with a message in *error.
bool LoadProjectJson(const std::string& text, std::string* error);

/// The same through files (UTF-8 paths). A save that fails puts why on *error
/// (the system's answer, such as "No such file or directory"), without the path.
bool SaveProjectFile(const Project& project, const std::string& path, std::string* error, int indent = 0);
bool LoadProjectFile(const std::string& path, std::string* error);

/// A readable outline: folders, footage and compositions in walk order, each
/// composition's layers from the top with their times.
void PrintOutline(const Project& project, std::ostream& out);

}  // namespace kvhost::model
