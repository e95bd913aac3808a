/*
 * Creates, fills and disposes host markers. Calls go through Markers, which turns a missing suite
 * into an exception before anything reaches the host, and Check does the same for host errors. New
 * hands out an owned marker; the setters then work on its handle until Dispose, the one place that
 * gives it back.
 */
#include "host/KvMarker.h"

#include <limits>

#include "host/SuiteRegistry.h"

namespace {
const KVGP_MarkerSuite2& Markers() {
  const KVGP_MarkerSuite2* suite = SuiteRegistry::Get().MarkerSuite();
  if (!suite) throw kErrorMissingSuite;
  return *suite;
}

// The host takes a 32-bit count of UTF-16 units, so a text above 2147483647 units is refused
// instead of being cut or turned negative by the cast. The terminator is not counted.
int32_t Length(const std::u16string& text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) throw static_cast<HostErrorCode>(KVGP_Err_BAD_PARAMETER);
  return static_cast<int32_t>(text.size());
}
}  // namespace

KvMarker& KvMarker::operator=(KvMarker&& other) noexcept {
  // Without this test a self-move would dispose the marker and leave the object null.
  if (this != &other) {
    Dispose();
    mHandle = other.mHandle;
    other.mHandle = nullptr;
  }
  return *this;
}

KvMarker::~KvMarker() { Dispose(); }

void KvMarker::Dispose() noexcept {
  if (!mHandle) return;
  try {
    // The host's result is ignored: this runs from the destructor and is noexcept, so there is no
    // way to report it.
    Markers().DisposeMarker(mHandle);
  } catch (...) {
    // No registry or Marker suite any more: nothing to dispose through.
  }
  mHandle = nullptr;
}

KvMarker KvMarker::New() {
  KVGP_MarkerH marker = nullptr;
  Check(Markers().NewMarker(&marker));
  return KvMarker(marker);
}

void KvMarker::SetString(int32_t kind, const std::u16string& text) const {
  Check(Markers().SetMarkerString(mHandle, kind, text.c_str(), Length(text)));
}

void KvMarker::SetDuration(TickTime duration, FrameRate d) const {
  // Fetched before the conversion, so a missing suite is reported first.
  const KVGP_MarkerSuite2& suite = Markers();
  const KVGP_Time hostDuration = TickTimeToHostTime(d, duration);
  Check(suite.SetMarkerDuration(mHandle, &hostDuration));
}

void KvMarker::SetFlag(int32_t flag, bool value) const { Check(Markers().SetMarkerFlag(mHandle, flag, value ? 1 : 0)); }

int32_t KvMarker::CountCuePointParams() const {
  int32_t n = 0;
  Check(Markers().CountCuePointParams(mHandle, &n));
  return n;
}

void KvMarker::AddCuePointParam(int32_t index, const std::u16string& key, const std::u16string& value) const {
  const KVGP_MarkerSuite2& suite = Markers();
  // The insert must come first: it makes the slot at index that the next call fills with key and
  // value.
  Check(suite.InsertCuePointParam(mHandle, index));
  Check(suite.SetIndCuePointParam(mHandle, index, key.c_str(), Length(key), value.c_str(), Length(value)));
}
