#pragma once
// Sequences with audio clip items of sound files that the tests (and the
// benchmark) write, built straight through the project library for the
// playback engine to play.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "BE/BE.h"
#include "SoundFiles.h"

namespace mixes {

constexpr int kRate = 48000;
constexpr int64_t kSample = BE::kAudioSampleDuration48k;
inline int64_t Samples(int64_t n) { return n * kSample; }

/// Executes the action; a refusal is thrown.
inline void Run(const BE::IActionExecutorRef& executor, const BE::IActionRef& action) {
  if (executor->Execute(action, 0, 0) != BE::kSuccess) throw std::runtime_error("the project library refused an action");
}

/// What a clip item plays and how.
struct ItemSpec {
  std::string path;
  int64_t frames = 0;        // the file's length
  int channels = 2;
  int64_t start = 0, end = 0;  // on the sequence, in samples
  int64_t in = 0;            // the clip's in point, in samples
  double speed = 1.0;
  bool reversed = false;
  float gain = 1.0f;
  bool disabled = false;
};

class Mix {
public:
  explicit Mix(TVM::AudioChannelType channels = TVM::AudioChannelType::kStereo) {
    sequence = BE::SequenceFactory::CreateSequence(u"Mix", qelmediatypes::kFrameRate_VideoPAL, BE::FrameRect{0, 0, 64, 48}, {},
                                                   0, kSample, channels);
  }
  BE::ITrackGroupRef Group() const { return sequence->GetTrackGroup(BE::kMediaType_Audio); }

  BE::IClipTrackItemRef Add(const ItemSpec& spec, int32_t track = 0) {
    BE::MediaFactory::MediaDescription d;
    d.path = std::u16string(spec.path.begin(), spec.path.end());
    d.name = u"sound";
    BE::MediaFactory::OfflineAudioStreamInfo audio;
    audio.sampleDuration = kSample;
    audio.duration = Samples(spec.frames);
    audio.channelValue = spec.channels - 1;
    d.audio.push_back(audio);
    const BE::IMasterClipRef master = BE::MasterClipFactory::CreateMasterClip({BE::MediaFactory::CreateMedia(d)});
    const BE::IChildClipRef child = master->CreateAudioChildClip(0, kSample);
    const BE::IClipRef clip = child->GetClip();
    const BE::IActionExecutorRef clipExecutor(master);
    Run(clipExecutor, clip->CreateSetInPointAction(Samples(spec.in)));
    if (spec.reversed) Run(clipExecutor, clip->CreateSetReverseAction(true));
    Run(clipExecutor, BE::IAudioClipRef(clip)->CreateSetGainAction(spec.gain));
    const BE::IClipTrackItemRef item =
        BE::TrackItemFactory::CreateClipTrackItem(child, qelmediatypes::FrameRate(kSample), {}, track);
    const BE::ITrackItemRef placed(item);
    const BE::IActionExecutorRef executor(sequence);
    Run(executor, placed->CreateSetStartAction(Samples(spec.start)));
    Run(executor, placed->CreateSetEndAction(Samples(spec.end)));
    Run(executor, clip->CreateSetOutPointAction(Samples(spec.in + (spec.end - spec.start))));
    if (spec.speed != 1.0) Run(executor, item->CreateSetSpeedAction(spec.speed));
    if (spec.disabled) Run(executor, item->CreateSetDisabledAction(true));
    const BE::ITrackItemSelectionRef selection = BE::TrackItemSelectionFactory::CreateSelection();
    selection->Add(placed);
    Run(executor, sequence->CreateAddTrackItemsAction(selection));
    return item;
  }

  BE::ISequenceRef sequence;
};

/// A scratch folder of its own, removed with what it holds.
class Folder {
public:
  Folder()
      : mPath(std::filesystem::temp_directory_path() /
              ("playback-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++))) {
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  std::string operator/(const std::string& name) const { return (mPath / name).string(); }

private:
  static std::atomic<int>& Counter() {
    static std::atomic<int> n{0};
    return n;
  }
  std::filesystem::path mPath;
};

/// Sample i of channel c of the test files: a ramp that tells every frame apart.
inline double Ramp(long i, int c) { return (static_cast<double>(i % 1000) - 500.0) / 1024.0 * (c == 0 ? 1.0 : -0.5); }

}  // namespace mixes
