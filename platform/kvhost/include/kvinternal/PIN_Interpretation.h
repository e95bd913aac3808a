#pragma once
// The host's classic footage interpretations, imported by plug-ins: a record
// made for a footage, filled, set back on the footage and disposed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kvgp/KVGP_Types.h"

/// The capacity of an interpretation's importer-data buffer, in bytes.
inline constexpr std::size_t kPIN_ImporterDataCapacity = 4096;

/// A classic interpretation record.
struct PIN_ClassicInterpretation {
  uint32_t importerDataSize = 0;                   // bytes used in importerData
  uint8_t importerData[kPIN_ImporterDataCapacity]; // the importer's private data
};

/// *interpP = a new record holding the footage's current interpretation; the caller disposes it.
KVGP_Err PIN_CreateClassicInterpretation(KVGP_FootageH footage, PIN_ClassicInterpretation** interpP);
/// Sets the record on the footage. index -1 is the footage's own interpretation;
/// name (may be null) and the flag are kept for callers. A record whose size
/// exceeds the buffer is refused (KVGP_Err_BAD_PARAMETER).
KVGP_Err PIN_SetClassicInterpretation(KVGP_FootageH footage, const PIN_ClassicInterpretation* interp, int32_t index,
                                      const char* name, bool flag);
/// Disposes a record made by PIN_CreateClassicInterpretation.
KVGP_Err PIN_DisposeClassicInterpretation(PIN_ClassicInterpretation* interp);
/// *fileTypeP = the four-character file type of the footage's file ("R3D " for
/// cinema-raw files), 0 when the host names none.
KVGP_Err PIN_GetFootageFileType(KVGP_FootageH footage, KVGP_FourCC* fileTypeP);

namespace kvhost::internal {
/// The importer data last set on the footage (empty when none).
std::vector<uint8_t> ClassicImporterData(KVGP_FootageH footage);
/// Records made and not yet disposed.
std::size_t LiveClassicInterpretations();
}  // namespace kvhost::internal
