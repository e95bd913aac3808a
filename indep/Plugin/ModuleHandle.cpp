/*
 * Remembers where the module was loaded and finds the resources compiled into it. Load and unload
 * hooks set and clear the handle, and a lookup succeeds only between the two, with that same
 * handle. The two pointer slots are separate state that detaching leaves alone.
 */
#include "Plugin/ModuleHandle.h"

#include <dlfcn.h>

#include <cstring>

#include "resources/DialogScript.h"

namespace Tandrel {
namespace {

ModuleHandle gModuleHandle = nullptr;
void* gFirstSlot = nullptr;
void* gSecondSlot = nullptr;

bool EqualsIgnoringCase(const char* a, const char* b) {
  if (!a || !b) return false;
  // The loop stops at the shorter string's end, so the final comparison rejects a mere prefix:
  // "txt" against "txtx" compares the terminator with 'x'.
  for (; *a && *b; ++a, ++b) {
    const char ca = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
    const char cb = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

const ModuleResource kResources[] = {
    {"txt", "TNDL_DIALOG_SCRIPT", reinterpret_cast<const uint8_t*>(TandrelResources::kDialogScript),
     sizeof(TandrelResources::kDialogScript) - 1},
};

// The load and unload notifications of this platform. The module's constants
// carry a higher initialisation priority, so they are set before the handle.
__attribute__((constructor)) void OnLoad() {
  Dl_info info;
  static const int anchor = 0;
  // The address of a local static leads to the image that contains it. If the search fails, that
  // address itself becomes the handle, which keeps it non-null and lookups working.
  ModuleAttach(dladdr(&anchor, &info) ? info.dli_fbase : &anchor);
}

__attribute__((destructor)) void OnUnload() { ModuleDetach(); }

}  // namespace

ModuleHandle GetModuleHandle() { return gModuleHandle; }

bool ModuleAttach(ModuleHandle handle) {
  gModuleHandle = handle;
  return true;
}

bool ModuleDetach() {
  gModuleHandle = nullptr;
  return true;
}

const ModuleResource* FindModuleResource(ModuleHandle handle, const char* type, const char* name) {
  // The null test matters before attaching, when a null handle would equal the stored one.
  if (!handle || handle != gModuleHandle) return nullptr;
  for (const ModuleResource& r : kResources)
    if (EqualsIgnoringCase(r.type, type) && EqualsIgnoringCase(r.name, name)) return &r;
  return nullptr;
}

void* ModulePointerSlots::GetFirst() { return gFirstSlot; }
void ModulePointerSlots::SetFirst(void* pointer) { gFirstSlot = pointer; }
void* ModulePointerSlots::GetSecond() { return gSecondSlot; }
void ModulePointerSlots::SetSecond(void* pointer) { gSecondSlot = pointer; }
int32_t ModulePointerSlots::Attach(void* pointer, int32_t reason) {
  if (reason == 1) gFirstSlot = pointer;
  return 1;
}

}  // namespace Tandrel
