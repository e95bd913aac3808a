#pragma once
// An owned host stream reference: disposed when its owner goes out of scope;
// a copy asks the host for a duplicate of its own.
#include <string>

#include "host/KvStreamValue.h"
#include "kvgp/KVGP.h"

class KvKeyframe;

class KvStream {
public:
  KvStream() = default;
  /// Takes ownership of h (may be null).
  explicit KvStream(KVGP_StreamH h) : mHandle(h) {}
  /// A duplicate from the host; null for a null stream (no host call) or a refusal.
  KvStream(const KvStream& other);
  KvStream& operator=(const KvStream& other);
  KvStream(KvStream&& other) noexcept : mHandle(other.mHandle) { other.mHandle = nullptr; }
  KvStream& operator=(KvStream&& other) noexcept;
  ~KvStream();

  KVGP_StreamH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }

  std::u16string GetName(bool forceEnglish) const;
  /// Flags (KVGP_StreamFlag_*), minimum and maximum.
  KVGP_StreamProperties GetFlags() const;
  bool IsTimeVarying() const;
  /// False when the stream cannot vary over time; else whether its expression is on.
  bool HasActiveExpression() const;
  int32_t GetValidInterpolations() const;
  /// The kind of value the stream holds (KVGP_StreamType_*).
  int32_t GetStreamType() const;
  /// The value at a host time in the time mode; preExpression 1 asks for the
  /// value before the expression.
  KvStreamValue GetValue(KVGP_TimeMode mode, const KVGP_Time& time, int32_t preExpression) const;
  void SetValue(const KvStreamValue& value) const;
  int32_t GetNumKeyframes() const;
  int32_t GetTemporalDimensionality() const;
  KvKeyframe GetKeyframe(int32_t index) const;
  /// Inserts a keyframe at a host time in the time mode (or finds the one there).
  KvKeyframe InsertKeyframe(KVGP_TimeMode mode, const KVGP_Time& time) const;

private:
  static KVGP_StreamH Duplicate(KVGP_StreamH h);
  void Dispose() noexcept;
  KVGP_StreamH mHandle = nullptr;
};
