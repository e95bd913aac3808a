// How much faster than real time the playback engine mixes: 10 minutes of
// 48 kHz stereo from 8 tracks, each a row of 10-second clip items of a sound
// file, played on the driven clock a second at a time. The counter
// "realtime_factor" is the seconds of sound mixed per second of work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "Mixes.h"
#include "PB/Engine.h"
#include "PB/Player.h"
#include "VRT/ClassFactory.h"

namespace {

constexpr int kLayers = 8;
constexpr int64_t kItemSeconds = 10;
constexpr int64_t kPlaySeconds = 600;

void MixTenMinutesOfEightLayers(benchmark::State& state) {
  mixes::Folder folder;
  const std::string file = folder / "tone.wav";
  const long frames = mixes::kRate * kItemSeconds;
  soundfiles::WriteWav(file, mixes::kRate, 2, frames, [](long i, int c) {
    return 0.1 * std::sin(6.283185307179586 * (220.0 + 110.0 * c) * static_cast<double>(i) / mixes::kRate);
  });
  mixes::Mix mix;
  for (int layer = 0; layer < kLayers; ++layer) {
    // Each layer's items start a little later than the last layer's, so item edges do not line up.
    const int64_t shift = layer * mixes::kRate / 7;
    for (int64_t start = 0; start < kPlaySeconds * mixes::kRate; start += frames)
      mix.Add({file, frames, 2, start + shift, start + shift + frames}, layer);
  }
  PB::Engine::Reset();
  PB::Engine::SetDrivenClock(true);
  double mixed = 0.0, spent = 0.0;
  for (auto _ : state) {
    const PB::IPlayerRef player = VRT::CreateClassInstanceRef<PB::IPlayer>(PB::kPlayerClassID);
    player->AttachAudio(BE::IAudioTrackGroupRef(mix.Group()));
    player->SetOutPoint(PB::TickTime(mixes::Samples(kPlaySeconds * mixes::kRate)));
    const auto begin = std::chrono::steady_clock::now();
    player->Play(PB::TickTime(0));
    for (int64_t s = 0; s < kPlaySeconds; ++s) PB::Engine::Advance(1.0);
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    mixed += static_cast<double>(player->GetPosition().GetTicks()) / 254016000000.0;
  }
  PB::Engine::Reset();
  state.counters["realtime_factor"] = spent > 0 ? mixed / spent : 0.0;
  state.counters["seconds_mixed"] = mixed;
}

BENCHMARK(MixTenMinutesOfEightLayers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
