#pragma once
// Failures travel through the module as thrown integers: a non-zero result of
// a host call, thrown unchanged, or one of the module's own codes.
#include <cstdint>

#include "kvgp/KVGP_Types.h"

using HostErrorCode = int32_t;

/// A required host suite is missing, or the suite registry is asked for while none exists.
inline constexpr HostErrorCode kErrorMissingSuite = 13;
/// Tandrel's project library is not available, or it cannot load the project file.
inline constexpr HostErrorCode kErrorProjectNotLoaded = 10;
/// The project library reports the project's version as unsupported.
inline constexpr HostErrorCode kErrorUnsupportedProjectVersion = 11;
/// A host stream is not of the class a direct stream setter expects.
inline constexpr HostErrorCode kErrorWrongStreamClass = 3;
/// An effect parameter cannot be imported.
inline constexpr HostErrorCode kErrorEffectParameter = 6;
/// A title file among the footage (caught where it is thrown).
inline constexpr HostErrorCode kErrorTitleFile = -1;
/// A command or procedure whose work this build of the module does not carry.
inline constexpr HostErrorCode kErrorNotAvailable = 1;

/// Throws a non-zero host result as an integer, so a host call reads as one line.
inline void Check(KVGP_Err result) {
  if (result != 0) throw static_cast<HostErrorCode>(result);
}
