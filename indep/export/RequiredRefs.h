#pragma once
// References of Tandrel's project library that the exporter cannot go on
// without: a null one raises the null-interface exception.
#include <cstdio>

#include "BE/BE.h"
#include "export/ExportErrors.h"

namespace Tandrel {

/// The action executor of a project-library object (project, sequence, master clip).
template <class T>
BE::IActionExecutorRef ExecutorOf(const VRT::InterfaceRef<T>& object) {
  BE::IActionExecutorRef executor(object);
  if (!executor) throw VRT::NullInterfaceException();
  return executor;
}

/// Runs an action; one the library refuses (or a missing one) ends the export
/// with ExportRefusedError rather than leaving the change out.
inline void Run(const BE::IActionExecutorRef& executor, const BE::IActionRef& action, int32_t undoable = 0,
                int32_t merge = 0) {
  if (!action) throw ExportRefusedError(BE::kErrorInvalidArgument, "the project library made no change for a step");
  const BE::Result result = executor->Execute(action, undoable, merge);
  if (result < 0) {
    char text[96];
    std::snprintf(text, sizeof text, "the project library refused a change (result 0x%08X)", static_cast<unsigned>(result));
    throw ExportRefusedError(result, text);
  }
}

/// A new, empty selection of project items.
inline BE::IProjectItemSelectionRef NewProjectItemSelection() {
  auto selection = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
  if (!selection) throw VRT::NullInterfaceException();
  return selection;
}

}  // namespace Tandrel
