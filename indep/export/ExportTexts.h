#pragma once
// The texts the exporter shows or writes: the save dialog's title, the
// project files' extension, the path that marks a solid's media, the names
// of a copy's project and sequence, and the audio preview's messages, log
// lines and names.
namespace Tandrel::ExportTexts {

inline constexpr const char* kExportDialogTitle =
    "$$$/KV/KVGP/TandrelImport/ExportSaveAsDialog/ExportProjectAs=Export As Nuvlar Tandrel Project";
inline constexpr const char16_t* kProjectExtension = u"tdproj";
/// The decimal text of 0x434F4C52.
inline constexpr const char16_t* kSolidPath = u"1129270354";
inline constexpr const char16_t* kCopyPasteProjectName = u"CopyPasteProject";
inline constexpr const char16_t* kCopyPasteSequenceName = u"CopyPasteSequence";

namespace AudioPreview {
inline constexpr const char* kWaitingForConform =
    "$$$/KV/AudioPlayer/WaitingForAudioInfoPal=Waiting for audio conforming.";
inline constexpr const char* kDeviceNotResponding =
    "$$$/kv/RamPreview/AudioDeviceNotResponding=Unable to start audio playback. Please confirm your audio device is "
    "properly configured or change the driver selection in Preferences:Audio Hardware.";
inline constexpr const char* kLogArea = "RTAudio";
inline constexpr const char* kLogEvent = "PlayDeviceFailure";
inline constexpr const char* kLogInverted = "Audio in > out pos.  Unexpected. Cannot play";
inline constexpr const char* kLogNoPreRoll = "Playback device didn't complete pre-roll in 10 seconds";
inline constexpr const char16_t* kPreviewProjectName = u"Default Project Title";
inline constexpr const char16_t* kPlaybackSequenceName = u"PlaybackComp";
}  // namespace AudioPreview

}  // namespace Tandrel::ExportTexts
