/*
 * Checks host values against what a project file can hold before they are written. Each function
 * either hands back the value in its writable form, or simply returns when it only checks, or
 * throws ExportRefusedError through Refuse. Callers therefore need no error path of their own, but
 * must use the returned value where there is one, since a ratio may come back reduced.
 */
#include "export/WritableValues.h"

#include <limits>
#include <numeric>

#include "host/TimeConversion.h"

namespace Tandrel {
namespace {

// The UTF-8 length of a UTF-16 text (an unpaired surrogate becomes a three-byte replacement).
std::size_t Utf8Length(const std::u16string& text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // A surrogate pair is one code point of four bytes, so the low half is skipped to keep it
      // from being counted again.
      n += 4;
      ++i;
    } else n += 3;
  }
  return n;
}

[[noreturn]] void Refuse(const std::string& what) { throw ExportRefusedError(kErrorValueNotWritable, what); }

}  // namespace

int64_t WritableSampleDuration(double sampleRate) {
  const int64_t ticks = SampleDurationOfRate(sampleRate);
  // Truncation makes a too high rate 0 ticks: 508032000000 Hz would give 0.5. A rate of 48000
  // gives 5292000.
  if (ticks < 1) Refuse("a sample rate above 254016000000 Hz is more than a project file can hold");
  return ticks;
}

qelmediatypes::PixelAspectRatio WritablePixelAspectRatio(const KVGP_Ratio& ratio) {
  int64_t num = ratio.num, den = ratio.den;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // As the host holds it, or in lowest terms when its terms do not fit.
  if (num > 0 && den > 0 && den > kMax) {
    // Both terms are positive here, so the divisor is at least 1. For example
    // 1500000000:3000000000 becomes 1:2, which passes the range test below.
    const int64_t g = std::gcd(num, den);
    num /= g;
    den /= g;
  }
  if (num < 1 || den < 1 || num > kMax || den > kMax)
    Refuse("a pixel aspect ratio of " + std::to_string(ratio.num) + ":" + std::to_string(ratio.den) +
           " is more than a project file can hold");
  return qelmediatypes::PixelAspectRatio{static_cast<int32_t>(num), static_cast<int32_t>(den)};
}

const std::u16string& WritableText(const std::u16string& text) {
  // One UTF-16 unit needs at most three UTF-8 bytes, so the cheap product is an upper bound and
  // the exact count runs only when that bound exceeds the limit. The result is the caller's own
  // string, not a copy, and lives only as long as it does.
  if (text.size() * 3 > BE::GetReadLimits().maxTextBytes && Utf8Length(text) > BE::GetReadLimits().maxTextBytes)
    Refuse("a name or text is longer than the " + std::to_string(BE::GetReadLimits().maxTextBytes) +
           " bytes a project file holds in one value");
  return text;
}

void CheckBinDepth(std::size_t depth) {
  if (depth > BE::GetReadLimits().maxBinDepth)
    Refuse("folders nest deeper than the " + std::to_string(BE::GetReadLimits().maxBinDepth) +
           " bins a project file holds");
}

void CheckTrackIndex(int32_t index) {
  // The sign is tested first because the cast would turn a negative index into a huge one. Indices
  // start at 0, so one equal to the maximum is already refused.
  if (index < 0 || static_cast<std::size_t>(index) >= BE::kMaxTracksPerGroup)
    Refuse("a composition's layers need more than the " + std::to_string(BE::kMaxTracksPerGroup) +
           " tracks a sequence holds");
}

void CheckAudioChannels(int32_t channels) {
  if (channels < 1 || channels > BE::kMaxAudioChannels)
    Refuse("footage with " + std::to_string(channels) + " sound channels is more than a project file holds");
}

qelmediatypes::FrameRate WritableVideoFrameRate(qelmediatypes::FrameRate rate, bool sequence) {
  const int64_t ticks = rate.GetTicksPerFrame();
  if (!sequence && ticks == qelmediatypes::kNoTicks) return rate;  // footage without a frame rate
  // Durations run opposite to rates: the minimum ticks bound the fastest rate and the maximum the
  // slowest. A sequence without a frame rate gets no exemption and has to pass this range too.
  if (ticks < (sequence ? BE::kMinSequenceFrameDuration : BE::kMinMediaFrameDuration) || ticks > BE::kMaxVideoFrameDuration)
    Refuse(std::string(sequence ? "a composition" : "footage") + " of " + std::to_string(TicksToFrameRate(rate)) +
           " frames per second is more than a project file can hold");
  return rate;
}

}  // namespace Tandrel
