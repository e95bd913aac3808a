/*
 * Decides how a media is to be brought in from its path, importer data and stream properties,
 * without changing anything in the host. ImportFootageItemOrThrow asks about synthetic media
 * first, then a layered image selection, and only then a title, and later whether a placeholder is
 * needed. SetFootageInterpretation uses the field label. The functions share no state, and the
 * media checks answer false for a null media.
 */
#include "import/FootageRules.h"

#include <cstring>

#include "host/Constants.h"
#include "qelcore/File.h"

namespace Tandrel {
namespace {

constexpr std::size_t kShortForm = 24;
constexpr std::size_t kMidForm = 28;
constexpr std::size_t kLongForm = 1232;
constexpr std::size_t kLayerIds = 100;

// Builds the value from its lowest byte up, so neither the alignment of p nor the machine's byte
// order matters: 08 00 00 00 reads as 8.
uint32_t Word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::u16string LowerASCII(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}

std::u16string Extension(const std::u16string& path) {
  return LowerASCII(qelcore::FileUtils::GetPathExtension(path));
}

}  // namespace

// Accepts a record only when its exact size and first two words agree. byId is reset on every
// call, but out is written only on success.
bool ReadLayeredImageSelection(const std::u16string& path, const TVM::BinaryData& data, int32_t selectedLayerIndex,
                               LayeredImageSelection& out, bool& byId) {
  byId = false;
  if (path.empty() || Extension(path) != Constants::kExtensionLayeredImage) return false;
  const uint8_t* p = data.GetData();
  const std::size_t n = data.GetSize();
  if (!p) return false;
  LayeredImageSelection r;
  if ((n == kShortForm && Word(p) == 8 && Word(p + 4) == 0x08080808u) ||
      (n == kMidForm && Word(p) == 9 && Word(p + 4) == 0x09090909u)) {
    r.signature = Word(p);
    r.signature2 = Word(p + 4);
    r.layer = static_cast<int32_t>(Word(p + 8));
    r.bounds = Word(p + 12);
    // Copies 8 bytes of the short form or 12 of the mid form, so rest must hold at least 12.
    std::memcpy(r.rest.data(), p + 16, n - 16);
    out = r;
    return true;
  }
  // The ids fill bytes 12 to 411 (100 of 4 bytes), followed by the single-layer mark at 412, the
  // bounds at 416 and two more words at 420 and 424.
  if (n == kLongForm && Word(p) == 11 && Word(p + 4) == 0x11111111u) {
    const int32_t count = static_cast<int32_t>(Word(p + 8));
    const uint32_t pickByIndex = Word(p + 420);
    // The result takes the short form's signature, whose rest is the 8 bytes copied below.
    r.signature = 8;
    r.signature2 = 0x08080808u;
    r.bounds = Word(p + 416);
    std::memcpy(r.rest.data(), p + 420, 4);
    std::memcpy(r.rest.data() + 4, p + 424, 4);
    if (pickByIndex != 0 || count >= 1) {
      byId = true;
      // A media that names no layer of a record of one selected layer (the
      // form the exporter writes, with its single-layer mark) selects that
      // layer; otherwise only an index among the ids the record holds names one.
      if (selectedLayerIndex == -1 && count == 1 && static_cast<int32_t>(Word(p + 412)) == 1) selectedLayerIndex = 0;
      // The limit of 100 holds even when count is larger or not positive, which keeps the read
      // within the ids. Index 2 reads the id at byte 20; an index outside gives -1.
      const bool inRecord = selectedLayerIndex >= 0 && static_cast<std::size_t>(selectedLayerIndex) < kLayerIds &&
                            (count <= 0 || selectedLayerIndex < count);
      r.layer = inRecord ? static_cast<int32_t>(Word(p + 12 + 4 * static_cast<std::size_t>(selectedLayerIndex))) : -1;
    } else {
      r.layer = -1;
    }
    out = r;
    return true;
  }
  return false;
}

bool ReadLayeredImageSelection(const BE::IMediaRef& media, LayeredImageSelection& out, bool& byId) {
  byId = false;
  if (!media) return false;
  return ReadLayeredImageSelection(media->GetPath(), media->GetImporterData(), media->GetSelectedLayerIndex(), out, byId);
}

bool IsSyntheticMedia(const BE::IMediaRef& media) {
  return media && media->GetImporterClassID() == BE::kSyntheticImporterClassID;
}

// Gives 0 for anything but a decimal number that fits 32 bits. Ten digits cannot overflow the
// 64-bit sum, so the range is checked once at the end: 4294967296 gives 0.
uint32_t ParseSyntheticPath(const std::u16string& path) {
  if (path.empty() || path.size() > 10) return 0;
  uint64_t value = 0;
  for (char16_t c : path) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + uint64_t(c - u'0');
  }
  return value > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(value);
}

bool IsBarsCode(uint32_t code) { return code == FourCharCodes::kBarsHD || code == FourCharCodes::kBars; }

// Either the extension or the importer class is enough, but an empty path is never a title.
bool IsTitleMedia(const BE::IMediaRef& media) {
  if (!media) return false;
  const std::u16string path = media->GetPath();
  if (path.empty()) return false;
  const std::u16string ext = Extension(path);
  if (ext == Constants::kExtensionTitle || ext == Constants::kExtensionTitle2) return true;
  return media->GetImporterClassID() == Constants::kTitleFileID;
}

// Online media never need one. Offline kinds 0 and 2 need one only without a path; every other
// offline kind always does.
bool NeedsPlaceholder(const BE::IMediaRef& media) {
  if (!media || !media->IsOffline()) return false;
  const int32_t kind = media->GetOfflineKind();
  if (kind != 0 && kind != 2) return true;
  return media->GetPath().empty();
}

// Writes the fields lowest byte first with no padding: the 2-byte version at 4 puts type at 6, and
// the last field ends at 18.
std::array<uint8_t, 18> FieldLabel::Bytes() const {
  std::array<uint8_t, 18> b{};
  auto put32 = [&b](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, signature);
  b[4] = uint8_t(version);
  b[5] = uint8_t(version >> 8);
  put32(6, type);
  put32(10, order);
  put32(14, reserved);
  return b;
}

FieldLabel MakeFieldLabel(const BE::IVideoStream& video) {
  FieldLabel label;
  const int32_t d = video.GetFieldDominance();
  if (video.IsProgressive() || d == 0 || d == 3 || d == 4) {
    label.type = 0;
  } else if (d == 1) {
    label.type = 1;
    label.order = 0;
  } else if (d == 2) {
    label.type = 1;
    label.order = 1;
  }
  // Runs last so that it overrides the dominance: under the restriction, a rate other than these
  // two becomes type 0, whatever order was set.
  if (video.HasInterlaceRestriction()) {
    const qelmediatypes::FrameRate rate = video.GetFrameRate();
    if (rate != qelmediatypes::kFrameRate_VideoNTSC && rate != qelmediatypes::kFrameRate_Video30) label.type = 0;
  }
  return label;
}

}  // namespace Tandrel
