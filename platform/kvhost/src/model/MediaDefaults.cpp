#include "model/MediaDefaults.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "qelcore/File.h"

namespace kvhost::model {
namespace {

KVGP_FootageInterp Interpretation(double fps) {
  KVGP_FootageInterp in{};
  in.pixel_aspect_ratio = KVGP_Ratio{1, 1};
  in.loops = 1;
  in.alpha_mode = 1;
  in.native_fps = fps;
  in.conform_fps = fps;
  in.depth = 8;
  return in;
}

// A length of frames at rate as a host time: in samples where that fits, else
// in milliseconds or seconds, rounded up so that no sound is cut off.
KVGP_Time FramesTime(int64_t frames, int32_t rate) {
  for (const int64_t scale : {int64_t{rate}, int64_t{1000}, int64_t{1}}) {
    const __int128 value = (static_cast<__int128>(frames) * scale + rate - 1) / rate;
    if (value <= std::numeric_limits<int32_t>::max())
      return KVGP_Time{static_cast<int32_t>(value), static_cast<uint32_t>(scale)};
  }
  return KVGP_Time{std::numeric_limits<int32_t>::max(), 1};
}

// The sound format that libsndfile gives a file's samples.
KVGP_SoundFormat SoundFormatOf(const SF_INFO& info) {
  KVGP_SoundFormat sound{static_cast<double>(info.samplerate), 1, 2, info.channels, 0};
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8: sound.encoding = 0, sound.bytes_per_sample = 1; break;
    case SF_FORMAT_PCM_S8: sound.bytes_per_sample = 1; break;
    case SF_FORMAT_PCM_24: sound.bytes_per_sample = 3; break;
    case SF_FORMAT_PCM_32: sound.bytes_per_sample = 4; break;
    case SF_FORMAT_FLOAT: sound.encoding = 2, sound.bytes_per_sample = 4; break;
    case SF_FORMAT_DOUBLE: sound.encoding = 2, sound.bytes_per_sample = 8; break;
    default: break;  // 16-bit and compressed sound: 16-bit signed samples
  }
  return sound;
}

// Footage of a sound file as libsndfile reads it; false when it cannot read
// the file as sound (a picture, a movie, a missing or damaged file).
bool ReadSoundFile(Footage& f, const std::u16string& path) {
  // Only a regular file: opening a fifo or a device could wait for ever.
  const std::string native = qelcore::FileUtils::ToNativePath(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(native, error)) return false;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(native.c_str(), SFM_READ, &info);
  if (!file) return false;
  sf_close(file);
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) return false;
  f.hasVideo = false;
  f.hasAudio = true;
  f.still = false;
  f.width = f.height = 0;
  f.duration = FramesTime(info.frames, info.samplerate);
  f.interp = Interpretation(0.0);
  f.sound = SoundFormatOf(info);
  return true;
}

// What the host takes a file it cannot read to be, by its extension: a movie
// of 10 s, 1920x1080 at 30 fps with stereo sound at 48 kHz; a still image; or
// sound alone.
void FillByExtension(Footage& f, bool audio, bool still) {
  f.hasVideo = !audio;
  f.hasAudio = !still;
  f.still = still;
  f.width = audio ? 0 : 1920;
  f.height = audio ? 0 : 1080;
  f.duration = still ? KVGP_Time{0, 1} : KVGP_Time{10, 1};
  f.interp = Interpretation(audio || still ? 0.0 : 30.0);
  f.sound = f.hasAudio ? KVGP_SoundFormat{48000.0, 1, 2, 2, 0} : KVGP_SoundFormat{};
}

}  // namespace

void FillFileFootage(Footage& f, const std::u16string& path) {
  f.kind = FootageKind::kFile;
  f.signature = kSignatureFile;
  f.path = path;
  const std::u16string ext = qelcore::FileUtils::GetPathExtension(path);
  static const std::u16string kAudio[] = {u".wav", u".aif", u".aiff", u".mp3", u".m4a"};
  static const std::u16string kStill[] = {u".png", u".jpg", u".jpeg", u".tif", u".tiff", u".psd", u".bmp", u".gif"};
  const bool audio = std::find(std::begin(kAudio), std::end(kAudio), ext) != std::end(kAudio);
  const bool still = std::find(std::begin(kStill), std::end(kStill), ext) != std::end(kStill);
  f.soundRead = !still && ReadSoundFile(f, path);
  if (!f.soundRead) FillByExtension(f, audio, still);
  // Kinds the host tells apart by the file's extension: layered images by
  // their signature, cinema-raw files by their file type.
  if (ext == u".kwx") f.signature = kSignatureLayeredImage;
  f.fileType = ext == u".r3d" ? kFileTypeR3D : 0;
}

void FillPlaceholderFootage(Footage& f, int32_t width, int32_t height, const KVGP_Time& duration) {
  f.kind = FootageKind::kPlaceholder;
  f.signature = KVGP_FOOTAGE_SIGNATURE_MISSING;
  f.width = width;
  f.height = height;
  f.duration = duration;
  f.hasVideo = true;
  f.hasAudio = false;
  f.still = duration.value == 0;
  f.interp = Interpretation(30.0);
}

void FillSolidFootage(Footage& f, int32_t width, int32_t height, const KVGP_Color& color) {
  f.kind = FootageKind::kSolid;
  f.signature = KVGP_FOOTAGE_SIGNATURE_SOLID;
  f.width = width;
  f.height = height;
  f.duration = KVGP_Time{0, 1};
  f.hasVideo = true;
  f.hasAudio = false;
  f.still = true;
  f.color = color;
  f.interp = Interpretation(0.0);
}

Layer& CreateLayer(Project& project, int32_t compID, LayerKind kind, int32_t sourceID) {
  Layer& layer = project.NewLayer(compID);
  layer.kind = kind;
  project.SetLayerSource(layer, sourceID);
  const Comp& comp = *project.FindItem(compID)->comp;
  const Item* source = sourceID > 0 ? project.FindItem(sourceID) : nullptr;
  layer.duration = comp.duration;
  layer.flags = KVGP_LayerFlag_VIDEO_ACTIVE | KVGP_LayerFlag_EFFECTS_ACTIVE;
  if (source) {
    layer.name = source->name;
    if (source->comp) {
      layer.duration = source->comp->duration;
    } else if (source->main) {
      const Footage& f = *source->main;
      if (!f.still && f.duration.value > 0) layer.duration = f.duration;
      layer.flags = (f.hasVideo ? KVGP_LayerFlag_VIDEO_ACTIVE : 0) | (f.hasAudio ? KVGP_LayerFlag_AUDIO_ACTIVE : 0) |
                    KVGP_LayerFlag_EFFECTS_ACTIVE;
    }
  } else {
    switch (kind) {
      case LayerKind::kText:
      case LayerKind::kBoxText: layer.name = u"Text"; break;
      case LayerKind::kShape: layer.name = u"Shape Layer"; break;
      case LayerKind::kAV: layer.name = u"Layer"; break;
    }
  }
  project.AddLayerStreams(layer);
  return layer;
}

}  // namespace kvhost::model
