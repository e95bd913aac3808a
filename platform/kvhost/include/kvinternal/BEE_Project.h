#pragma once
// The host's project library calls imported by plug-ins.
#include "kvgp/KVGP_Types.h"

/// *formatP = the project's sound format (sample rate and three format
/// fields). A null or unknown project: KVGP_Err_BAD_HANDLE.
KVGP_Err BEE_GetProjectSoundFormat(KVGP_ProjectH project, KVGP_SoundFormat* formatP);
