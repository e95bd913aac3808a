#pragma once
// Changes to a project are actions: an object makes one, and the executor of
// its project or sequence runs it at once.
#include "BE/Types.h"

namespace BE {

/// One change, made by a model object and run by an executor.
struct IAction : VRT::IUnknown {
  VRT_INTERFACE_ID("3C1F6E0A-8B52-4D7E-9A0B-5E2C8D41B7A1")
  /// Applies the change; answers 0 or a negative result (nothing changed then).
  virtual Result Do() = 0;
};
using IActionRef = VRT::InterfaceRef<IAction>;

/// Runs actions at once, in call order (offered by projects, sequences and master clips).
struct IActionExecutor : VRT::IUnknown {
  VRT_INTERFACE_ID("EC17FE2F-5FA5-4FFB-8199-ACE0812B077E")
  /// Runs the action; the two flags (undoable, merge) are kept for callers and change nothing here.
  virtual Result Execute(const IActionRef& action, int32_t undoable = 0, int32_t merge = 0) = 0;
};
using IActionExecutorRef = VRT::InterfaceRef<IActionExecutor>;

}  // namespace BE
