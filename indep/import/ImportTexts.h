/*
 * Texts in the host's localisable form, a "$$$/" key, then "=", then the default wording. They
 * must pass through a ZString conversion before display, as the graphic composition's name does;
 * shown raw, the key would appear too.
 */
#pragma once
// The localisable texts the importer shows.
namespace Tandrel::ImportTexts {

inline constexpr const char* kAboutToLoadProject = "$$$/KV/TandrelImport/AboutToLoadProject=Loading Tandrel Project.";
inline constexpr const char* kFinishedLoadingProject =
    "$$$/KV/TandrelImport/FinishedLoadingProject=Finished Loading Tandrel Project.";
inline constexpr const char* kLoadingProgress = "$$$/KV/TandrelImport/LoadingProgress= % done.";
inline constexpr const char* kLoadingSequence = "$$$/KV/TandrelImport/LoadingSequence=Loading Sequence ";
inline constexpr const char* kGraphicName = "$$$/KV/TandrelImport/Graphic=Graphic";
inline constexpr const char* kMaskLayerName = "$$$/KV/TandrelImport/Mask=Mask Layer";
inline constexpr const char* kAllSequences = "$$$/KV/KVGP/TandrelImport/ImportSequenceDialog/AllSequences=All Sequences";

}  // namespace Tandrel::ImportTexts
