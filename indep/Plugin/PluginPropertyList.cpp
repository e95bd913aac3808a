#include "Plugin/PluginPropertyList.h"

namespace Tandrel {
namespace {
// Kept in its own section and never dropped by the linker, since nothing in
// the code reads it: the host reads it from the file.
__attribute__((section(".kvpipl"), used)) constexpr PropertyListBytes kPropertyList = EncodePropertyList();
static_assert(kPropertyListSize == 198, "the property list's layout changed");
}  // namespace

const PropertyListBytes& GetPropertyList() { return kPropertyList; }

}  // namespace Tandrel
