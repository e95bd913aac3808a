/*
 * Translates blend-mode codes into host transfer modes through a table indexed by the code itself.
 */
#include "import/OpacityRules.h"

#include <iterator>

namespace Tandrel {

int32_t BlendModeToTransferMode(uint32_t code) {
  static const int32_t kModes[] = {15, 28, 27, 10, 36, 26, 3,  25, 9,  34, 13, 11, 35, 30,
                                   29, 31, 16, 5,  2,  7,  33, 14, 6,  8,  32, 37, 38};
  // Code 3 gives 10; code 27 is past the last entry and gives 2.
  return code < std::size(kModes) ? kModes[code] : 2;
}

}  // namespace Tandrel
