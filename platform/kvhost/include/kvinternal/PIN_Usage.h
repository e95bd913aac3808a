#pragma once
// The host's usage tracking of file formats, imported by plug-ins.
#include <string>

/// Records one use of a file format: a narrow kind ("Importers"), a narrow
/// action ("Menu Command") and the UTF-16 format name.
void PIN_LantrelTrackFileFormatUsage(const char* kind, const char* action, const char16_t* format);
