#include "model/MediaDefaults.h"

#include <algorithm>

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
  f.hasVideo = !audio;
  f.hasAudio = !still;
  f.still = still;
  f.width = audio ? 0 : 1920;
  f.height = audio ? 0 : 1080;
  f.duration = still ? KVGP_Time{0, 1} : KVGP_Time{10, 1};
  f.interp = Interpretation(audio || still ? 0.0 : 30.0);
  f.sound = f.hasAudio ? KVGP_SoundFormat{48000.0, 1, 2, 2, 0} : KVGP_SoundFormat{};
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
