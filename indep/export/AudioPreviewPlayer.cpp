// The audio preview: the exporter configured for audio rebuilds the item or
// layer in a temporary project; a player of the playback engine plays the
// sequence's audio track group.
#include "export/AudioPreviewPlayer.h"
#include "export/ExportTexts.h"

#include <limits>
#include <thread>

#include "ML/ConformUtils.h"
#include "VRT/ClassFactory.h"
#include "VRT/Time.h"
#include "export/RequiredRefs.h"
#include "host/Constants.h"
#include "kvinternal/ALOG_Log.h"
#include "kvinternal/AudioConformUtils.h"
#include "kvinternal/TimeUtils.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {
namespace {

using namespace ExportTexts::AudioPreview;
constexpr int32_t kPlaybackFieldType = 2;

// Answers the suite by reference, so callers need no null test; a missing suite is thrown as
// kErrorMissingSuite before any text is drawn.
const KVGP_AdvAppSuite2& AdvApp(const SuiteRegistry& suites) {
  const KVGP_AdvAppSuite2* suite = suites.AdvAppSuite();
  if (!suite) throw kErrorMissingSuite;
  return *suite;
}

// The info line shows "Waiting for audio conforming." while it lives and is
// cleared (and the host's windows redrawn) on every way out. On the normal
// way out a refused clear is thrown; on an exception's it is not checked.
class ConformInfoText {
public:
  explicit ConformInfoText(const SuiteRegistry& suites) : mSuite(AdvApp(suites)) {}
  void Show() {
    Check(mSuite.InfoDrawText(U_ZStringToMBString(kWaitingForConform).c_str(), ""));
    // Set between the two calls: once the text is drawn, a refused redraw throws, and the
    // destructor must then still clear the line.
    mShown = true;
    Check(mSuite.RefreshAllWindows());
  }
  // Covers the ways out that skip Clear(). The results go unchecked because a throw from a
  // destructor, above all during unwinding, would end the process.
  ~ConformInfoText() {
    if (mShown) {
      mSuite.InfoDrawText("", "");
      mSuite.RefreshAllWindows();
    }
  }
  void Clear() {
    // Reset first, so that if either call below throws, the destructor does not try the same
    // clearing again.
    mShown = false;
    Check(mSuite.InfoDrawText("", ""));
    Check(mSuite.RefreshAllWindows());
  }
  ConformInfoText(const ConformInfoText&) = delete;
  ConformInfoText& operator=(const ConformInfoText&) = delete;

private:
  const KVGP_AdvAppSuite2& mSuite;
  bool mShown = false;
};

// Adds two tick counts without signed overflow, which would be undefined. A sum can overflow only
// when both have the same sign, so the sign of b tells the direction: the largest int64 minus 5,
// plus 10, answers kTime_Max's ticks, while two large negative values answer the smallest int64.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? VRT::kTime_Max.GetTicks() : std::numeric_limits<int64_t>::min();
  return sum;
}

}  // namespace

AudioPreviewPlayer::AudioPreviewPlayer(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable,
                                       KVGP_ItemH item, int64_t sampleDuration)
    : ProjectExporter(pluginID, suites, stringTable, 640, 480, qelmediatypes::FrameRate(sampleDuration), true, true,
                      true) {
  // The project must exist first, since the conversion, the root bin and the executor below are
  // all reached through mProject.
  CreatePreviewProject();
  BE::IProjectItemSelectionRef selection = NewProjectItemSelection();
  BE::IBinRef rootBin(mProject->GetRootItem());
  // The conversion gathers its results in the selection; they enter the project's root bin only
  // with the add action that follows.
  ExportProjectItem(mProject, item, selection, rootBin, true);
  Run(ExecutorOf(mProject), mProject->CreateAddItemsAction(selection, rootBin, 1), 0, 0);
  // Only compositions and footage are given a playback sequence. Any other item type leaves
  // mHasContent false, so EnsurePlayer makes no player for it.
  switch (HostReads::ItemType(*mSuites, item)) {
    case KVGP_ItemType_COMP:
      AddComposition(item);
      break;
    case KVGP_ItemType_FOOTAGE:
      AddFootage(item);
      break;
    default:
      break;
  }
}

AudioPreviewPlayer::AudioPreviewPlayer(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable,
                                       const HostReads::Layer& layer, int64_t sampleDuration)
    : ProjectExporter(pluginID, suites, stringTable, 640, 480, qelmediatypes::FrameRate(sampleDuration), true, true,
                      true) {
  CreatePreviewProject();
  AddLayer(layer);
}

// Lets go from the outside in: the meter came from the renderer, the renderer from the sequence's
// audio track group, and the player is attached to that group, so the sequence goes last.
AudioPreviewPlayer::~AudioPreviewPlayer() {
  ClearClipRecords();
  mReservation.Release();
  mLevelMeter.Reset();
  mAudioRenderer.Reset();
  mPlayer.Reset();
  mPlaybackSequence.Reset();
}

void AudioPreviewPlayer::CreatePreviewProject() {
  const BE::IBackendRef backend = BE::GetBackend();
  if (!backend) throw VRT::NullInterfaceException();
  mProject = backend->CreateProject(kPreviewProjectName, mProjectSettings, VRT::InterfaceRef<VRT::IUnknown>(), false);
  if (!mProject) throw VRT::NullInterfaceException();
}

// Builds the sequence from the project settings' video and audio formats, then wraps it in a
// master clip, because the root bin takes project items made from clips and not bare sequences.
// The sequence has no tracks of the preview's own yet; AddFootage and AddLayer fill it.
void AudioPreviewPlayer::CreatePlaybackSequence() {
  const BE::IVideoSettingsRef video = mProjectSettings->GetVideoSettings();
  if (!video) throw VRT::NullInterfaceException();
  const TVM::VRConfiguration vr = NewSequenceVRConfiguration();
  mPlaybackSequence = BE::SequenceFactory::CreateSequence(
      kPlaybackSequenceName, video->GetFrameRate(), video->GetFrameRect(), video->GetPixelAspectRatio(),
      kPlaybackFieldType, mProjectSettings->GetAudioSampleDuration(), mProjectSettings->GetAudioChannelType(),
      VRT::InterfaceRef<VRT::IUnknown>(), VRT::InterfaceRef<VRT::IUnknown>(), false, vr);
  if (!mPlaybackSequence) throw VRT::NullInterfaceException();
  const BE::IMasterClipRef masterClip =
      BE::MasterClipFactory::CreateMasterClip(mPlaybackSequence, VRT::InterfaceRef<VRT::IUnknown>(), true);
  if (!masterClip) throw VRT::NullInterfaceException();
  const BE::IProjectItemSelectionRef selection = NewProjectItemSelection();
  selection->Add(BE::ProjectItemFactory::CreateClipProjectItem(masterClip, false), true);
  Run(ExecutorOf(mProject), mProject->CreateAddItemsAction(selection, BE::IBinRef(mProject->GetRootItem()), 1), 0, 0);
}

// Finds the composition among the clips already converted, so the conversion must have run before:
// ExportProjectItem in the item constructor, ConvertCompositionToSequence in AddLayer. A
// composition that is not in mClipsByItem leaves the preview without content.
void AudioPreviewPlayer::AddComposition(KVGP_ItemH compItem) {
  for (const auto& [key, masterClip] : mClipsByItem) {
    // The map's keys are host item handles held as integers, so the handle is recovered by casting
    // back.
    const auto item = reinterpret_cast<KVGP_ItemH>(static_cast<uintptr_t>(key));
    if (item != compItem || HostReads::ItemType(*mSuites, item) != KVGP_ItemType_COMP) continue;
    BE::ISequenceRef sequence;
    mHasContent = ExportCompositionLayers(masterClip, item, &sequence);
    // The sequence is taken only when the layers gave some audio, and one that is already set is
    // kept.
    if (mHasContent && !mPlaybackSequence) mPlaybackSequence = BE::MasterClipUtils::GetSequence(masterClip);
  }
}

void AudioPreviewPlayer::AddFootage(KVGP_ItemH item) {
  CreatePlaybackSequence();
  const BE::IMasterClipRef masterClip = ConvertFootageToMasterClip(item);
  // This return and the two below leave mHasContent false: the sequence exists by then, but
  // EnsurePlayer will not make a player for it.
  if (!masterClip) return;

  BE::IProjectItemSelectionRef selection = NewProjectItemSelection();
  selection->Add(BE::ProjectItemFactory::CreateClipProjectItem(masterClip, false), true);
  Run(ExecutorOf(mProject), mProject->CreateAddItemsAction(selection, BE::IBinRef(mProject->GetRootItem()), 1), 0, 0);

  CreateClipTrack(mPlaybackSequence, nullptr, false, true);
  const int64_t sampleDuration = mProjectSettings->GetAudioSampleDuration();
  const BE::IChildClipRef child = CreateAudioChildClip(mPlaybackSequence, masterClip, sampleDuration);
  if (!child) return;

  const BE::IClipRef audio = masterClip->GetClip(BE::kMediaType_Audio, 0);
  if (!audio) return;
  // The clip's own in and out points serve as the item's place in the sequence, without a shift to
  // zero: audio from 2 s to 7 s lies at 2 s to 7 s there. The track index is allocated for the
  // same span.
  const int64_t start = audio->GetInPoint();
  const int64_t end = audio->GetOutPoint();
  const int32_t trackIndex = AllocateTrackIndex(nullptr, BE::kMediaType_Audio, start, end);

  const BE::IClipTrackItemRef trackItem = BE::TrackItemFactory::CreateClipTrackItem(
      child, qelmediatypes::FrameRate(sampleDuration), VRT::InterfaceRef<VRT::IUnknown>(), trackIndex);
  if (!trackItem) throw VRT::NullInterfaceException();
  // A second interface to the same track item: the start and end actions belong to this one, and
  // both are run before the item is added to the sequence.
  const BE::ITrackItemRef placed(trackItem);
  const BE::IActionExecutorRef executor = ExecutorOf(mPlaybackSequence);
  Run(executor, placed->CreateSetStartAction(start), 0, 0);
  Run(executor, placed->CreateSetEndAction(end), 0, 0);
  const BE::ITrackItemSelectionRef items = BE::TrackItemSelectionFactory::CreateSelection();
  items->Add(placed);
  Run(executor, mPlaybackSequence->CreateAddTrackItemsAction(items, VRT::InterfaceRef<VRT::IUnknown>(), 0, 0, false,
                                                                 false, false, BE::kMediaType_Video, false),
                    0, 0);
  mHasContent = true;
}

void AudioPreviewPlayer::AddLayer(const HostReads::Layer& layer) {
  // A layer of a composition converts the composition first and plays its
  // sequence, as a preview of the composition item would.
  const KVGP_ItemH source = HostReads::LayerSource(*mSuites, layer);
  // A layer with no source item fails this test and is exported directly, like a footage layer.
  // For a composition the conversion must come first, since AddComposition only looks up what has
  // been converted, and the return keeps a second, empty sequence from being made.
  if (source && HostReads::ItemType(*mSuites, source) == KVGP_ItemType_COMP) {
    ConvertCompositionToSequence(BE::IBinRef(mProject->GetRootItem()), source, true);
    AddComposition(source);
    return;
  }
  CreatePlaybackSequence();
  mHasContent = ExportLayerTrackItems(mPlaybackSequence, layer);
}

void AudioPreviewPlayer::EnsurePlayer() {
  // Leaves mPlayer null without an error when there is nothing to play or the export was marked
  // unplayable, for example by ExportStereoMixer for a mixer that pans.
  if (!mHasContent || !IsExportable()) return;
  if (!mPlaybackSequence) throw VRT::NullInterfaceException();
  PB::IPlayerRef player = VRT::CreateClassInstanceRef<PB::IPlayer>(Constants::kPlayerClassID2);
  if (!player) throw VRT::NullInterfaceException();
  mPlayer = player;

  const BE::ITrackGroupRef group(mPlaybackSequence->GetTrackGroup(BE::kMediaType_Audio));
  const BE::IAudioTrackGroupRef audioGroup(group);
  if (!audioGroup) throw VRT::NullInterfaceException();
  // A refused call is thrown as the same exception as a missing object, here and at Configure and
  // Play.
  if (mPlayer->AttachAudio(audioGroup) != VRT::kSuccess) throw VRT::NullInterfaceException();

  mAudioRenderer = PB::IAudioRendererRef(audioGroup->GetAudioRenderer());
  if (!mAudioRenderer) throw VRT::NullInterfaceException();
  // GetLevels reads this meter, so levels can be had only after this method has got this far.
  mLevelMeter = mAudioRenderer->GetLevelMeter();
  if (!mLevelMeter) throw VRT::NullInterfaceException();
  mLevelMeter->SetMetering(true);

  const auto configuration = VRT::CreateClassInstanceRef<PB::IPlayerConfiguration>(Constants::kPlayerClassID);
  const PB::IPlaybackSettingsRef settings(configuration);
  if (!settings) throw VRT::NullInterfaceException();
  if (mPlayer->Configure(settings, VRT::InterfaceRef<VRT::IUnknown>(), 4, VRT::kTime_Zero, VRT::kTime_Zero,
                         VRT::kTime_Max, false) != VRT::kSuccess)
    throw VRT::NullInterfaceException();

  // Opens the range from zero to the latest time. StartPlayback later moves only the out point, so
  // the in point stays at zero.
  mPlayer->SetOutPoint(VRT::kTime_Max);
  mPlayer->SetInPoint(VRT::kTime_Zero);
  mPlayer->SetLooping(false);
  mPlayer->SetTime(VRT::kTime_Zero);
}

// Converts at the exporter's mFrameRate; a failed conversion is thrown by Check, so callers never
// go on with unset ticks.
int64_t AudioPreviewPlayer::HostTimeToTicks(const KVGP_Time& time) const {
  qelmediatypes::TickTime ticks;
  Check(kv::tndl::timeutils::KVTimeToVRTTime(mFrameRate, time, &ticks, true));
  return ticks.GetTicks();
}

void AudioPreviewPlayer::StartPlayback(const KVGP_Time& time) {
  // Makes the player on the first start if the caller has not prepared it; later starts reuse it.
  if (!mPlayer) EnsurePlayer();

  // Asked about the whole project first, so that the info line appears only when conforming is
  // needed. The second call, on the playback sequence, runs while the text is up and reports to
  // the progress station.
  if (ML::ConformUtils::NeedsConform(VRT::InterfaceRef<VRT::IUnknown>(mProject), false, VRT::StationID())) {
    ConformInfoText info(*mSuites);
    info.Show();
    ML::ConformUtils::NeedsConform(VRT::InterfaceRef<VRT::IUnknown>(mPlaybackSequence), true,
                                   kv::tndl::AudioConformUtils::GetInstance().GetProgressStation());
    info.Clear();
  }

  mReservation.Release();
  const int64_t t = HostTimeToTicks(time);
  // The host time is a length counted from the start time, not a position: after SetTime with 2 s,
  // a start with 3 s sets the out point to 5 s.
  mPlayer->SetOutPoint(qelmediatypes::TickTime(SaturatingAdd(mStartTime, t)));
  // A negative sum puts the out point before the in point at zero; that is logged and nothing is
  // played.
  if (mPlayer->GetOutPoint() < mPlayer->GetInPoint()) {
    ALOG_Log(0, kLogArea, kLogEvent, kLogInverted);
    return;
  }

  if (mPlayer->Play(VRT::kTime_Zero) != VRT::kSuccess) throw VRT::NullInterfaceException();
  // The player answers a position before the start until it has pre-rolled.
  const double begin = U_SecondsSinceBoot();
  double waited = 0.0;
  // Blocks the calling thread, yielding between polls. The elapsed time is updated only while the
  // position is still negative, so a player that gets ready in time leaves it below the limit and
  // the test after the loop stays false.
  while (mPlayer->GetPosition() < VRT::kTime_Zero) {
    waited = U_SecondsSinceBoot() - begin;
    if (waited >= kPreRollWaitSeconds) break;
    std::this_thread::yield();
  }
  // A timeout is reported and logged but not thrown, and the player is not stopped here.
  if (waited >= kPreRollWaitSeconds) {
    U_ReportError(0, 4, kDeviceNotResponding);
    ALOG_Log(0, kLogArea, kLogEvent, kLogNoPreRoll);
  }
}

void AudioPreviewPlayer::SetTime(const KVGP_Time& time) {
  // Kept as well as passed on, because StartPlayback measures its out point from this value.
  mStartTime = HostTimeToTicks(time);
  mPlayer->SetTime(qelmediatypes::TickTime(mStartTime));
}

void AudioPreviewPlayer::GetLevels(int32_t channel, double& level, double& channelLevel1, double& channelLevel2) {
  if (!mLevelMeter) throw VRT::NullInterfaceException();
  // The overall reading has no channel; a channel the meter lacks reads as silence.
  level = mLevelMeter->GetLevel();
  channelLevel1 = channelLevel2 = PB::kSilenceDb;
  // Valid channels run from 0 to the count minus 1: with two channels, channel 2 keeps the silent
  // readings set above, while the overall level is still answered.
  if (channel < 0 || channel >= mLevelMeter->GetChannelCount()) return;
  // The meter writes floats, which are widened to the caller's doubles; starting from silence
  // gives a defined answer even if it writes nothing.
  float peak = PB::kSilenceDb, rms = PB::kSilenceDb;
  mLevelMeter->GetChannelLevels(channel, peak, rms);
  channelLevel1 = peak;
  channelLevel2 = rms;
}

// Does nothing while there is no player, as before the first start or for a preview without
// content; the stop control below does the same.
void AudioPreviewPlayer::ForwardPlaybackProcedure4(int64_t value1, int64_t value2) {
  if (mPlayer) mPlayer->Pause(value1, value2);
}

void AudioPreviewPlayer::ForwardPlaybackProcedure5(int64_t value1, int64_t value2) {
  if (mPlayer) mPlayer->Stop(value1, value2);
}

void AudioPreviewPlayer::ForwardPlaybackProcedure9(int64_t value1, int64_t value2) {
  mPlayer->SetOutputGain(value1, value2);
}

}  // namespace Tandrel
