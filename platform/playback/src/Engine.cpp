// The engine's clock, the players it drives and the recording of what they play.
#include "PB/Engine.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "Internal.h"

namespace PB {
namespace {

// The state shared by the clock, the players and the recording, guarded by one mutex. It is
// recursive because a pump holds it while players render, and their blocks come back through
// Record, which locks it again on the same thread.
struct State {
  std::recursive_mutex mutex;
  // Not owned: a player adds itself when constructed and takes itself out when destroyed.
  std::set<detail::Clocked*> players;
  bool driven = false;
  int64_t drivenNs = 0;
  double preRoll = 0.0;
  // The recording.
  bool recording = false;
  std::string path;
  SNDFILE* file = nullptr;
  int32_t channels = 0, rate = 0;
  // The first failure of the recording; while it is set, Record drops further blocks, and
  // StopRecording reports it.
  std::string error;
};

State& GetState() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static State state;
  return state;
}

int64_t RealNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PumpLocked(State& s) {
  const int64_t now = s.driven ? s.drivenNs : RealNanoseconds();
  // A copy: a player may go while another renders.
  const std::set<detail::Clocked*> players = s.players;
  // The lookup in the live set skips a player destroyed earlier in this loop. One registered
  // during the loop is not in the copy and waits for the next pump.
  for (detail::Clocked* p : players)
    if (s.players.count(p)) p->AdvanceTo(now);
}

}  // namespace

void Engine::SetDrivenClock(bool driven) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.driven = driven;
  // Rewinds to 0 even when the clock was already driven. Players measure from the clock value they
  // took at their start, so choose the clock before starting them.
  s.drivenNs = 0;
}

bool Engine::IsClockDriven() {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return s.driven;
}

void Engine::Advance(double seconds) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Written as a negated comparison so that NaN is refused along with negative steps.
  if (!s.driven || !(seconds >= 0.0) || !std::isfinite(seconds)) return;
  const double ns = std::round(seconds * 1e9);
  // Saturates at 4e18 ns, which fits in int64_t. The test is made in double before the cast, so a
  // huge step cannot overflow: at 3e18, a step of 2e18 exceeds the remaining 1e18 and gives 4e18.
  s.drivenNs = ns >= 4e18 - static_cast<double>(s.drivenNs) ? int64_t{4000000000000000000} : s.drivenNs + static_cast<int64_t>(ns);
  PumpLocked(s);
}

int64_t Engine::NowNanoseconds() {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return s.driven ? s.drivenNs : RealNanoseconds();
}

void Engine::Pump() {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  PumpLocked(s);
}

void Engine::SetPreRollSeconds(double seconds) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // NaN becomes a negative value, which means a start that never completes.
  s.preRoll = std::isnan(seconds) ? -1.0 : seconds;
}

double Engine::GetPreRollSeconds() {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return s.preRoll;
}

bool Engine::StartRecording(const std::string& path) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (s.recording) return false;
  s.recording = true;
  s.path = path;
  // The file is opened by Record, since rate and channels are known only with the first block.
  // True here therefore does not mean that the path can be written; that shows in StopRecording.
  s.file = nullptr;
  s.error.clear();
  return true;
}

bool Engine::StopRecording(std::string* error) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.recording) {
    if (error) *error = "no recording is open";
    return false;
  }
  s.recording = false;
  std::string why = s.error;
  if (s.file) {
    // An earlier error takes precedence over a failed close, as it is the cause to report.
    if (sf_close(s.file) != 0 && why.empty()) why = "the sound file could not be closed";
    s.file = nullptr;
  } else if (why.empty()) {
    why = "nothing was played";
  }
  // On success this sets the caller's string to empty.
  if (error) *error = why;
  return why.empty();
}

int Engine::LivePlayers() {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  return static_cast<int>(s.players.size());
}

int Engine::PlayingPlayers() {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // Brings players up to the clock first, so one whose end has passed is no longer counted.
  PumpLocked(s);
  int n = 0;
  for (const detail::Clocked* p : s.players) n += p->Playing() ? 1 : 0;
  return n;
}

void Engine::Reset() {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.driven = false;
  s.drivenNs = 0;
  s.preRoll = 0.0;
  // Closes an open recording without reporting its outcome. Registered players stay registered and
  // are not stopped.
  if (s.file) sf_close(s.file);
  s.file = nullptr;
  s.recording = false;
  s.error.clear();
}

namespace detail {

void RegisterPlayer(Clocked* player) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.players.insert(player);
}

void UnregisterPlayer(Clocked* player) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.players.erase(player);
}

void Record(const float* samples, int64_t frames, int32_t channels, int32_t sampleRate) {
  State& s = GetState();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.recording || !s.error.empty() || frames <= 0) return;
  if (!s.file) {
    SF_INFO info;
    // libsndfile takes the format to write from this struct, so the fields not set below must be
    // zero.
    std::memset(&info, 0, sizeof info);
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    s.file = sf_open(s.path.c_str(), SFM_WRITE, &info);
    if (!s.file) {
      // With no handle to ask, a null argument gives the error of the last failed open.
      s.error = std::string("cannot write ") + s.path + ": " + sf_strerror(nullptr);
      return;
    }
    // No PEAK chunk: it carries the time of writing, and the same play should write the same file.
    sf_command(s.file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // The first block fixes the format for the whole recording; later blocks are compared with it.
    s.channels = channels;
    s.rate = sampleRate;
  }
  // A WAV file has one rate and channel count. After a 48000 Hz stereo block, a 44100 Hz block
  // sets the error; what was written before stays in the file, but StopRecording answers false.
  if (channels != s.channels || sampleRate != s.rate) {
    s.error = "a second player played another format into the recording";
    return;
  }
  // The writef call counts frames, not single floats, so the result is compared with frames.
  if (sf_writef_float(s.file, samples, frames) != frames) s.error = std::string("cannot write ") + s.path + ": " + sf_strerror(s.file);
}

}  // namespace detail
}  // namespace PB
