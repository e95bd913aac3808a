#pragma once
// References of Tandrel's project library that the exporter cannot go on
// without: a null one raises the null-interface exception.
#include "BE/BE.h"

namespace Tandrel {

/// The action executor of a project-library object (project, sequence, master clip).
template <class T>
BE::IActionExecutorRef ExecutorOf(const VRT::InterfaceRef<T>& object) {
  BE::IActionExecutorRef executor(object);
  if (!executor) throw VRT::NullInterfaceException();
  return executor;
}

/// A new, empty selection of project items.
inline BE::IProjectItemSelectionRef NewProjectItemSelection() {
  auto selection = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
  if (!selection) throw VRT::NullInterfaceException();
  return selection;
}

}  // namespace Tandrel
