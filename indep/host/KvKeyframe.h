#pragma once
// One keyframe of a stream: a duplicate of the stream and the keyframe's index.
#include "TVM/Keyframe.h"
#include "host/KvStream.h"
#include "host/TimeConversion.h"

class KvKeyframe {
public:
  KvKeyframe(const KvStream& stream, int32_t index) : mStream(stream), mIndex(index) {}

  const KvStream& GetStream() const { return mStream; }
  int32_t GetIndex() const { return mIndex; }

  KVGP_Time GetTime(KVGP_TimeMode mode) const;
  /// The time in ticks at frame duration d.
  TickTime GetTime(KVGP_TimeMode mode, FrameRate d) const;
  KvStreamValue GetValue() const;
  void SetValue(const KvStreamValue& value) const;
  /// The spatial tangents, each an owned value.
  KvStreamValue GetInTangent() const;
  KvStreamValue GetOutTangent() const;
  void SetSpatialTangents(const KvStreamValue& in, const KvStreamValue& out) const;
  /// The temporal ease of a dimension, in and out.
  void GetTemporalEase(int32_t dimension, TVM::TemporalEase& in, TVM::TemporalEase& out) const;
  void SetTemporalEase(int32_t dimension, const KVGP_KeyframeEase& in, const KVGP_KeyframeEase& out) const;
  void GetInterpolation(int32_t& in, int32_t& out) const;
  void SetInterpolation(int32_t in, int32_t out) const;
  int32_t GetFlags() const;
  void SetFlag(int32_t flag, bool value) const;
  void Delete() const;

private:
  KvStream mStream;
  int32_t mIndex;
};
