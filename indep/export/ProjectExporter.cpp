/*
 * Sets up a conversion of the open host project and drives its save. ExportProjectAs asks for a
 * target, takes the default rate and size from the first composition, builds the project settings,
 * creates the project in memory, converts items, then fills sequences, and finally stamps and
 * saves. The members carry the state between those steps: the default rate and frame size feed
 * BuildProjectSettings, which in turn leaves the audio sample duration for the converters. The
 * order matters, because the settings must exist before the project and the items before their
 * sequences.
 */
#include "export/ProjectExporter.h"

#include <cmath>

#include "export/ExportTexts.h"
#include "export/ProjectStamp.h"
#include "export/PropertyWrites.h"
#include "export/TickMath.h"
#include "export/WritableValues.h"
#include "host/Constants.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "kvinternal/U_Strings.h"
#include "qelcore/utility/TextConversion.h"
#include "resources/TandrelStrings.h"
#include "VRT/ClassFactory.h"
#include "VRT/PathUtils.h"
#include "VRT/Time.h"
#include "qelmediatypes/TimeDisplay.h"

namespace Tandrel {
namespace {

using ExportTexts::kExportDialogTitle;
using ExportTexts::kProjectExtension;
// Counted in frames, so it depends on the rate WritePreferences stores with it: 150 frames at 30
// per second is five seconds.
constexpr uint32_t kStillImageDurationFrames = 150;

std::time_t SystemClock() { return std::time(nullptr); }
// One clock for the whole process, not one per exporter: replacing it affects the stamp of any
// later export.
ProjectExporter::Clock gClock = &SystemClock;

}  // namespace

// A null clock puts the system clock back, so gClock can be called without a test.
void ProjectExporter::SetClock(Clock clock) { gClock = clock ? clock : &SystemClock; }

ProjectExporter::ProjectExporter(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable)
    : mPluginID(pluginID), mSuites(suites), mStringTable(stringTable) {
  WritePreferences();
}

ProjectExporter::ProjectExporter(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable,
                                 uint32_t frameWidth, uint32_t frameHeight, qelmediatypes::FrameRate frameRate, bool a,
                                 bool b, bool c)
    : mFrameRate(frameRate),
      mPluginID(pluginID),
      mSuites(suites),
      mStringTable(stringTable),
      mFrameWidth(frameWidth),
      mFrameHeight(frameHeight),
      mOfflineFilters(!a),
      mOfflineMedia(!b),
      mAudioPreview(c) {
  WritePreferences();
  // Must stay in the body, after the members are set: with a null composition it reads the default
  // rate and size, and it asks the host for the sound format through mSuites.
  mProjectSettings = BuildProjectSettings(nullptr);
}

// The clips, the sequence and the bins cleared here are released before the project they were made
// for, and the settings go last.
ProjectExporter::~ProjectExporter() {
  ClearClipRecords();
  mBinsByFolderID.clear();
  mFilledCompositions.clear();
  mClipRecords.clear();
  mCopyPasteSequence.Reset();
  mClipsByItem.clear();
  mProject.Reset();
  mProjectSettings.Reset();
}

// These go into the backend's own property set rather than into a project, so constructing an
// exporter is enough to change them. A read-only duration is reported as a warning and the export
// goes on.
void ProjectExporter::WritePreferences() {
  const BE::IPropertySetRef prefs = RequirePropertySet(BE::GetBackend());
  if (prefs->IsReadOnly(Constants::kKey_StillImagesDuration))
    PostReadOnlyPropertyWarning(prefs, Constants::kKey_StillImagesDuration);
  else
    prefs->SetValue(Constants::kKey_StillImagesDuration, BE::PropertyValue::UInt32(kStillImageDurationFrames), false);
  SetPropertyValueOrWarn(prefs, BE::kPrefsStillImagesDefaultFramerate, VRT::kFrameRate_Video30.GetTicksPerFrame(), false);
}

void ProjectExporter::ClearClipRecords() { mClipRecords.clear(); }

// Readies track allocation for a new sequence only: the project, its settings and the clips
// converted so far stay.
void ProjectExporter::Reset() {
  mCopyPasteSequence.Reset();
  ClearClipRecords();
}

int32_t ProjectExporter::AllocateTrackIndex(KVGP_CompH comp, const qelcore::Guid& mediaType, int64_t start, int64_t end) {
  // The list is made on a composition's first request. Separate lists let clips at the same time
  // in two compositions be placed without regard to each other.
  std::unique_ptr<ClipRecordList>& records = mClipRecords[reinterpret_cast<uintptr_t>(comp)];
  if (!records) records = std::make_unique<ClipRecordList>();
  return records->AllocateTrackIndex(mediaType, start, end);
}

void ProjectExporter::GetCompositionFrameSize(KVGP_CompH comp, uint32_t& width, uint32_t& height) const {
  width = mFrameWidth;
  height = mFrameHeight;
  if (!comp) return;
  const auto [w, h] = HostReads::ItemDimensions(*mSuites, HostReads::CompItem(*mSuites, comp));
  // Width and height fall back separately: a composition reported as 0 x 1080 with defaults of 720
  // x 480 comes out as 720 x 1080.
  if (w > 0) width = static_cast<uint32_t>(w);
  if (h > 0) height = static_cast<uint32_t>(h);
}

void ProjectExporter::GetLayerSourceFrameSize(const HostReads::Layer& layer, uint32_t& width, uint32_t& height) const {
  const auto [w, h] = HostReads::LayerSourceDimensions(*mSuites, layer);
  // Here both numbers must be positive, so the pair is never mixed: a source of 0 x 1080 takes
  // both from the composition.
  if (w > 0 && h > 0) {
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return;
  }
  GetCompositionFrameSize(HostReads::LayerParentComp(*mSuites, layer), width, height);
}

// ---------------------------------------------------------------- Export As

void ProjectExporter::ExportProjectAs() {
  const std::u16string defaultPart = VRT::PathUtils::GetFilePart(HostReads::ProjectFileName(*mSuites));
  std::u16string fullPath, fileName;
  // Leaves before any member is touched, so a cancelled export keeps the exporter's earlier
  // project and defaults.
  if (!ShowExportSaveDialog(defaultPart, fullPath, fileName)) return;

  // The host project stays as it is while it is converted: each item's facts are read once.
  const HostReads::ItemFactsScope facts;
  // Has to run before the settings are built, which use these members as fallback. Without a
  // composition the current rate and size stay, and first below is null.
  ReadFirstCompositionDefaults();
  const KVGP_CompH first = FindFirstComposition();
  mProjectSettings = BuildProjectSettings(first);

  const BE::IBackendRef backend = BE::GetBackend();
  mProject = backend->CreateProject(fileName, mProjectSettings, VRT::InterfaceRef<VRT::IUnknown>(), false);
  if (!mProject) throw VRT::NullInterfaceException();

  // The first pass makes the clips and sequences that the second pass fills with layers; saving
  // comes last so that the file holds both.
  ExportProjectItems(mProject);
  ExportCompositionSequences(mProject);
  StampAndSaveProject(mProject, fullPath, gClock());
}

bool ProjectExporter::ShowExportSaveDialog(const std::u16string& defaultFilePart, std::u16string& fullPath,
                                           std::u16string& fileName) {
  const std::u16string title = U_ZStringToUTF16String(kExportDialogTitle);
  const char* filterText = mSuites->StringSuite()->GetString(mStringTable, TandrelResources::kStringSaveDialogFilter);
  qelui::dialogs::FileDialogFilterList filters;
  filters.push_back({U_MBToUTF16String(filterText), kProjectExtension, kProjectExtension});
  const std::u16string defaultName = defaultFilePart + u"." + kProjectExtension;
  void* parent = WS_GetMainTopLevelWindow();
  const std::u16string startFolder = GetDefaultDirUTF16Str(kFILE_DefaultDirProjectExport);

  FILE_SaveTarget target;
  const int32_t response = FILE_DoSaveDialog(parent, startFolder, title, std::u16string(), std::u16string(), 0, filters,
                                             0, defaultName, target, false, nullptr, nullptr);
  // On any other response the output strings and the remembered folder are left unchanged.
  if (response != kFILE_ResponseAccepted) return false;
  fileName = target.name;
  fullPath = target.fullPath;
  // Stored under the key that startFolder was read from, so the next dialog can open in the folder
  // just chosen.
  SetDefaultDirFromUTF16Path(kFILE_DefaultDirProjectExport, fullPath);
  return true;
}

void ProjectExporter::ReadFirstCompositionDefaults() {
  const KVGP_CompH comp = FindFirstComposition();
  if (!comp) return;
  mFrameRate = HostReads::CompFrameDuration(*mSuites, comp);
  const auto [w, h] = HostReads::ItemDimensions(*mSuites, HostReads::CompItem(*mSuites, comp));
  // Clamped before the cast, since a negative dimension would turn into a huge unsigned one: -1
  // would become 4294967295.
  mFrameWidth = static_cast<uint32_t>(std::max(w, 0));
  mFrameHeight = static_cast<uint32_t>(std::max(h, 0));
}

KVGP_CompH ProjectExporter::FindFirstComposition() {
  // A null item both starts the walk and ends it.
  for (KVGP_ItemH item = HostReads::NextItem(*mSuites, nullptr); item; item = HostReads::NextItem(*mSuites, item))
    if (HostReads::ItemType(*mSuites, item) == KVGP_ItemType_COMP) return HostReads::ItemComp(*mSuites, item);
  return nullptr;
}

// ---------------------------------------------------------------- settings

uint32_t ProjectExporter::VideoTimeDisplay(qelmediatypes::FrameRate rate, bool dropFrame) {
  return qelmediatypes::GetTimeDisplayForFrameRate(rate, dropFrame, false, qelmediatypes::kTimeDisplay_2997DropTimecode,
                                                   false);
}

// Gathers rate, pixel aspect, and frame size first, because the editing mode is chosen from all of
// them; the capture format and the field type then follow from that mode. Any interface that
// cannot be had throws, so a caller never gets half-filled settings.
BE::IProjectSettingsRef ProjectExporter::BuildProjectSettings(KVGP_CompH comp) {
  auto settings = VRT::CreateClassInstanceRef<BE::IProjectSettings>(BE::kProjectSettingsClassID);
  if (!settings) throw VRT::NullInterfaceException();
  const BE::IVideoSettingsRef video = settings->GetVideoSettings();
  if (!video) throw VRT::NullInterfaceException();

  qelmediatypes::FrameRate rate = qelmediatypes::kFrameRate_Zero;
  qelmediatypes::PixelAspectRatio par;
  bool dropFrame = false;
  if (comp) {
    rate = HostReads::CompFrameDuration(*mSuites, comp);
    const KVGP_Ratio ratio = HostReads::ItemPixelAspectRatio(*mSuites, HostReads::CompItem(*mSuites, comp));
    par = WritablePixelAspectRatio(ratio);
    video->SetPixelAspectRatio(par);
    dropFrame = HostReads::CompDropFrame(*mSuites, comp);
  } else {
    rate = mFrameRate;
    // With no composition the new settings' own pixel aspect is kept, and read back only so that
    // the editing mode is matched against it.
    par = video->GetPixelAspectRatio();
  }
  video->SetFrameRate(rate);
  settings->SetTimeDisplay(VideoTimeDisplay(rate, dropFrame));

  uint32_t width = mFrameWidth, height = mFrameHeight;
  if (comp) GetCompositionFrameSize(comp, width, height);
  video->SetFrameRect(BE::FrameRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});

  const KVGP_SoundFormat sound = HostReads::ProjectSoundFormat(*mSuites);
  // Kept in the member even when it is kNoTicks; the settings then hold on to their own sample
  // duration.
  mAudioSampleDuration = WritableSampleDuration(sound.sample_rate);
  // The settings carry the project's audio too, so sequences made from them
  // get its sample rate and channels rather than the library's defaults.
  if (mAudioSampleDuration != qelmediatypes::kNoTicks) settings->SetAudioSampleDuration(mAudioSampleDuration);
  // Only a count of exactly 1 is mono: 2 channels, 6 or a reported 0 all become stereo.
  settings->SetAudioChannelType(sound.num_channels == 1 ? TVM::AudioChannelType::kMono : TVM::AudioChannelType::kStereo);

  const EditingModeChoice mode = ChooseEditingMode(width, height, rate, par);
  settings->SetEditingMode(mode.mode);

  auto capture = VRT::CreateClassInstanceRef<BE::ICaptureSettings>(BE::kCaptureSettingsClassID);
  if (!capture) throw VRT::NullInterfaceException();
  capture->SetFrameRate(rate);
  capture->SetCaptureFormat(ChooseCaptureFormat(mode.mode));
  settings->SetCaptureSettings(capture);

  const BE::IFieldSettingsRef fields = settings->GetFieldSettings();
  if (!fields) throw VRT::NullInterfaceException();
  fields->SetFieldType(mode.fieldCode);
  settings->SetFieldSettings(fields);
  return settings;
}

}  // namespace Tandrel
