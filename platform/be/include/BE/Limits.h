#pragma once
// What a project file can hold: the limits its reader holds every document
// to, which a writer of projects keeps inside so that what it writes reads back.
#include <cstddef>
#include <cstdint>

namespace BE {

/// The whole document, in bytes.
inline constexpr std::size_t kMaxDocumentBytes = 256u * 1024u * 1024u;
/// How deep elements nest.
inline constexpr std::size_t kMaxElementDepth = 64;
/// How deep bins nest inside the root bin (a bin in the root bin is at depth 1).
inline constexpr std::size_t kMaxBinDepth = 32;
/// One text or binary value (attribute or element text), in bytes of UTF-8.
inline constexpr std::size_t kMaxTextBytes = 16u * 1024u * 1024u;
/// Tracks in one track group of a sequence: as many as the layers a host
/// composition holds, since a composition's export may give each layer a track.
inline constexpr std::size_t kMaxTracksPerGroup = 65536;
/// Video frame rates, as frame durations in ticks: a sequence's at most 999
/// frames per second, the fastest a host composition runs (the duration of a
/// 999 fps composition's frame in whole ticks), a media's at most 1000, the
/// fastest host footage plays; both at least one frame in 65536 seconds, the
/// slowest a host frame rate holds in its 65536ths of a frame per second.
inline constexpr int64_t kMinSequenceFrameDuration = 254270270;
inline constexpr int64_t kMinMediaFrameDuration = 254016000;
inline constexpr int64_t kMaxVideoFrameDuration = 254016000000LL * 65536;
/// Clip speeds: a host layer plays a speed as the stretch 1 / speed, a ratio
/// of 32-bit fields; the slowest speed kept still has a stretch of whole
/// millionths that a signed 32-bit numerator holds.
inline constexpr double kMinClipSpeed = 1000000.0 / 2147483647.0;
inline constexpr double kMaxClipSpeed = 1000000.0;
/// Audio streams of one media, and channels of one audio stream.
inline constexpr std::size_t kMaxAudioStreams = 64;
inline constexpr int32_t kMaxAudioChannels = 64;

}  // namespace BE
