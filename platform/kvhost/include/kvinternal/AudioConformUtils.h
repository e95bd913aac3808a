#pragma once
// The host's audio conform service: the station its conform progress is
// posted on, handed to the family's conform check.
#include "VRT/Messaging.h"

namespace kv::tndl {

class AudioConformUtils {
public:
  /// The one service of the process.
  static AudioConformUtils& GetInstance();
  /// The station conform progress is posted on (registered on first use).
  const VRT::StationID& GetProgressStation();

private:
  AudioConformUtils() = default;
  VRT::StationID mStation;
};

}  // namespace kv::tndl
