#pragma once
// The program's constants: effect match names, property and marker keys, the
// exchange name, identifiers, file extensions, dialog identifiers, the dialog
// station, host codes without a name and tick constants. Made once when the
// module loads, never changed.
#include <cstdint>
#include <string>

#include "qelcore/Guid.h"
#include "qelcore/ImmutableString.h"
#include "qelmediatypes/TickTime.h"

namespace Constants {

// ---- effect match names on the host's side ----
extern const std::u16string kHostMatchName_ThreeWayColorCorrector;  // "NVLR Three-Way Color Corrector"
extern const std::u16string kHostMatchName_GaussianBlur2;           // "NVLR Gaussian Blur 2"
extern const std::u16string kHostMatchName_GaussianBlur;            // "NVLR Gaussian Blur"
extern const std::u16string kHostMatchName_Geometry2;               // "NVLR Geometry2"
extern const std::u16string kHostMatchName_Oculane;                 // "NVLR Oculane"
extern const std::u16string kHostMatchName_Posterize;               // "NVLR Posterize"
extern const std::u16string kHostMatchName_Echo;                    // "NVLR Echo"
extern const std::u16string kHostMatchName_ProLevels;               // "NVLR Pro Levels"
extern const std::u16string kHostMatchName_AudStereoMixer;          // "NVLR Aud Stereo Mixer"

// ---- effect match names on Tandrel's side ----
extern const std::u16string kTandrelMatchName_ThreeWayColorCorrector;  // "KV.NVLR Three-Way Color Corrector"
extern const std::u16string kTandrelMatchName_Timewarp;                // "KV.NVLR Timewarp"
extern const std::u16string kTandrelMatchName_SubspaceStabilizer;      // "KV.NVLR SubspaceStabilizer"
extern const std::u16string kTandrelMatchName_CineonConverter2;        // "KV.NVLR Cineon Converter2"
extern const std::u16string kTandrelMatchName_CineonConverter;         // "KV.NVLR Cineon Converter"
extern const std::u16string kTandrelMatchName_TndlTimeWarp;            // "Tndl.TimeWarp"
extern const std::u16string kTandrelMatchName_KVCrop;                  // "KV.NVLR KVCrop"
extern const std::u16string kTandrelMatchName_GaussianBlur;            // "KV.NVLR Gaussian Blur"
extern const std::u16string kTandrelMatchName_Geometry;                // "KV.NVLR Geometry"
extern const std::u16string kTandrelMatchName_Oculane;                 // "KV.NVLR Oculane"
extern const std::u16string kTandrelMatchName_Levels;                  // "JQ.NVLR Levels"
extern const std::u16string kTandrelMatchName_ChannelVolumeStereo;     // "Internal Channel Volume Stereo"
extern const std::u16string kTandrelMatchName_GaussianBlur2;           // "KV.NVLR Gaussian Blur 2"
extern const std::u16string kTandrelMatchName_Echo;                    // "KV.NVLR Echo"
extern const std::u16string kTandrelMatchName_Posterize;               // "KV.NVLR Posterize"
extern const std::u16string kTandrelMatchName_KVMask;                  // "KV.NVLR KVMask"
extern const std::u16string kTandrelMatchName_Motion;                  // "KV.NVLR Motion"
extern const std::u16string kTandrelMatchName_Opacity;                 // "KV.NVLR Opacity"
extern const std::u16string kTandrelMatchName_VolumeMono;              // "Internal Volume Mono"
extern const std::u16string kTandrelMatchName_VolumeStereo;            // "Internal Volume Stereo"
/// The prefix Tandrel puts before host match names.
inline constexpr const char* kTandrelHostMatchNamePrefix = "KV.";

// ---- property and marker keys ----
extern const qelcore::ImmutableString kKey_KVCompID;                   // "KVCompID"
extern const qelcore::ImmutableString kKey_ProjectApplicationID;       // "WQ.Project.ApplicationID"
extern const qelcore::ImmutableString kKey_BuildVersionCreated;        // "WQ.BuildVersion.Created"
extern const qelcore::ImmutableString kKey_BuildVersionModified;       // "WQ.BuildVersion.Modified"
extern const qelcore::ImmutableString kKey_CopyPasteSequenceGUID;      // "CopyPasteSequenceGUID"
extern const qelcore::ImmutableString kKey_CopyPasteSequenceID;        // "CopyPasteSequenceID"
extern const qelcore::ImmutableString kKey_StillImagesDuration;        // "BE.Prefs.StillImages.Duration"
extern const qelcore::ImmutableString kKey_ColumnComment;              // "Column.PropertyText.Comment"
extern const qelcore::ImmutableString kKey_TrackTargeted;              // "WQ.TrackTargeted"
extern const qelcore::ImmutableString kKey_VideoTimeDisplayFormat;     // "WQ.Sequence.VideoTimeDisplayFormat"
extern const qelcore::ImmutableString kKey_ZeroPoint;                  // "WQ.ZeroPoint"
extern const qelcore::ImmutableString kKey_SequenceMarkerTarget;       // "ML.SequenceMarker.Target"
extern const qelcore::ImmutableString kKey_SequenceMarkerURL;          // "ML.SequenceMarker.URL"
/// What is written under kKey_ProjectApplicationID.
extern const std::u16string kApplicationID;                            // "Ondo"

// ---- exchange ----
inline constexpr const char* kExchangeName = "TandrelKovaneExchange";
/// The exchange name as an immutable string.
extern const qelcore::ImmutableString kExchangeNameImmutable;

// ---- identifiers ----
extern const qelcore::Guid kPlayerClassID;                 // C50F836C-F5ED-4b54-9316-D07E2F9B1DF6
extern const qelcore::Guid kPlayerClassID2;                // 23EA870E-788A-4a5b-BADE-33C5C509C8E8
extern const qelcore::Guid kAudioFilterID;                 // 5f697403-f2d5-11d5-abc4-bd5f5f1e5c80
extern const qelcore::Guid kMediaImporterID;               // BF7C0E58-488E-4211-9DAD-8A71D808748F
extern const qelcore::Guid kMediaImporterID2;              // ABBB22E3-1D4D-4c87-8BFF-3162577F0528
extern const qelcore::Guid kTitleFileID;                   // 5E71C0A4-E015-4877-9777-93C98F30DCAC

// ---- file extensions ----
extern const std::u16string kExtensionLayeredImage;        // ".kwx"
extern const std::u16string kExtensionTitle;               // ".tgx"
extern const std::u16string kExtensionTitle2;              // ".tdgx"

// ---- dialog identifiers of the sequence dialog ----
inline constexpr const char* kDialogID_SequencePopup = "sequencePopup";
inline constexpr const char* kDialogID_AudioCheckbox = "audioCheckbox";
inline constexpr const char* kDialogID_Dialog = "TndlProImport";
inline constexpr const char* kDialogID_ScriptResource = "tndl_dialog_script";
inline constexpr const char* kDialogID_ScriptResourceType = "txt";

// ---- messaging ----
/// The station the dialog dispatcher listens on.
extern const qelcore::ImmutableString kDialogStationName;  // "ml.xjportsupport.sdkdialogsuite"

// ---- host codes the suites' headers give no name ----
/// The marker flag of a cue point (the Marker Suite's GetMarkerFlag and SetMarkerFlag).
inline constexpr int32_t kMarkerFlagCuePoint = 1;

// ---- ticks ----
inline constexpr int64_t kTicksPerSecond = qelmediatypes::kTicksPerSecond;
/// Twelve hours, computed as a double and truncated.
inline constexpr int64_t kTwelveHoursInTicks = static_cast<int64_t>(static_cast<double>(kTicksPerSecond) * 43200.0);

}  // namespace Constants
