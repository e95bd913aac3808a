/*
 * Guards the conversion of ticks to host time: the frame duration is checked first, and an
 * unusable one throws instead of reaching the host bridge.
 */
#include "import/HostTime.h"

#include "host/HostErrorCode.h"

namespace Tandrel {

bool IsUsableFrameDuration(qelmediatypes::FrameRate d) { return d.GetTicksPerFrame() > 0 && !d.IsNoDuration(); }

qelmediatypes::FrameRate CheckedFrameDuration(qelmediatypes::FrameRate d) {
  if (!IsUsableFrameDuration(d)) throw kErrorProjectNotLoaded;
  return d;
}

KVGP_Time ToHostTime(qelmediatypes::FrameRate d, int64_t t) {
  return TickTimeToHostTime(CheckedFrameDuration(d), qelmediatypes::TickTime(t));
}

double HostTimeSeconds(const KVGP_Time& t) {
  // Both parts are widened before dividing, so 1 over 2 gives 0.5, not 0.
  return t.scale == 0 ? 0.0 : static_cast<double>(t.value) / static_cast<double>(t.scale);
}

}  // namespace Tandrel
