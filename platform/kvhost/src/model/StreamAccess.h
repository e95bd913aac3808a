#pragma once
// Stream references as the Stream and Keyframe suites resolve them: the
// stream, its info, and the conversion of suite times (layer or composition
// time) to the stream's own time.
#include <optional>

#include "kvhost/ProjectModel.h"

namespace kvhost::model {

struct ResolvedStream {
  Stream* stream = nullptr;
  Layer* layer = nullptr;  // null for composition markers
  const StreamInfo& Info() const { return *stream->info; }
};

/// The stream of a handle; nullopt for a null, stale or foreign handle.
inline std::optional<ResolvedStream> ResolveStream(KVGP_StreamH h) {
  Stream* s = LiveHandles().Resolve(h);
  if (!s || !s->info) return std::nullopt;
  return ResolvedStream{s, LiveHandles().ResolveLayerOf(h)};
}

/// A suite time in the stream's own time (layer time for layer, mask and
/// effect streams; composition time for composition markers).
inline std::optional<KVGP_Time> ToStreamTime(const ResolvedStream& r, KVGP_TimeMode mode, const KVGP_Time& t) {
  if (t.scale == 0) return std::nullopt;
  if (!r.layer || mode != KVGP_TimeMode_COMP) return t;
  return CompToLayerTime(*r.layer, t);
}

/// A stream time as a suite time in the mode.
inline std::optional<KVGP_Time> FromStreamTime(const ResolvedStream& r, KVGP_TimeMode mode, const KVGP_Time& t) {
  if (!r.layer || mode != KVGP_TimeMode_COMP) return t;
  return LayerToCompTime(*r.layer, t);
}

}  // namespace kvhost::model
