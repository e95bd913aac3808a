#pragma once
// Whether the audio of a project or sequence still needs conforming before it plays.
#include "VRT/Interface.h"
#include "VRT/Messaging.h"

namespace ML {

class ConformUtils {
public:
  /// True when some audio of the project or sequence is not conformed yet; with
  /// doConform the conform is started (answers false here unless SetNeedsConformForTesting).
  static bool NeedsConform(const VRT::InterfaceRef<VRT::IUnknown>& projectOrSequence, bool doConform, const VRT::StationID& station,
                           const VRT::InterfaceRef<VRT::IUnknown>& abort = {}, const VRT::InterfaceRef<VRT::IUnknown>& progress = {});
  /// Makes NeedsConform answer value for the next count calls (count < 0: always).
  static void SetNeedsConformForTesting(bool value, int count = -1);
};

}  // namespace ML
