// Every text constant of the module against the text it must hold, written
// out here letter for letter. A writer and a reader that share a constant
// agree with each other whatever it holds; only this table notices a typo in
// the constant itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Plugin/PluginTexts.h"
#include "export/EditingModes.h"
#include "export/ExportTexts.h"
#include "host/Constants.h"
#include "host/SuiteRegistry.h"
#include "import/ImportTexts.h"
#include "qelcore/utility/TextConversion.h"
#include "resources/DialogScript.h"
#include "resources/PluginPropertyList.h"
#include "resources/TandrelStrings.h"

namespace {

// Both sides are owned UTF-8 strings, so narrow, UTF-16 and immutable constants can share one
// table and one comparison.
struct TextRow {
  // The constant's spelling in the source, made by TEXT_ROW. It takes no part in the comparison
  // and only tells a failure which row is wrong.
  const char* name;
  std::string held;      // what the constant holds, as UTF-8
  std::string expected;  // the literal
};

// A null pointer becomes a visible text because building a std::string from null is undefined. A
// constant that is null then fails its own row and the remaining rows are still checked.
std::string Text(const char* s) { return s ? s : "(null)"; }
// Converting to UTF-8 lets the expected side be an ordinary narrow literal, whatever character
// type the constant has. Null is caught before the conversion, as for narrow text.
std::string Text(const char16_t* s) { return s ? qelcore::utility::UTF16ToUTF8(s) : "(null)"; }
std::string Text(const std::u16string& s) { return qelcore::utility::UTF16ToUTF8(s); }
// One overload for each type a constant may have; a constant of a further type needs its own
// overload before TEXT_ROW accepts it.
std::string Text(const qelcore::ImmutableString& s) { return s.ToUTF8(); }

// The constant is used twice: the # operator keeps its spelling, alias included, as in
// P::kImportCommand, and Text reads its value. Neighbouring string literals are joined by the
// compiler, so a long expected text may be split over several source lines and still be one
// argument.
#define TEXT_ROW(constant, literal) TextRow{#constant, Text(constant), literal}

// The comparison is exact, so letter case, double spaces and spaces at either end count:
// I::kLoadingSequence ends in a space and I::kLoadingProgress has one right after its equals sign.
// A constant takes part only once it has a row here, so adding one to the module means adding its
// row too, with the text typed out and not copied from the constant's name.
TEST(ModuleTexts, EveryTextConstantHoldsItsLiteral) {
  using namespace Constants;
  namespace P = Tandrel::PluginTexts;
  namespace I = Tandrel::ImportTexts;
  namespace E = Tandrel::ExportTexts;
  namespace A = Tandrel::ExportTexts::AudioPreview;
  namespace R = TandrelResources;
  // The rows hold the raw constants, before any lookup: a text that starts with $$$/ still has its
  // key, the equals sign and the default text, and #{rsquo} still stands where the user sees a
  // typographic apostrophe. The match names can't all be worked out from each other. NVLR Gaussian
  // Blur 2 with the prefix KV. gives Tandrel's name for that effect, but NVLR Geometry2 is matched
  // by KV.NVLR Geometry without the digit, and the levels effect starts with JQ. instead. That is
  // why both sets are written out in full.
  const std::vector<TextRow> rows = {
      // effect match names, the host's
      TEXT_ROW(kHostMatchName_ThreeWayColorCorrector, "NVLR Three-Way Color Corrector"),
      TEXT_ROW(kHostMatchName_GaussianBlur2, "NVLR Gaussian Blur 2"),
      TEXT_ROW(kHostMatchName_GaussianBlur, "NVLR Gaussian Blur"),
      TEXT_ROW(kHostMatchName_Geometry2, "NVLR Geometry2"),
      TEXT_ROW(kHostMatchName_Oculane, "NVLR Oculane"),
      TEXT_ROW(kHostMatchName_Posterize, "NVLR Posterize"),
      TEXT_ROW(kHostMatchName_Echo, "NVLR Echo"),
      TEXT_ROW(kHostMatchName_ProLevels, "NVLR Pro Levels"),
      TEXT_ROW(kHostMatchName_AudStereoMixer, "NVLR Aud Stereo Mixer"),
      // effect match names, Tandrel's
      TEXT_ROW(kTandrelMatchName_ThreeWayColorCorrector, "KV.NVLR Three-Way Color Corrector"),
      TEXT_ROW(kTandrelMatchName_Timewarp, "KV.NVLR Timewarp"),
      TEXT_ROW(kTandrelMatchName_SubspaceStabilizer, "KV.NVLR SubspaceStabilizer"),
      TEXT_ROW(kTandrelMatchName_CineonConverter2, "KV.NVLR Cineon Converter2"),
      TEXT_ROW(kTandrelMatchName_CineonConverter, "KV.NVLR Cineon Converter"),
      TEXT_ROW(kTandrelMatchName_TndlTimeWarp, "Tndl.TimeWarp"),
      TEXT_ROW(kTandrelMatchName_KVCrop, "KV.NVLR KVCrop"),
      TEXT_ROW(kTandrelMatchName_GaussianBlur, "KV.NVLR Gaussian Blur"),
      TEXT_ROW(kTandrelMatchName_Geometry, "KV.NVLR Geometry"),
      TEXT_ROW(kTandrelMatchName_Oculane, "KV.NVLR Oculane"),
      TEXT_ROW(kTandrelMatchName_Levels, "JQ.NVLR Levels"),
      TEXT_ROW(kTandrelMatchName_ChannelVolumeStereo, "Internal Channel Volume Stereo"),
      TEXT_ROW(kTandrelMatchName_GaussianBlur2, "KV.NVLR Gaussian Blur 2"),
      TEXT_ROW(kTandrelMatchName_Echo, "KV.NVLR Echo"),
      TEXT_ROW(kTandrelMatchName_Posterize, "KV.NVLR Posterize"),
      TEXT_ROW(kTandrelMatchName_KVMask, "KV.NVLR KVMask"),
      TEXT_ROW(kTandrelMatchName_Motion, "KV.NVLR Motion"),
      TEXT_ROW(kTandrelMatchName_Opacity, "KV.NVLR Opacity"),
      TEXT_ROW(kTandrelMatchName_VolumeMono, "Internal Volume Mono"),
      TEXT_ROW(kTandrelMatchName_VolumeStereo, "Internal Volume Stereo"),
      TEXT_ROW(kTandrelHostMatchNamePrefix, "KV."),
      // property and marker keys
      TEXT_ROW(kKey_KVCompID, "KVCompID"),
      TEXT_ROW(kKey_ProjectApplicationID, "WQ.Project.ApplicationID"),
      TEXT_ROW(kKey_BuildVersionCreated, "WQ.BuildVersion.Created"),
      TEXT_ROW(kKey_BuildVersionModified, "WQ.BuildVersion.Modified"),
      TEXT_ROW(kKey_CopyPasteSequenceGUID, "CopyPasteSequenceGUID"),
      TEXT_ROW(kKey_CopyPasteSequenceID, "CopyPasteSequenceID"),
      TEXT_ROW(kKey_StillImagesDuration, "BE.Prefs.StillImages.Duration"),
      TEXT_ROW(kKey_ColumnComment, "Column.PropertyText.Comment"),
      TEXT_ROW(kKey_TrackTargeted, "WQ.TrackTargeted"),
      TEXT_ROW(kKey_VideoTimeDisplayFormat, "WQ.Sequence.VideoTimeDisplayFormat"),
      TEXT_ROW(kKey_ZeroPoint, "WQ.ZeroPoint"),
      TEXT_ROW(kKey_SequenceMarkerTarget, "ML.SequenceMarker.Target"),
      TEXT_ROW(kKey_SequenceMarkerURL, "ML.SequenceMarker.URL"),
      TEXT_ROW(kApplicationID, "Ondo"),
      // exchange, files, dialog, messaging
      TEXT_ROW(kExchangeName, "TandrelKovaneExchange"),
      TEXT_ROW(kExchangeNameImmutable, "TandrelKovaneExchange"),
      TEXT_ROW(kExtensionLayeredImage, ".kwx"),
      TEXT_ROW(kExtensionTitle, ".tgx"),
      TEXT_ROW(kExtensionTitle2, ".tdgx"),
      TEXT_ROW(kDialogID_SequencePopup, "sequencePopup"),
      TEXT_ROW(kDialogID_AudioCheckbox, "audioCheckbox"),
      TEXT_ROW(kDialogID_Dialog, "TndlProImport"),
      TEXT_ROW(kDialogID_ScriptResource, "tndl_dialog_script"),
      TEXT_ROW(kDialogID_ScriptResourceType, "txt"),
      TEXT_ROW(kDialogStationName, "ml.xjportsupport.sdkdialogsuite"),
      // the plug-in shell
      TEXT_ROW(P::kImportCommand, "$$$/KV/TandrelImport/ImportProject=Nuvlar Tandrel Project..."),
      TEXT_ROW(P::kImportUndoName, "$$$/KV/TandrelImport/ImportProjectUndo=Import Tandrel Project"),
      TEXT_ROW(P::kProjectFileType, "$$$/KV/TandrelImport/TndlProjectType=Nuvlar Tandrel Project"),
      TEXT_ROW(P::kImportDialogTitle, "$$$/KV/TandrelImport/ImportProjectTitle=Import Nuvlar Tandrel Project"),
      TEXT_ROW(P::kUsageAction, "Menu Command"),
      TEXT_ROW(P::kUsageKindExporters, "Exporters"),
      TEXT_ROW(P::kUsageKindImporters, "Importers"),
      TEXT_ROW(P::kUsageFormat, "Nuvlar Tandrel"),
      TEXT_ROW(P::kUnsupportedVersion,
               "$$$/KV/TandrelImporter/Err/UnsupportedProjectVersion=Can#{rsquo}t load Tandrel project, this version "
               "is not supported"),
      TEXT_ROW(P::kExportSaveFailed,
               "$$$/KV/TandrelImport/Err/ExportSaveFailed=Can#{rsquo}t save the Nuvlar Tandrel project to the chosen "
               "file."),
      TEXT_ROW(P::kExportRefused,
               "$$$/KV/TandrelImport/Err/ExportRefused=Can#{rsquo}t export the project as a Nuvlar Tandrel project: "),
      TEXT_ROW(P::kCreateNamedDialogTypeName, ".?AVSDKCreateNamedDialog@ML@@"),
      TEXT_ROW(P::kPasteLayersUndoName, "$$$/KV/TandrelImport/PasteTandrelLayers=Paste Tandrel Layers"),
      TEXT_ROW(P::kPasteItemsUndoName, "$$$/KV/TandrelImport/PasterTandrelItems=Paste Tandrel Items"),
      TEXT_ROW(P::kExchangeHandleName, "Tandrel XML"),
      TEXT_ROW(kCannotAcquireSuiteText, "Cannot acquire a required suite."),
      // the importer
      TEXT_ROW(I::kAboutToLoadProject, "$$$/KV/TandrelImport/AboutToLoadProject=Loading Tandrel Project."),
      TEXT_ROW(I::kFinishedLoadingProject, "$$$/KV/TandrelImport/FinishedLoadingProject=Finished Loading Tandrel Project."),
      TEXT_ROW(I::kLoadingProgress, "$$$/KV/TandrelImport/LoadingProgress= % done."),
      TEXT_ROW(I::kLoadingSequence, "$$$/KV/TandrelImport/LoadingSequence=Loading Sequence "),
      TEXT_ROW(I::kAllSequences, "$$$/KV/KVGP/TandrelImport/ImportSequenceDialog/AllSequences=All Sequences"),
      // the exporter
      TEXT_ROW(E::kExportDialogTitle,
               "$$$/KV/KVGP/TandrelImport/ExportSaveAsDialog/ExportProjectAs=Export As Nuvlar Tandrel Project"),
      TEXT_ROW(E::kProjectExtension, "tdproj"),
      TEXT_ROW(E::kSolidPath, "1129270354"),
      TEXT_ROW(E::kCopyPasteProjectName, "CopyPasteProject"),
      TEXT_ROW(E::kCopyPasteSequenceName, "CopyPasteSequence"),
      // the audio preview
      TEXT_ROW(A::kWaitingForConform, "$$$/KV/AudioPlayer/WaitingForAudioInfoPal=Waiting for audio conforming."),
      TEXT_ROW(A::kDeviceNotResponding,
               "$$$/kv/RamPreview/AudioDeviceNotResponding=Unable to start audio playback. Please confirm your audio "
               "device is properly configured or change the driver selection in Preferences:Audio Hardware."),
      TEXT_ROW(A::kLogArea, "RTAudio"),
      TEXT_ROW(A::kLogEvent, "PlayDeviceFailure"),
      TEXT_ROW(A::kLogInverted, "Audio in > out pos.  Unexpected. Cannot play"),
      TEXT_ROW(A::kLogNoPreRoll, "Playback device didn't complete pre-roll in 10 seconds"),
      TEXT_ROW(A::kPreviewProjectName, "Default Project Title"),
      TEXT_ROW(A::kPlaybackSequenceName, "PlaybackComp"),
      // the property list
      TEXT_ROW(R::kVendor, "4KQX"),
      TEXT_ROW(R::kKind, "KVgx"),
      TEXT_ROW(R::kName, "$$$/KV/KVGP/Name/TandrelImport=Tandrel Import"),
      TEXT_ROW(R::kCategory, "Ignored"),
      TEXT_ROW(R::kEntryPoint, "GPMain_TandrelImport"),
  };
  // EXPECT and not ASSERT, so one run lists every wrong row, each with the name of its constant.
  for (const TextRow& row : rows) EXPECT_EQ(row.held, row.expected) << row.name;
}

// The string table: entry n is the key whose path ends in n with four digits,
// then "=" and its default text.
TEST(ModuleTexts, TheStringTableHoldsItsEntries) {
  // The position in this list is the entry number, so a text put in the middle moves the ones
  // behind it to other keys and other codes. Entries 2, 3, 4, 7, 9 and 10 are the texts the error
  // reporter shows for the codes with the same numbers; a new text belongs at the end.
  const char* defaults[] = {
      "Tandrel Project",
      "Timeline markers",
      "Only projects created with Tandrel are supported.",
      "Error reading project file.",
      "Unknown error.",
      "Some effects are missing and cannot be applied.",
      "Error reading effect info. Some effects will be skipped.",
      "No footage items found. No layers will be added to the comp.",
      "Sorry, Windows XP is required to import Tandrel files.",
      "Can#{rsquo}t locate the Tandrel library.",
      "Can#{rsquo}t load Tandrel project, the version number is wrong or the file is corrupt.",
      "All Sequences",
      "Nuvlar Tandrel Project (*.tdproj)",
      "Nuvlar Tandrel Importer Version: ",
      "Nuvlar Tandrel Project...",
  };
  // Has to stop the test on a mismatch, because the loop below runs to kStringCount and would read
  // past the end of defaults if the table were longer. The count is 15 here; the descriptor given
  // to the host counts 16, with its closing entry.
  ASSERT_EQ(TandrelResources::kStringCount, static_cast<int>(std::size(defaults)));
  for (int n = 0; n < TandrelResources::kStringCount; ++n) {
    // The key takes 20 characters of path, four digits and the equals sign, 25 in all, so 32 bytes
    // hold it with its terminator.
    char key[32];
    // The digits are padded with zeros: entry 7 has the key ending in 0007= and entry 14 the one
    // ending in 0014=.
    std::snprintf(key, sizeof key, "$$$/KV/Tandrel/LStr/%04d=", n);
    // The whole entry is compared, key and default text together, so a right text under a wrong
    // number fails as well. A null entry shows up as (null).
    EXPECT_EQ(Text(TandrelResources::kStrings[n]), std::string(key) + defaults[n]) << "entry " << n;
  }
}

// The identifiers, parsed from their texts: a typo in a digit changes the GUID.
TEST(ModuleTexts, EveryIdentifierHoldsItsText) {
  using namespace Constants;
  namespace M = Tandrel::EditingModes;
  // Pointers let the table refer to the constants themselves without copying them. The texts mix
  // upper and lower case hex digits; that makes no difference, since the comparison is between
  // parsed values and not between spellings.
  const std::vector<std::pair<const qelcore::Guid*, const char*>> rows = {
      {&kPlayerClassID, "C50F836C-F5ED-4b54-9316-D07E2F9B1DF6"},
      {&kPlayerClassID2, "23EA870E-788A-4a5b-BADE-33C5C509C8E8"},
      {&kAudioFilterID, "5f697403-f2d5-11d5-abc4-bd5f5f1e5c80"},
      {&kMediaImporterID, "BF7C0E58-488E-4211-9DAD-8A71D808748F"},
      {&kMediaImporterID2, "ABBB22E3-1D4D-4c87-8BFF-3162577F0528"},
      {&kTitleFileID, "5E71C0A4-E015-4877-9777-93C98F30DCAC"},
      {&M::kDefault, "9678AF98-A7B7-4bdb-B477-7AC9C8DF4A4E"},
      {&M::kNTSC720x480, "0F3C7317-CF5D-44e8-8B19-1BC6D7B05CE6"},
      {&M::kPAL720x576, "E2E6D6B0-7E3D-4455-BF93-0D9C3C791E4E"},
      {&M::k23976_720x480, "7429196E-B800-4662-BCE0-8AB2B5C223F1"},
      {&M::kHD1920x1080, "1B90EC9C-344A-42d2-8B34-E4391919B532"},
      {&M::k23976_1920x1080, "5C9682BA-D9C7-4189-A5B8-26674E4061D2"},
      {&M::kNTSCHD1280x720, "76A0F529-A7F6-4c16-9B68-59F8B6F61EFF"},
      {&M::kNTSC720x486, "08FB40FD-7312-4d98-ADCC-E92D0B92F840"},
      {&M::kHD1440x1080, "A3D8B249-05D3-43b8-8443-B74608FD0638"},
      {&M::kHD1280x720, "C7198254-00C4-446d-BEB0-2F506EABC549"},
      {&M::kUnselected, "6E7F2ECA-ECB1-4fb9-93A3-0D2EFDD101E9"},
      {&M::kCaptureFormatA, "0AE2B9B7-6EFC-424f-AADF-1A2DEDD5E8FF"},
      {&M::kCaptureFormatB, "DE3875DB-8246-46c9-AF7C-F3F5305C4873"},
      {&M::kCaptureFormatC, "AE351743-B529-451e-A2D4-9CCF1AD8D8B6"},
  };
  // The failure message prints the expected text, which has to be looked up in the table above to
  // find the constant it belongs to.
  for (const auto& [guid, text] : rows) EXPECT_EQ(*guid, qelcore::Guid::FromString(text)) << text;
}

// The sequence dialog's localisable labels live in its layout script.
TEST(ModuleTexts, TheDialogScriptCarriesItsLabels) {
  // Built from pointer and size, so the copy has exactly the resource's length and doesn't depend
  // on a terminating zero.
  const std::string script(TandrelResources::kDialogScript, TandrelResources::kDialogScriptSize);
  // The quotes are part of what is searched for. They pin both ends of a text, so a label with an
  // extra word at its end, or an identifier that merely begins the same way, is not accepted. The
  // three identifiers are the same texts that the rows above demand of kDialogID_SequencePopup,
  // kDialogID_AudioCheckbox and kDialogID_Dialog, which keeps the script and the code that names
  // its controls in step.
  for (const char* label : {"\"$$$/KV/TandrelImport/ImportDialog=Tandrel Importer\"",
                            "\"$$$/KV/TandrelImport/SequencePopup=Select Sequence:\"",
                            "\"$$$/KV/TandrelImport/AudioCheckbox=Import Audio\"", "identifier:'sequencePopup'",
                            "identifier:'audioCheckbox'", "identifier:'TndlProImport'"})
    EXPECT_NE(script.find(label), std::string::npos) << label;
}

}  // namespace
