#pragma once
// An owned host marker: disposed when its owner goes out of scope. The Marker
// suite is optional: without it every method throws kErrorMissingSuite and
// calls nothing.
#include <string>

#include "host/TimeConversion.h"
#include "kvgp/KVGP.h"

class KvMarker {
public:
  KvMarker() = default;
  /// Takes ownership of h.
  explicit KvMarker(KVGP_MarkerH h) : mHandle(h) {}
  KvMarker(KvMarker&& other) noexcept : mHandle(other.mHandle) { other.mHandle = nullptr; }
  KvMarker& operator=(KvMarker&& other) noexcept;
  KvMarker(const KvMarker&) = delete;
  KvMarker& operator=(const KvMarker&) = delete;
  ~KvMarker();

  /// A new, owned marker.
  static KvMarker New();

  KVGP_MarkerH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }

  /// Sets the text of a kind (KVGP_MarkerString_*).
  void SetString(int32_t kind, const std::u16string& text) const;
  /// Sets the duration from ticks at frame duration d.
  void SetDuration(TickTime duration, FrameRate d) const;
  void SetFlag(int32_t flag, bool value) const;
  int32_t CountCuePointParams() const;
  /// Inserts a cue-point parameter at index and sets its key and value.
  void AddCuePointParam(int32_t index, const std::u16string& key, const std::u16string& value) const;

private:
  void Dispose() noexcept;
  KVGP_MarkerH mHandle = nullptr;
};
