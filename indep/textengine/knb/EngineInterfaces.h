#pragma once
// The global interfaces of the font engine, the graphics engine and the line
// and ink management that the client knows by name. Each one's table is
// built and loaded on first use, like the broker's own.
#include <cstdint>

#include "textengine/knb/ProcTable.h"

namespace KNB_T_MT {

struct EngineInterfaceInfo {
  const char* name;
  int32_t pairs;
};

/// The engine interfaces: 24 of the font engine, 85 of the graphics engine,
/// 6 of the line and ink management.
const EngineInterfaceInfo* EngineInterfaceList(int32_t& count) noexcept;

/// The table of a named engine interface; null for a name the client does
/// not know. A table that cannot be loaded sets its first procedure to null
/// and answers null from EnsureProcTable.
GlobalInterface* EngineInterface(const char* name);

/// Marks every engine table built so far as never loaded.
void InvalidateEngineInterfaces() noexcept;

/// The method and procedure names of pair i of an engine interface: the
/// pairs that the client calls have their own names, the others are named
/// "Slot<i>" and "<interface without Interface>Slot<i>Proc".
NamePair EnginePairName(const char* interfaceName, int32_t i);

}  // namespace KNB_T_MT
