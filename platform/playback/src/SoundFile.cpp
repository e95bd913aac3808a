/*
 * Wraps a sound file handle for random-access reads of interleaved float frames, remembering the
 * decoder's position so that consecutive reads need no seek.
 */
#include <algorithm>
#include <cstring>

#include "Internal.h"

namespace PB::detail {

std::unique_ptr<SoundFile> SoundFile::Open(const std::string& path) {
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return nullptr;
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
    sf_close(file);
    return nullptr;
  }
  std::unique_ptr<SoundFile> sound(new SoundFile);
  sound->mFile = file;
  sound->mChannels = info.channels;
  sound->mRate = info.samplerate;
  sound->mFrames = info.frames;
  return sound;
}

SoundFile::~SoundFile() {
  if (mFile) sf_close(mFile);
}

void SoundFile::Read(int64_t first, int64_t count, float* out) {
  if (count <= 0) return;
  // Silence goes in first, so frames outside the file and a failed or short read stay zero. With
  // first = -2 and count = 5, frames 0 to 2 land after two silent frames.
  std::fill(out, out + count * mChannels, 0.0f);
  const int64_t begin = std::max<int64_t>(first, 0);
  const int64_t end = std::min<int64_t>(first + count, mFrames);
  if (begin >= end) return;
  if (mCursor != begin) {
    if (sf_seek(mFile, begin, SEEK_SET) < 0) {
      mCursor = -1;
      return;
    }
    mCursor = begin;
  }
  const sf_count_t got = sf_readf_float(mFile, out + (begin - first) * mChannels, end - begin);
  // A cursor of -1 matches no begin, which forces a seek on the next read.
  mCursor = got > 0 ? begin + got : -1;
}

}  // namespace PB::detail
