#pragma once
// Keys of several source parameters merged onto one host stream on the
// sequence's frame grid: one record per frame, written in frame order.
#include <cstdint>
#include <map>

#include "BE/BE.h"
#include "TVM/Keyframe.h"
#include "host/KvComp.h"
#include "host/KvStream.h"
#include "kvgp/KVGP_Types.h"

namespace Tandrel {

/// The host value of one frame and the source keyframe whose timing it takes.
struct FrameKeyRecord {
  KVGP_StreamVal value{};
  TVM::AnyKeyframe keyframe;
};

/// Frame number (32-bit, at the sequence's video frame rate) to its record.
using FrameKeyMap = std::map<int32_t, FrameKeyRecord>;

/// The 32-bit frame of a tick time at frame duration d (held inside 32 bits).
int32_t FrameOf(qelmediatypes::TickTime t, qelmediatypes::FrameRate d);

/// One host keyframe per record, at the start of its frame (composition
/// time), with the record's value and the timing of its source keyframe. Each
/// key is addressed by the index its insertion answers. A null stream takes nothing.
void ApplyFrameKeyMap(const FrameKeyMap& map, const BE::ISequenceRef& sequence, const KvComp& comp,
                      const KvStream& stream);

}  // namespace Tandrel
