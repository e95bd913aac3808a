#pragma once
// Small sound files made by the tests, and an independent reading of them
// through libsndfile.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace soundfiles {

/// Interleaved samples with their format.
struct Sound {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;
  long Frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
  float At(long frame, int channel) const { return samples[static_cast<std::size_t>(frame * channels + channel)]; }
};

/// Writes a 16-bit WAV file of `frames` frames whose sample is f(frame, channel).
inline bool WriteWav(const std::string& path, int rate, int channels, long frames,
                     const std::function<double(long, int)>& f) {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<short> data(static_cast<std::size_t>(frames * channels));
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[static_cast<std::size_t>(i * channels + c)] =
          static_cast<short>(std::lround(std::clamp(f(i, c), -1.0, 32767.0 / 32768.0) * 32768.0));
  const bool ok = sf_writef_short(file, data.data(), frames) == frames;
  return sf_close(file) == 0 && ok;
}

/// Writes a 16-bit PCM WAV file whose header claims `channels` at `rate`, with
/// eight bytes of data, whatever a reader makes of such a claim.
inline bool WriteClaimingWav(const std::string& path, uint16_t channels, uint32_t rate) {
  std::string bytes = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&](uint16_t v) {
    bytes += static_cast<char>(v);
    bytes += static_cast<char>(v >> 8);
  };
  u32(36 + 8);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * 2u * channels);
  u16(static_cast<uint16_t>(2u * channels));
  u16(16);
  bytes += "data";
  u32(8);
  bytes += std::string(8, '\0');
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

/// The whole file as floats (empty channels when it cannot be read).
inline Sound Read(const std::string& path) {
  Sound sound;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return sound;
  sound.channels = info.channels;
  sound.rate = info.samplerate;
  sound.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, sound.samples.data(), info.frames);
  sf_close(file);
  return sound;
}

/// Peak and RMS in dB of one channel over frames [first, first + count), with the meter's floor.
inline std::pair<double, double> Levels(const Sound& sound, int channel, long first, long count) {
  double peak = 0.0, squares = 0.0;
  for (long i = first; i < first + count; ++i) {
    const double v = sound.At(i, channel);
    peak = std::max(peak, std::fabs(v));
    squares += v * v;
  }
  auto db = [](double v) { return v > 0.0 ? std::max(-144.0, 20.0 * std::log10(v)) : -144.0; };
  return {db(peak), db(std::sqrt(squares / static_cast<double>(count)))};
}

}  // namespace soundfiles
