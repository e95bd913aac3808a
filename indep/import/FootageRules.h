#pragma once
// The rules by which a Tandrel media becomes host footage: bars and other
// synthetic media, title files, offline media that need a placeholder, the
// layered-image selection record and the interlace field label.
#include <array>
#include <cstdint>
#include <string>

#include "BE/Media.h"
#include "host/FourCharCodes.h"

namespace Tandrel {

/// The selection record of a layered image, in its 24-byte form (the 28-byte
/// form is kept whole: eight more bytes than the 24-byte one).
struct LayeredImageSelection {
  uint32_t signature = 0;     // 8 (24 bytes) or 9 (28 bytes)
  uint32_t signature2 = 0;    // 0x08080808 or 0x09090909
  int32_t layer = -1;
  uint32_t bounds = 0;
  std::array<uint8_t, 12> rest{};  // the form's remaining bytes, as read
};

/// Reads the layered-image selection of a media whose path ends in ".kwx"
/// (any letter case) from its importer data of 24, 28 or 1232 bytes. The
/// 1232-byte form picks its layer id by selectedLayerIndex and sets byId; an
/// index outside the record's 100 ids or at or beyond its count gives layer -1
/// (the merged image). Any other data answers false and leaves out alone.
bool ReadLayeredImageSelection(const std::u16string& path, const TVM::BinaryData& data, int32_t selectedLayerIndex,
                               LayeredImageSelection& out, bool& byId);
bool ReadLayeredImageSelection(const BE::IMediaRef& media, LayeredImageSelection& out, bool& byId);

/// True for media of the synthetic importer.
bool IsSyntheticMedia(const BE::IMediaRef& media);
/// The decimal number in a synthetic media's path: the whole text must be
/// decimal digits that fit 32 bits, anything else gives 0.
uint32_t ParseSyntheticPath(const std::u16string& path);
/// True for the path numbers of bars media (the codes "HDBR" and "BARS").
bool IsBarsCode(uint32_t code);
/// True for title files (".tgx", ".tdgx" in any letter case, or the title importer).
bool IsTitleMedia(const BE::IMediaRef& media);
/// True for offline media that cannot be opened as footage.
bool NeedsPlaceholder(const BE::IMediaRef& media);

/// The host's interlace label record (18 bytes, little-endian).
struct FieldLabel {
  uint32_t signature = FourCharCodes::kFieldLabel;
  uint16_t version = 1;
  uint32_t type = 0;
  uint32_t order = 0;
  uint32_t reserved = 0;
  /// The record's 18 bytes.
  std::array<uint8_t, 18> Bytes() const;
};
/// The field label of a media's video stream.
FieldLabel MakeFieldLabel(const BE::IVideoStream& video);

}  // namespace Tandrel
