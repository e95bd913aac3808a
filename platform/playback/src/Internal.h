#pragma once
// What the engine's parts share: the sound files they read and write, and the
// players the clock drives.
#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PB::detail {

/// A sound file opened for reading (anything libsndfile reads).
class SoundFile {
public:
  /// The file at path; null when it cannot be opened as sound.
  static std::unique_ptr<SoundFile> Open(const std::string& path);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  int32_t Channels() const { return mChannels; }
  int32_t SampleRate() const { return mRate; }
  int64_t Frames() const { return mFrames; }
  /// Frames [first, first + count) as interleaved floats into out; frames
  /// outside the file (or that fail to read) are zero.
  void Read(int64_t first, int64_t count, float* out);

private:
  SoundFile() = default;
  SNDFILE* mFile = nullptr;
  int32_t mChannels = 0;
  int32_t mRate = 0;
  int64_t mFrames = 0;
  int64_t mCursor = 0;
};

/// a / b rounded towards positive infinity (b not 0).
inline int64_t CeilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a > 0) == (b > 0)) ? q + 1 : q;
}

/// A player as the clock drives it.
class Clocked {
public:
  virtual ~Clocked() = default;
  /// Renders what the clock says has been played by now.
  virtual void AdvanceTo(int64_t nowNs) = 0;
  virtual bool Playing() const = 0;
};

void RegisterPlayer(Clocked* player);
void UnregisterPlayer(Clocked* player);

/// Hands a rendered block to the recording, if one is open.
void Record(const float* samples, int64_t frames, int32_t channels, int32_t sampleRate);

}  // namespace PB::detail
