// "KV QEL Suite" 1: the host's drawing supplier and main window.
#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// Hands plug-ins the host's drawing supplier and a small description of its main window.
KVGP_Err GetDrawingSupplier(void** supplierP) {
  KVHOST_ENTER("QEL.GetDrawingSupplier");
  if (!supplierP) return KVGP_Err_BAD_PARAMETER;
  *supplierP = Host::Get().DrawingSupplier();
  return KVGP_Err_NONE;
}

KVGP_Err GetMainWindow(KVGP_QELMainWindow** windowP) {
  KVHOST_ENTER("QEL.GetMainWindow");
  if (!windowP) return KVGP_Err_BAD_PARAMETER;
  // One static object serves every call, so the pointer stays valid after the return and a later
  // call refreshes the same fields. Without an interface node the caller gets a null window and
  // still KVGP_Err_NONE.
  static KVGP_QELMainWindow window;
  window.platformWindow = nullptr;
  window.interfaceNode = Host::Get().MainWindowNode();
  *windowP = window.interfaceNode ? &window : nullptr;
  return KVGP_Err_NONE;
}

const KVGP_QELSuite1 kSuite = {GetDrawingSupplier, GetMainWindow};
const kvhost::SuiteRegistration kRegistration(kKVQELSuite, kKVQELSuiteVersion1, &kSuite);
}  // namespace
