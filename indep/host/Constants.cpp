/*
 * Defines the values that Constants.h declares, as namespace-scope objects built while the module
 * loads. They share one init priority, so they are constructed from top to bottom, ahead of
 * globals with no priority of their own; such globals may read them in their constructors, while
 * one with a number below 1000 would find them unbuilt. The conversion and parsing functions
 * called here run equally early and must not lean on ordinary globals of the module. The include
 * matters for linkage: without its extern declaration a const object here would be private to this
 * file.
 */
#include "host/Constants.h"

#include "qelcore/utility/TextConversion.h"

// The constants are made before anything else of the module runs at load,
// the module's attach hook included.
#define TANDREL_CONSTANT __attribute__((init_priority(1000)))

namespace Constants {
namespace {
// Makes a new UTF-16 string from a UTF-8 literal, so the names below can be written as plain text.
std::u16string W(const char* text) { return qelcore::utility::UTF8ToUTF16(text); }
}  // namespace

const std::u16string kHostMatchName_ThreeWayColorCorrector TANDREL_CONSTANT = W("NVLR Three-Way Color Corrector");
// The next name, "NVLR Gaussian Blur", is a prefix of this one, so names have to be compared
// whole; a prefix test would take one effect for the other.
const std::u16string kHostMatchName_GaussianBlur2 TANDREL_CONSTANT = W("NVLR Gaussian Blur 2");
const std::u16string kHostMatchName_GaussianBlur TANDREL_CONSTANT = W("NVLR Gaussian Blur");
const std::u16string kHostMatchName_Geometry2 TANDREL_CONSTANT = W("NVLR Geometry2");
const std::u16string kHostMatchName_Oculane TANDREL_CONSTANT = W("NVLR Oculane");
const std::u16string kHostMatchName_Posterize TANDREL_CONSTANT = W("NVLR Posterize");
const std::u16string kHostMatchName_Echo TANDREL_CONSTANT = W("NVLR Echo");
const std::u16string kHostMatchName_ProLevels TANDREL_CONSTANT = W("NVLR Pro Levels");
const std::u16string kHostMatchName_AudStereoMixer TANDREL_CONSTANT = W("NVLR Aud Stereo Mixer");
// This is the host name with "KV." in front: "KV." + "NVLR Three-Way Color Corrector". Several
// names below do not follow that pattern, so adding or removing the prefix does not replace a
// lookup.
const std::u16string kTandrelMatchName_ThreeWayColorCorrector TANDREL_CONSTANT = W("KV.NVLR Three-Way Color Corrector");
const std::u16string kTandrelMatchName_Timewarp TANDREL_CONSTANT = W("KV.NVLR Timewarp");
const std::u16string kTandrelMatchName_SubspaceStabilizer TANDREL_CONSTANT = W("KV.NVLR SubspaceStabilizer");
// There is no space before the 2 here, unlike "KV.NVLR Gaussian Blur 2"; the spelling is part of
// the value.
const std::u16string kTandrelMatchName_CineonConverter2 TANDREL_CONSTANT = W("KV.NVLR Cineon Converter2");
const std::u16string kTandrelMatchName_CineonConverter TANDREL_CONSTANT = W("KV.NVLR Cineon Converter");
const std::u16string kTandrelMatchName_TndlTimeWarp TANDREL_CONSTANT = W("Tndl.TimeWarp");
const std::u16string kTandrelMatchName_KVCrop TANDREL_CONSTANT = W("KV.NVLR KVCrop");
const std::u16string kTandrelMatchName_GaussianBlur TANDREL_CONSTANT = W("KV.NVLR Gaussian Blur");
// Prefixing the host's "NVLR Geometry2" would give "KV.NVLR Geometry2", which is not this name, so
// the pair has to be matched explicitly.
const std::u16string kTandrelMatchName_Geometry TANDREL_CONSTANT = W("KV.NVLR Geometry");
const std::u16string kTandrelMatchName_Oculane TANDREL_CONSTANT = W("KV.NVLR Oculane");
// The prefix is "JQ." rather than "KV.", and the host constant says "Pro Levels", so neither name
// can be derived from the other.
const std::u16string kTandrelMatchName_Levels TANDREL_CONSTANT = W("JQ.NVLR Levels");
// The "Internal" names carry no prefix at all; stripping three characters from them would damage
// them.
const std::u16string kTandrelMatchName_ChannelVolumeStereo TANDREL_CONSTANT = W("Internal Channel Volume Stereo");
const std::u16string kTandrelMatchName_GaussianBlur2 TANDREL_CONSTANT = W("KV.NVLR Gaussian Blur 2");
const std::u16string kTandrelMatchName_Echo TANDREL_CONSTANT = W("KV.NVLR Echo");
const std::u16string kTandrelMatchName_Posterize TANDREL_CONSTANT = W("KV.NVLR Posterize");
const std::u16string kTandrelMatchName_KVMask TANDREL_CONSTANT = W("KV.NVLR KVMask");
const std::u16string kTandrelMatchName_Motion TANDREL_CONSTANT = W("KV.NVLR Motion");
const std::u16string kTandrelMatchName_Opacity TANDREL_CONSTANT = W("KV.NVLR Opacity");
const std::u16string kTandrelMatchName_VolumeMono TANDREL_CONSTANT = W("Internal Volume Mono");
const std::u16string kTandrelMatchName_VolumeStereo TANDREL_CONSTANT = W("Internal Volume Stereo");
// The keys are immutable strings built from narrow text, not UTF-16 strings like the match names;
// the string_view takes its length from the terminating null.
const qelcore::ImmutableString kKey_KVCompID TANDREL_CONSTANT{std::string_view("KVCompID")};
const qelcore::ImmutableString kKey_ProjectApplicationID TANDREL_CONSTANT{std::string_view("WQ.Project.ApplicationID")};
const qelcore::ImmutableString kKey_BuildVersionCreated TANDREL_CONSTANT{std::string_view("WQ.BuildVersion.Created")};
const qelcore::ImmutableString kKey_BuildVersionModified TANDREL_CONSTANT{std::string_view("WQ.BuildVersion.Modified")};
const qelcore::ImmutableString kKey_CopyPasteSequenceGUID TANDREL_CONSTANT{std::string_view("CopyPasteSequenceGUID")};
const qelcore::ImmutableString kKey_CopyPasteSequenceID TANDREL_CONSTANT{std::string_view("CopyPasteSequenceID")};
const qelcore::ImmutableString kKey_StillImagesDuration TANDREL_CONSTANT{std::string_view("BE.Prefs.StillImages.Duration")};
const qelcore::ImmutableString kKey_ColumnComment TANDREL_CONSTANT{std::string_view("Column.PropertyText.Comment")};
const qelcore::ImmutableString kKey_TrackTargeted TANDREL_CONSTANT{std::string_view("WQ.TrackTargeted")};
const qelcore::ImmutableString kKey_VideoTimeDisplayFormat TANDREL_CONSTANT{std::string_view("WQ.Sequence.VideoTimeDisplayFormat")};
const qelcore::ImmutableString kKey_ZeroPoint TANDREL_CONSTANT{std::string_view("WQ.ZeroPoint")};
const qelcore::ImmutableString kKey_SequenceMarkerTarget TANDREL_CONSTANT{std::string_view("ML.SequenceMarker.Target")};
const qelcore::ImmutableString kKey_SequenceMarkerURL TANDREL_CONSTANT{std::string_view("ML.SequenceMarker.URL")};
// The value is UTF-16 although its key, kKey_ProjectApplicationID, is an immutable string.
const std::u16string kApplicationID TANDREL_CONSTANT = W("Ondo");
const qelcore::Guid kPlayerClassID TANDREL_CONSTANT = qelcore::Guid::FromString("C50F836C-F5ED-4b54-9316-D07E2F9B1DF6");
const qelcore::Guid kPlayerClassID2 TANDREL_CONSTANT = qelcore::Guid::FromString("23EA870E-788A-4a5b-BADE-33C5C509C8E8");
const qelcore::Guid kAudioFilterID TANDREL_CONSTANT = qelcore::Guid::FromString("5f697403-f2d5-11d5-abc4-bd5f5f1e5c80");
const qelcore::Guid kMediaImporterID TANDREL_CONSTANT = qelcore::Guid::FromString("BF7C0E58-488E-4211-9DAD-8A71D808748F");
const qelcore::Guid kMediaImporterID2 TANDREL_CONSTANT = qelcore::Guid::FromString("ABBB22E3-1D4D-4c87-8BFF-3162577F0528");
const qelcore::Guid kTitleFileID TANDREL_CONSTANT = qelcore::Guid::FromString("5E71C0A4-E015-4877-9777-93C98F30DCAC");
// The extensions include their dot, so they compare only with text that keeps it. ".tdgx" does not
// end in ".tgx", so title files need a test for both.
const std::u16string kExtensionLayeredImage TANDREL_CONSTANT = W(".kwx");
const std::u16string kExtensionTitle TANDREL_CONSTANT = W(".tgx");
const std::u16string kExtensionTitle2 TANDREL_CONSTANT = W(".tdgx");
const qelcore::ImmutableString kDialogStationName TANDREL_CONSTANT = qelcore::ImmutableString::Static("ml.xjportsupport.sdkdialogsuite");
// Built from the constexpr kExchangeName, so the two forms cannot drift apart and the source is
// ready whatever the construction order.
const qelcore::ImmutableString kExchangeNameImmutable TANDREL_CONSTANT{std::string_view(kExchangeName)};

}  // namespace Constants
