/*
 * Holds the module's texts in one array and names some of their positions. An entry is a key, an
 * equals sign and the text, and the digits that end the key equal the entry's index. A text
 * inserted in the middle would shift the numbers below it, so new ones belong at the end.
 */
#pragma once
// The module's string table: localisable texts handed to the host's String
// suite, fetched back by number.
namespace TandrelResources {

// Must match the list: a larger count leaves null pointers at the end, a smaller one does not
// compile.
inline constexpr int kStringCount = 15;
inline constexpr const char* kStrings[kStringCount] = {
    "$$$/KV/Tandrel/LStr/0000=Tandrel Project",
    "$$$/KV/Tandrel/LStr/0001=Timeline markers",
    "$$$/KV/Tandrel/LStr/0002=Only projects created with Tandrel are supported.",
    "$$$/KV/Tandrel/LStr/0003=Error reading project file.",
    "$$$/KV/Tandrel/LStr/0004=Unknown error.",
    "$$$/KV/Tandrel/LStr/0005=Some effects are missing and cannot be applied.",
    "$$$/KV/Tandrel/LStr/0006=Error reading effect info. Some effects will be skipped.",
    "$$$/KV/Tandrel/LStr/0007=No footage items found. No layers will be added to the comp.",
    "$$$/KV/Tandrel/LStr/0008=Sorry, Windows XP is required to import Tandrel files.",
    "$$$/KV/Tandrel/LStr/0009=Can#{rsquo}t locate the Tandrel library.",
    "$$$/KV/Tandrel/LStr/0010=Can#{rsquo}t load Tandrel project, the version number is wrong or the file is corrupt.",
    "$$$/KV/Tandrel/LStr/0011=All Sequences",
    "$$$/KV/Tandrel/LStr/0012=Nuvlar Tandrel Project (*.tdproj)",
    "$$$/KV/Tandrel/LStr/0013=Nuvlar Tandrel Importer Version: ",
    "$$$/KV/Tandrel/LStr/0014=Nuvlar Tandrel Project...",
};

/// Entries fetched by number.
inline constexpr int kStringUnknownError = 4;
inline constexpr int kStringSaveDialogFilter = 12;
// This text ends in a space, ready for the version that follows it.
inline constexpr int kStringVersionPrefix = 13;
inline constexpr int kStringExportCommand = 14;

}  // namespace TandrelResources
