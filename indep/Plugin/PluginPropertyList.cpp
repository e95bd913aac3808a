#include "Plugin/PluginPropertyList.h"

// Clang's address sanitizer pads globals with guard bytes, which would end up
// in the section; the property list is never written, so it goes unguarded.
#if defined(__clang__)
#define TANDREL_UNGUARDED_GLOBAL __attribute__((no_sanitize("address")))
#else
#define TANDREL_UNGUARDED_GLOBAL
#endif

namespace Tandrel {
namespace {
// Kept in its own section and never dropped by the linker, since nothing in
// the code reads it: the host reads it from the file.
__attribute__((section(".kvpipl"), used)) TANDREL_UNGUARDED_GLOBAL constexpr PropertyListBytes kPropertyList = EncodePropertyList();
static_assert(kPropertyListSize == 198, "the property list's layout changed");
}  // namespace

const PropertyListBytes& GetPropertyList() { return kPropertyList; }

}  // namespace Tandrel
