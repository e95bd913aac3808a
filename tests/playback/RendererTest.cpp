// The renderer of an audio track group: what it mixes from its clip items.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "Mixes.h"
#include "PB/AudioRenderer.h"

namespace {

using mixes::ItemSpec;
using mixes::Mix;
using mixes::Ramp;

// Expected samples come from reading the written file back, not from Ramp itself, so the rounding
// to 16 bits is not mistaken for an error of the renderer.
class RendererTest : public testing::Test {
protected:
  mixes::Folder folder;
  std::string Ramp16(const std::string& name, long frames, int channels = 2) {
    const std::string path = folder / name;
    EXPECT_TRUE(soundfiles::WriteWav(path, mixes::kRate, channels, frames, Ramp));
    return path;
  }
  // frames of the mix from sample first, interleaved stereo.
  static std::vector<float> Render(const Mix& mix, int64_t first, int64_t frames) {
    const PB::IAudioRendererRef renderer(BE::IAudioTrackGroupRef(mix.Group())->GetAudioRenderer());
    EXPECT_TRUE(renderer);
    // The ramp stays within half of full scale, so a sample the renderer leaves unwritten shows up
    // as 99 and fails the comparison. Two floats a frame fit a stereo mix; the test with a mono
    // mix calls the renderer itself.
    std::vector<float> out(static_cast<std::size_t>(frames * 2), 99.0f);
    renderer->Render(mix.Group(), first, frames, 1.0f, out.data());
    return out;
  }
};

// Two calls must give the same renderer, because settings made through one reference, such as
// metering, have to reach the one that plays. A video group does not convert to an audio track
// group, and the reference stays empty.
TEST_F(RendererTest, TheGroupHandsOutOneRenderer) {
  Mix mix;
  const BE::IAudioTrackGroupRef group(mix.Group());
  ASSERT_TRUE(group);
  EXPECT_TRUE(PB::IAudioRendererRef(group->GetAudioRenderer()));
  EXPECT_EQ(group->GetAudioRenderer(), group->GetAudioRenderer());
  EXPECT_FALSE(BE::IAudioTrackGroupRef(mix.sequence->GetTrackGroup(BE::kMediaType_Video)));
}

// Sample n of the mix against the file's sample that each item's timing says it plays.
TEST_F(RendererTest, ItemsPlayTheirPartAtTheirSpeedDirectionAndGain) {
  const std::string file = Ramp16("ramp.wav", 4000);
  const soundfiles::Sound sound = soundfiles::Read(file);
  // Specs are filled in ItemSpec's order: path, frames, channels, start, end, in, speed, reversed,
  // gain, disabled. With start 200 and in point 300, output sample 200 plays file sample 300 and
  // sample 999 plays 1099. At double speed, sample 999 plays 1998, still inside the 4000 frames.
  // Backwards, sample 0 plays 999 and sample 999 plays 0.
  const struct {
    const char* what;
    ItemSpec spec;
    std::function<double(long n, int c)> expected;  // from the file; NaN: silence
  } rows[] = {
      {"as it is", {file, 4000, 2, 0, 1000}, [&](long n, int c) { return sound.At(n, c); }},
      {"from its in point, later on the sequence", {file, 4000, 2, 200, 1000, 300},
       [&](long n, int c) { return n < 200 ? 0.0 : sound.At(n - 200 + 300, c); }},
      {"twice as fast", {file, 4000, 2, 0, 1000, 0, 2.0}, [&](long n, int c) { return sound.At(2 * n, c); }},
      {"backwards", {file, 4000, 2, 0, 1000, 0, 1.0, true}, [&](long n, int c) { return sound.At(999 - n, c); }},
      {"at half gain", {file, 4000, 2, 0, 1000, 0, 1.0, false, 0.5f}, [&](long n, int c) { return 0.5f * sound.At(n, c); }},
      {"disabled", {file, 4000, 2, 0, 1000, 0, 1.0, false, 1.0f, true}, [](long, int) { return 0.0; }},
      {"a missing file", {folder / "gone.wav", 4000, 2, 0, 1000}, [](long, int) { return 0.0; }},
      {"so fast and far in that no source reaches it", {file, 4000, 2, 0, 1000, 1000000000000, 1e4},
       [](long, int) { return 0.0; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A new mix for each row keeps the items of earlier rows out of the sum.
    Mix mix;
    mix.Add(row.spec);
    const std::vector<float> out = Render(mix, 0, 1000);
    for (long n = 0; n < 1000; ++n)
      for (int c = 0; c < 2; ++c) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * n + c)], row.expected(n, c)) << n;
  }
}

// The mono file's one channel is expected in both outputs, added to the matching stereo channel.
// At frame 0 the left is -0.488 - 0.488 = -0.977 and the right -0.488 + 0.244 = -0.244, so the
// sums stay inside full scale.
TEST_F(RendererTest, AMonoFilePlaysOnBothChannelsAndItemsAddUp) {
  const std::string mono = Ramp16("mono.wav", 1000, 1);
  const std::string stereo = Ramp16("stereo.wav", 1000, 2);
  const soundfiles::Sound m = soundfiles::Read(mono), s = soundfiles::Read(stereo);
  Mix mix;
  mix.Add({mono, 1000, 1, 0, 1000}, 0);
  mix.Add({stereo, 1000, 2, 0, 1000}, 1);
  const std::vector<float> out = Render(mix, 0, 1000);
  for (long n = 0; n < 1000; ++n)
    for (int c = 0; c < 2; ++c) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * n + c)], m.At(n, 0) + s.At(n, c)) << n;
}

// A channel volume sets the left channel by its first level and the right by
// its second (0.5 leaves a channel as it is); a mix of mono tracks hears the
// mean of the two.
TEST_F(RendererTest, AChannelVolumeSetsEachChannelByItsOwnLevel) {
  const std::string file = Ramp16("ramp.wav", 1000);
  const soundfiles::Sound sound = soundfiles::Read(file);
  for (const auto channels : {TVM::AudioChannelType::kStereo, TVM::AudioChannelType::kMono}) {
    const bool mono = channels == TVM::AudioChannelType::kMono;
    SCOPED_TRACE(mono ? "mono" : "stereo");
    Mix mix(channels);
    const BE::IClipTrackItemRef item = mix.Add({file, 1000, 2, 0, 1000});
    // The channel levels sit at index 1 and 2; index 0 keeps its default. A level acts as a gain
    // of twice its value: 0.25 gives 0.5 and 1.0 gives 2.0.
    std::vector<BE::ParameterDescription> levels(3);
    levels[1].startValue = 0.25f;  // the left at half
    levels[2].startValue = 1.0f;   // the right at twice
    const BE::IComponentRef volume =
        BE::ComponentFactory::CreateComponent(BE::kMediaType_Audio, qelcore::ImmutableString("Internal Channel Volume Stereo"), levels);
    mixes::Run(BE::IActionExecutorRef(mix.sequence),
               VRT::InterfaceRef<BE::IComponentOwner>(item)->GetComponentChain()->CreateAddComponentAction(volume));
    const PB::IAudioRendererRef renderer(BE::IAudioTrackGroupRef(mix.Group())->GetAudioRenderer());
    // Large enough for 1000 stereo frames. The mono mix writes one float a frame and is checked
    // over the first 1000.
    std::vector<float> out(2000, 99.0f);
    renderer->Render(mix.Group(), 0, 1000, 1.0f, out.data());
    for (long n = 0; n < 1000; ++n) {
      if (mono) {
        // The file is first averaged to mono, then scaled by the mean gain (0.5 + 2.0) / 2 = 1.25.
        // At frame 0 that is (-0.488 + 0.244) / 2 * 1.25 = -0.153. Applying each gain to its own
        // channel before averaging would give +0.122 instead.
        ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(n)], 0.5f * (0.5f + 2.0f) * 0.5f * (sound.At(n, 0) + sound.At(n, 1))) << n;
      } else {
        ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * n)], 0.5f * sound.At(n, 0)) << n;
        ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * n + 1)], 2.0f * sound.At(n, 1)) << n;
      }
    }
  }
}

// The output is switched off after the item was added, and the item itself stays enabled. Render's
// buffer starts at 99, so exact zeros show that silence was written, not that the buffer was
// skipped.
TEST_F(RendererTest, AMutedTrackAddsNothing) {
  const std::string file = Ramp16("ramp.wav", 1000);
  Mix mix;
  mix.Add({file, 1000, 2, 0, 1000});
  const VRT::InterfaceRef<BE::ITrackState> state(mix.Group()->GetTrack(0));
  ASSERT_TRUE(state);
  mixes::Run(BE::IActionExecutorRef(mix.sequence), state->CreateSetOutputOffAction(true));
  for (float v : Render(mix, 0, 1000)) ASSERT_EQ(v, 0.0f);
}

// A file that is not sound, and a file cut short, play silence where they have nothing.
TEST_F(RendererTest, ASoundFileThatCannotBeReadPlaysSilence) {
  const std::string garbage = folder / "garbage.wav";
  {
    // The inner scope closes the stream, so the bytes are on disk before the renderer opens the
    // file.
    std::ofstream out(garbage, std::ios::binary);
    out << "RIFF\x10\0\0\0WAVEfmt not really";
  }
  const std::string shortFile = Ramp16("short.wav", 100);
  Mix mix;
  mix.Add({garbage, 1000, 2, 0, 1000}, 0);
  // The item claims 1000 frames of a file that holds 100, so frames 100 to 999 lie past its end.
  // The garbage on the other track must not disturb the 100 good ones.
  mix.Add({shortFile, 1000, 2, 0, 1000}, 1);
  const soundfiles::Sound s = soundfiles::Read(shortFile);
  const std::vector<float> out = Render(mix, 0, 1000);
  for (long n = 0; n < 1000; ++n) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * n)], n < 100 ? s.At(n, 0) : 0.0f) << n;
}

// An item whose clip is a sequence plays that sequence's own mix.
TEST_F(RendererTest, ANestedSequencePlaysItsMix) {
  const std::string file = Ramp16("ramp.wav", 2000);
  const soundfiles::Sound sound = soundfiles::Read(file);
  Mix inner;
  inner.Add({file, 2000, 2, 0, 2000});
  Mix outer;
  // Mix::Add describes media by a file path, so an item that plays a sequence is put together by
  // hand in the same order: in point, start, end, then the add.
  const BE::IMasterClipRef master = BE::MasterClipFactory::CreateMasterClip(inner.sequence);
  const BE::IChildClipRef child = master->CreateAudioChildClip(0, mixes::kSample);
  ASSERT_TRUE(child);
  const BE::IActionExecutorRef executor(outer.sequence);
  // The in point is an edit of the clip and runs on its master clip's executor, while the item's
  // edits run on the outer sequence's.
  mixes::Run(BE::IActionExecutorRef(master), child->GetClip()->CreateSetInPointAction(mixes::Samples(500)));
  const BE::IClipTrackItemRef item =
      BE::TrackItemFactory::CreateClipTrackItem(child, qelmediatypes::FrameRate(mixes::kSample), {}, 0);
  mixes::Run(executor, BE::ITrackItemRef(item)->CreateSetStartAction(0));
  mixes::Run(executor, BE::ITrackItemRef(item)->CreateSetEndAction(mixes::Samples(1000)));
  const BE::ITrackItemSelectionRef selection = BE::TrackItemSelectionFactory::CreateSelection();
  selection->Add(BE::ITrackItemRef(item));
  mixes::Run(executor, outer.sequence->CreateAddTrackItemsAction(selection));
  const std::vector<float> out = Render(outer, 0, 1000);
  // The in point shifts the inner mix by 500, so outer sample 0 is file sample 500 and outer
  // sample 999 is 1499, well inside the inner item's 2000.
  for (long n = 0; n < 1000; ++n) ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(2 * n)], sound.At(n + 500, 0)) << n;
}

}  // namespace
