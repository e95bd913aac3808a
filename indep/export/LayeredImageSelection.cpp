/*
 * Builds the fixed-size record that selects one layer or the merged image. It starts as zeros,
 * gets the words common to both cases, and then those that depend on the key's layer id.
 */
#include "export/LayeredImageSelection.h"

namespace Tandrel {
namespace {

// Does no bounds check: offset + 3 must lie inside the record. A value of -1 is stored as four
// 0xFF bytes.
void PutWord(std::vector<uint8_t>& record, std::size_t offset, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}

constexpr std::size_t kCount = 8;          // i32 layer count
constexpr std::size_t kFirstLayerID = 12;  // 100 i32 layer ids
constexpr std::size_t kSingleLayer = 412;  // 1, or -1 without a single layer
constexpr std::size_t kBounds = 416;
constexpr std::size_t kPickByIndex = 420;

}  // namespace

std::vector<uint8_t> FillLayeredImageSelection(const KVGP_FootageLayerKey& key) {
  std::vector<uint8_t> record(kLayeredImageSelectionSize, 0);
  PutWord(record, 0, 11);
  PutWord(record, 4, 0x11111111);
  PutWord(record, kSingleLayer, 1);
  PutWord(record, 428, 3);
  // Fills (832 - 432) / 4 = 100 words; the next loop fills 100 more, up to byte 1232.
  for (std::size_t offset = 432; offset < 832; offset += 4) PutWord(record, offset, 100);
  for (std::size_t offset = 832; offset < kLayeredImageSelectionSize; offset += 4) PutWord(record, offset, 18);
  if (key.layer_id == -1) {
    PutWord(record, kSingleLayer, -1);
    PutWord(record, 424, 0);
  } else {
    PutWord(record, kCount, 1);
    PutWord(record, kFirstLayerID, key.layer_id);
    PutWord(record, kPickByIndex, 0);
    PutWord(record, kBounds, key.layer_draw_style == 0 ? 1 : 0);
  }
  return record;
}

}  // namespace Tandrel
