// The renderer of an audio track group: mixes the group's clip items from
// their media files, with their in and out points, speed, direction, gain and
// disabled state, and meters what it mixed.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "BE/BE.h"
#include "Internal.h"
#include "PB/AudioRenderer.h"
#include "PB/Engine.h"
#include "VRT/ClassFactory.h"
#include "qelcore/File.h"

namespace PB {
namespace {

using detail::CeilDiv;

constexpr int32_t kMaxChannels = 8;
constexpr int64_t kMaxSpanFrames = int64_t{1} << 20;
constexpr int kMaxDepth = 16;
constexpr double kFarthestTick = 4e18;  // about 180 days

float ToDb(double level) {
  if (!(level > 0.0)) return kSilenceDb;
  return std::max(kSilenceDb, static_cast<float>(20.0 * std::log10(level)));
}

class MeterImpl : public VRT::Object<ILevelMeter> {
public:
  void SetMetering(bool on) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mOn = on;
  }
  bool IsMetering() const override {
    std::lock_guard<std::mutex> lock(mMutex);
    return mOn;
  }
  int32_t GetChannelCount() const override {
    std::lock_guard<std::mutex> lock(mMutex);
    return mChannels;
  }
  float GetLevel() override {
    Engine::Pump();
    std::lock_guard<std::mutex> lock(mMutex);
    float level = kSilenceDb;
    if (mOn)
      for (int32_t c = 0; c < mChannels; ++c) level = std::max(level, mPeakDb[c]);
    return level;
  }
  void GetChannelLevels(int32_t channel, float& peakDb, float& rmsDb) override {
    Engine::Pump();
    std::lock_guard<std::mutex> lock(mMutex);
    peakDb = rmsDb = kSilenceDb;
    if (!mOn || channel < 0 || channel >= mChannels) return;
    peakDb = mPeakDb[channel];
    rmsDb = mRmsDb[channel];
  }

  void SetChannels(int32_t channels) {
    std::lock_guard<std::mutex> lock(mMutex);
    mChannels = std::clamp(channels, 0, kMaxChannels);
  }
  void Begin() {
    std::fill(std::begin(mPeak), std::end(mPeak), 0.0);
    std::fill(std::begin(mSquares), std::end(mSquares), 0.0);
    mFrames = 0;
  }
  void Add(const float* samples, int64_t frames, int32_t channels) {
    const int32_t used = std::min(channels, kMaxChannels);
    for (int64_t i = 0; i < frames; ++i)
      for (int32_t c = 0; c < used; ++c) {
        const double v = samples[i * channels + c];
        mPeak[c] = std::max(mPeak[c], std::fabs(v));
        mSquares[c] += v * v;
      }
    mFrames += frames;
  }
  void End() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (int32_t c = 0; c < kMaxChannels; ++c) {
      mPeakDb[c] = ToDb(mPeak[c]);
      mRmsDb[c] = mFrames > 0 ? ToDb(std::sqrt(mSquares[c] / static_cast<double>(mFrames))) : kSilenceDb;
    }
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::fill(std::begin(mPeakDb), std::end(mPeakDb), kSilenceDb);
    std::fill(std::begin(mRmsDb), std::end(mRmsDb), kSilenceDb);
  }

private:
  mutable std::mutex mMutex;
  bool mOn = false;
  int32_t mChannels = 0;
  float mPeakDb[kMaxChannels] = {kSilenceDb, kSilenceDb, kSilenceDb, kSilenceDb,
                                 kSilenceDb, kSilenceDb, kSilenceDb, kSilenceDb};
  float mRmsDb[kMaxChannels] = {kSilenceDb, kSilenceDb, kSilenceDb, kSilenceDb,
                                kSilenceDb, kSilenceDb, kSilenceDb, kSilenceDb};
  // The block being gathered (touched only by the rendering thread).
  double mPeak[kMaxChannels] = {};
  double mSquares[kMaxChannels] = {};
  int64_t mFrames = 0;
};

using Gains = std::array<float, 2>;

// One clip item as the mix reads it.
struct ItemView {
  int64_t start = 0, end = 0;   // on the sequence, ticks
  int64_t in = 0, out = 0;      // the clip's in and out points, ticks
  double speed = 1.0;
  bool reversed = false;
  Gains gains{1.0f, 1.0f};      // left and right
  std::u16string path;          // the media file, or
  BE::ISequenceRef sequence;    // the nested sequence whose audio plays
};

// What an item plays from: frames of a sound file or of a nested sequence's mix.
class Source {
public:
  virtual ~Source() = default;
  virtual int32_t Channels() const = 0;
  virtual int32_t SampleRate() const = 0;
  /// Frames [first, first + count) as interleaved floats (zeros where there is nothing).
  virtual void Read(int64_t first, int64_t count, float* out) = 0;
};

// What the volume components of a clip item make of the loudness of its left
// and right channel: a level of 0.5 leaves a channel as it is; a volume's one
// level acts on both channels, a channel volume's first level on the left and
// its second on the right; levels that vary play at their start values.
Gains ComponentGains(const BE::IClipTrackItemRef& item) {
  const VRT::InterfaceRef<BE::IComponentOwner> owner(item);
  const BE::IComponentChainRef chain = owner ? owner->GetComponentChain() : BE::IComponentChainRef();
  Gains gains{1.0f, 1.0f};
  if (!chain) return gains;
  for (const BE::IComponentRef& component : chain->GetComponents()) {
    if (!component || component->IsDisabled()) continue;
    const std::string name = component->GetMatchName().ToUTF8();
    int64_t left = 0, right = 0;  // the parameter of each channel's level
    if (name == "Internal Volume Stereo" || name == "Internal Volume Mono")
      left = right = 1;
    else if (name == "Internal Channel Volume Stereo")
      left = 1, right = 2;
    else
      continue;
    for (std::size_t c = 0; c < gains.size(); ++c) {
      float level = 0.0f;
      if (!BE::GetStartValue(component->GetParam(c == 0 ? left : right), level) || !std::isfinite(level)) level = 0.0f;
      gains[c] *= level / 0.5f;
    }
  }
  return gains;
}

bool ViewOf(const BE::ITrackItemRef& item, ItemView& view) {
  const BE::IClipTrackItemRef clipItem(item);
  if (!clipItem || clipItem->IsDisabled()) return false;
  const BE::IChildClipRef child = clipItem->GetChildClip();
  if (!child) return false;
  const BE::IClipRef clip = child->GetClip();
  const BE::IMasterClipRef master = child->GetMasterClip();
  const BE::IMediaRef media = BE::MasterClipUtils::GetMedia(master);
  if (!clip) return false;
  if (media) {
    if (media->IsOffline()) return false;
    view.path = media->GetPath();
  } else {
    view.sequence = BE::MasterClipUtils::GetSequence(master);
    if (!view.sequence) return false;
  }
  view.start = item->GetStart();
  view.end = item->GetEnd();
  view.in = clip->GetInPoint();
  view.out = clip->GetOutPoint();
  view.speed = std::fabs(clip->GetSpeed());
  if (!(view.speed > 0.0) || !std::isfinite(view.speed)) view.speed = 1.0;
  view.reversed = clip->IsReversed();
  const BE::IAudioClipRef audio(clip);
  const float clipGain = audio ? audio->GetGain() : 1.0f;
  view.gains = ComponentGains(clipItem);
  for (float& g : view.gains) {
    g *= clipGain;
    if (!std::isfinite(g)) g = 0.0f;
  }
  return view.end > view.start;
}

bool TrackMuted(const BE::ITrackRef& track) {
  const VRT::InterfaceRef<BE::ITrackState> state(track);
  return state && state->IsOutputOff();
}

class RendererImpl : public VRT::Object<IAudioRenderer> {
public:
  RendererImpl() : mMeter(VRT::MakeObjectRef<MeterImpl>()) {}

  ILevelMeterRef GetLevelMeter() override { return ILevelMeterRef(mMeter.Get()); }

  bool GetMixFormat(const BE::ITrackGroupRef& group, MixFormat& format) override {
    if (!FormatOf(group, format)) return false;
    mMeter->SetChannels(format.channels);
    return true;
  }

  void Render(const BE::ITrackGroupRef& group, int64_t first, int64_t frames, float gain, float* out) override {
    MixFormat format;
    if (frames <= 0 || !FormatOf(group, format, false)) return;
    RenderGroup(group, format, first, frames, gain, out, 0);
    if (mInBlock) mMeter->Add(out, frames, format.channels);
  }

  void BeginBlock() override {
    mInBlock = true;
    mMeter->Begin();
  }
  void EndBlock() override {
    mInBlock = false;
    mMeter->End();
  }
  void ClearMeter() override { mMeter->Clear(); }

private:
  // The group's format; the end of its last item only when asked (it walks every item).
  static bool FormatOf(const BE::ITrackGroupRef& group, MixFormat& format, bool withEnd = true) {
    if (!group) return false;
    const int64_t sd = group->GetFrameRate().GetTicksPerFrame();
    if (sd <= 0 || sd == qelmediatypes::kNoTicks || sd > qelmediatypes::kTicksPerSecond) return false;
    format.sampleDuration = sd;
    format.sampleRate = static_cast<int32_t>((qelmediatypes::kTicksPerSecond + sd / 2) / sd);
    bool allMono = group->GetTrackCount() > 0;
    int64_t end = 0;
    for (const BE::ITrackRef& track : group->GetTracks()) {
      if (!track) continue;
      if (track->GetChannelType() != TVM::AudioChannelType::kMono) allMono = false;
      if (!withEnd) continue;
      for (const BE::ITrackItemRef& item : track->GetTrackItems(BE::kTrackItemType_Clip)) {
        ItemView view;
        if (item && ViewOf(item, view)) end = std::max(end, view.end);
      }
    }
    format.channels = allMono ? 1 : 2;
    format.endSample = CeilDiv(end, sd);
    return true;
  }

  class FileSource : public Source {
  public:
    explicit FileSource(detail::SoundFile& file) : mFile(file) {}
    int32_t Channels() const override { return mFile.Channels(); }
    int32_t SampleRate() const override { return mFile.SampleRate(); }
    void Read(int64_t first, int64_t count, float* out) override { mFile.Read(first, count, out); }

  private:
    detail::SoundFile& mFile;
  };

  class SequenceSource : public Source {
  public:
    SequenceSource(RendererImpl& renderer, BE::ITrackGroupRef group, const MixFormat& format, int depth)
        : mRenderer(renderer), mGroup(std::move(group)), mFormat(format), mDepth(depth) {}
    int32_t Channels() const override { return mFormat.channels; }
    int32_t SampleRate() const override { return mFormat.sampleRate; }
    void Read(int64_t first, int64_t count, float* out) override {
      std::fill(out, out + count * mFormat.channels, 0.0f);
      const int64_t begin = std::max<int64_t>(first, 0);
      if (begin < first + count)
        mRenderer.RenderGroup(mGroup, mFormat, begin, first + count - begin, 1.0f, out + (begin - first) * mFormat.channels,
                              mDepth);
    }

  private:
    RendererImpl& mRenderer;
    BE::ITrackGroupRef mGroup;
    MixFormat mFormat;
    int mDepth;
  };

  // The mix of the group's clip items over [first, first + frames) into out.
  void RenderGroup(const BE::ITrackGroupRef& group, const MixFormat& format, int64_t first, int64_t frames, float gain,
                   float* out, int depth) {
    std::fill(out, out + frames * format.channels, 0.0f);
    const int64_t from = first * format.sampleDuration, to = (first + frames) * format.sampleDuration;
    for (const BE::ITrackRef& track : group->GetTracks()) {
      if (!track || TrackMuted(track)) continue;
      for (const BE::ITrackItemRef& item : track->GetTrackItems(BE::kTrackItemType_Clip)) {
        // Items outside the block are passed over before their clips are looked at.
        if (!item || item->GetEnd() <= from || item->GetStart() >= to) continue;
        ItemView view;
        if (ViewOf(item, view)) MixItem(view, format, first, frames, gain, out, depth);
      }
    }
  }

  detail::SoundFile* Reader(const std::u16string& path) {
    auto it = mReaders.find(path);
    if (it == mReaders.end())
      it = mReaders.emplace(path, detail::SoundFile::Open(qelcore::FileUtils::ToNativePath(path))).first;
    return it->second.get();
  }

  // Adds the item's part of [first, first + frames) to out.
  void MixItem(const ItemView& view, const MixFormat& format, int64_t first, int64_t frames, float gain, float* out,
               int depth) {
    const int64_t sd = format.sampleDuration;
    const int64_t n0 = std::max(first, CeilDiv(view.start, sd));
    const int64_t n1 = std::min(first + frames, CeilDiv(view.end, sd));
    if (n0 >= n1) return;
    std::unique_ptr<Source> nested;
    Source* file = nullptr;
    if (view.sequence) {
      // Nested sequences play their own mix; a chain deeper than kMaxDepth plays nothing.
      const BE::ITrackGroupRef group = view.sequence->GetTrackGroup(BE::kMediaType_Audio);
      MixFormat inner;
      if (depth >= kMaxDepth || !FormatOf(group, inner, false)) return;
      nested = std::make_unique<SequenceSource>(*this, group, inner, depth + 1);
      file = nested.get();
    } else if (detail::SoundFile* sound = Reader(view.path)) {
      nested = std::make_unique<FileSource>(*sound);
      file = nested.get();
    }
    if (!file) return;
    const double fileSampleTicks = static_cast<double>(qelmediatypes::kTicksPerSecond) / file->SampleRate();
    // The source frame (fractional) that sequence sample n plays.
    auto source = [&](int64_t n) {
      const double rel = static_cast<double>(n * sd - view.start);
      const double media = view.reversed ? (static_cast<double>(view.out) - rel) * view.speed / fileSampleTicks - 1.0
                                         : (static_cast<double>(view.in) + rel) * view.speed / fileSampleTicks;
      return media;
    };
    const double a = source(n0), b = source(n1 - 1);
    // A position no file or sequence reaches (a crafted in point or speed) plays nothing;
    // the bound keeps every source position a tick time.
    const double farthest = kFarthestTick / fileSampleTicks;
    if (!(std::fabs(a) <= farthest) || !(std::fabs(b) <= farthest)) return;
    const int64_t lo = static_cast<int64_t>(std::floor(std::min(a, b)));
    const int64_t hi = static_cast<int64_t>(std::floor(std::max(a, b))) + 2;
    const int32_t fc = file->Channels();
    // A very fast item reads its two frames per sample rather than its whole span.
    const bool span = hi - lo <= kMaxSpanFrames;
    std::vector<float> scratch(static_cast<std::size_t>((span ? hi - lo : 2) * fc));
    if (span) file->Read(lo, hi - lo, scratch.data());
    // Each channel at its own gain; a mono mix hears the mean of the two.
    const float gl = gain * view.gains[0], gr = gain * view.gains[1];
    const int32_t oc = format.channels;
    // Forward at normal speed from a whole sample of a file at the mix's rate:
    // sample for sample, without interpolation.
    const double a0 = std::floor(a);
    if (span && !view.reversed && view.speed == 1.0 && file->SampleRate() == format.sampleRate && a0 == a &&
        b == a0 + static_cast<double>(n1 - 1 - n0) && oc == 2) {
      const float* in = scratch.data() + (static_cast<int64_t>(a0) - lo) * fc;
      float* o = out + (n0 - first) * oc;
      for (int64_t k = 0; k < n1 - n0; ++k, in += fc, o += 2) {
        o[0] += gl * in[0];
        o[1] += gr * in[fc > 1 ? 1 : 0];
      }
      return;
    }
    for (int64_t n = n0; n < n1; ++n) {
      const double pos = source(n);
      const double base = std::floor(pos);
      int64_t i = static_cast<int64_t>(base) - lo;
      if (i < 0 || i + 1 >= hi - lo) continue;
      if (!span) {
        file->Read(static_cast<int64_t>(base), 2, scratch.data());
        i = 0;
      }
      const float frac = static_cast<float>(pos - base);
      const float* s0 = &scratch[static_cast<std::size_t>(i * fc)];
      const float* s1 = s0 + fc;
      float* o = out + (n - first) * oc;
      if (oc == 1) {
        float sum = 0.0f;
        for (int32_t c = 0; c < fc; ++c) sum += frac == 0.0f ? s0[c] : s0[c] + (s1[c] - s0[c]) * frac;
        o[0] += 0.5f * (gl + gr) * (sum / static_cast<float>(fc));
      } else {
        for (int32_t c = 0; c < oc; ++c) {
          const int32_t sc = std::min(c, fc - 1);
          const float v = frac == 0.0f ? s0[sc] : s0[sc] + (s1[sc] - s0[sc]) * frac;
          o[c] += (c == 0 ? gl : gr) * v;
        }
      }
    }
  }

  VRT::InterfaceRef<MeterImpl> mMeter;
  std::map<std::u16string, std::unique_ptr<detail::SoundFile>> mReaders;  // null: cannot be read
  bool mInBlock = false;
};

const VRT::ClassRegistration kRendererClass(qelcore::Guid::FromString("6F0C2B8E-3D51-4A7C-9E24-B85D1F07A3C6"), [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IAudioRenderer*>(new RendererImpl));
});

}  // namespace
}  // namespace PB
