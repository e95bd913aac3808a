// kvhost preview end to end: the built program and module play the audio of
// a host project's items and layers, print the levels and write what they
// played; the sound files are made by the test.
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "RunProgram.h"
#include "playback/SoundFiles.h"

namespace {

// The tests write sine tones and JSON host projects into a scratch folder, run the preview command
// of the built program on them through the shell, and judge its exit code, printed lines and
// recorded WAV. Data flows one way: a tone's path goes into a project, the project's path into a
// command line, and the recording is read back and compared with the tone. The level lines show
// how long the program played, as it prints one for each started tenth of a second. The fixture
// holds the folder and a project counter, which the helpers share within one test.
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

class PreviewEndToEnd : public testing::Test {
protected:
  // The folder takes its name from the process id and the running test, so tests run in parallel
  // processes don't overwrite each other's files. It can only be built while a test is running, as
  // a fixture member is.
  ScratchFolder folder{"kvhost-preview"};
  // Numbers the project files, so that one test can hold several at once. The refusal table needs
  // this: it writes all its projects before the first run.
  int projects = 0;

  // The result is pasted unescaped into JSON strings and into single-quoted shell arguments, so a
  // name must hold no quotes or backslashes.
  std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }
  // A stereo file of `frames` frames: a falling left tone and a steady right one.
  std::string Tone(const std::string& name, long frames) const {
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(soundfiles::WriteWav(Path(name), kRate, 2, frames, [](long i, int c) {
      const double t = static_cast<double>(i) / kRate;
      // The fall makes each moment of the left channel distinct. With steady tones, 0.5 s would be
      // 165 and 275 whole cycles, so audio from 0.5 s would look like audio from 0 and a wrong
      // start would go unnoticed. The left amplitude goes from 0.9 to 0.1 in the first second; in
      // a longer file it crosses zero at 1.125 s and grows again, inverted.
      return c == 0 ? (0.9 - 0.8 * t) * std::sin(2 * kPi * 330 * t) : 0.2 * std::sin(2 * kPi * 550 * t);
    }));
    return Path(name);
  }
  // A host project: footage item 1 of the file (hasAudio as given), composition 2 with it as its one layer.
  std::string Project(const std::string& file, bool hasAudio = true) {
    const std::string path = Path("host-" + std::to_string(++projects) + ".json");
    std::ofstream out(path);
    // The sample rate repeats kRate as a literal, so change both together: the tests expect
    // samples identical to the file's. Durations are fractions of a second, numerator first. The
    // stream closes when the function returns, so the file is complete before the program reads
    // it.
    out << R"({"format": "kvhost project", "version": 1, "name": "Preview",
      "soundFormat": {"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2, "reserved": 0},
      "items": [
        {"id": 1, "type": "footage", "name": "tone.wav", "parent": null,
         "footage": {"kind": "file", "path": ")"
        << file << R"(", "duration": [1, 1], "hasAudio": )" << (hasAudio ? "true" : "false") << R"(}},
        {"id": 2, "type": "composition", "name": "Edit", "parent": null, "width": 640, "height": 480,
         "duration": [1, 1], "frameRate": 25, "layers": [{"id": 5, "source": 1, "flags": 2, "duration": [1, 1]}]}]})";
    return path;
  }
  // A host project of the given items, written to a file of its own.
  std::string Items(const std::string& items) {
    // Uses the same counter as Project, so files from the two helpers never share a name.
    const std::string path = Path("host-" + std::to_string(++projects) + ".json");
    // The items go in as given, so the caller supplies the commas between them. The temporary
    // stream is flushed and closed at the end of this statement.
    std::ofstream(path) << R"({"format": "kvhost project", "version": 1, "name": "Preview",
      "soundFormat": {"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2, "reserved": 0},
      "items": [)" << items << "]}";
    return path;
  }
  // Footage item `id` of a file, with what the host reads of it.
  static std::string Footage(int id, const std::string& file) {
    // Unlike the footage in Project, this states neither duration nor hasAudio, so both must come
    // from the sound file itself.
    return R"({"id": )" + std::to_string(id) + R"(, "type": "footage", "name": "sound", "parent": null,
      "footage": {"kind": "file", "path": ")" + file + R"("}})";
  }
  // The time labels of the level lines.
  static std::vector<std::string> TimeLabels(const std::string& output) {
    std::istringstream lines(output);
    std::vector<std::string> labels;
    for (std::string line; std::getline(lines, line);) {
      double time = 0, level = 0;
      std::string label;
      // A level line is one that starts with two numbers, which leaves out messages such as the
      // "wrote" line. The label is kept as printed text, so "2.0" and "2" count as different.
      if (std::sscanf(line.c_str(), "%lf %lf", &time, &level) == 2 && std::istringstream(line) >> label)
        labels.push_back(label);
    }
    return labels;
  }
  // Uses the same rule for a level line as TimeLabels, so the two must change together.
  static int CountLevelLines(const std::string& output) {
    std::istringstream lines(output);
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
      double time = 0, level = 0;
      if (std::sscanf(line.c_str(), "%lf %lf", &time, &level) == 2) ++n;
    }
    return n;
  }
};

TEST_F(PreviewEndToEnd, AWholeFilePreviewWritesTheFileSamples) {
  const std::string tone = Tone("tone.wav", kRate);
  const ProgramRun run = RunKvhost("preview '" + Project(tone) + "' 1 --wav '" + Path("out.wav") + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // One second in blocks of 0.1 s gives ten lines.
  EXPECT_EQ(CountLevelLines(run.output), 10) << run.output;
  EXPECT_NE(run.output.find("wrote " + Path("out.wav")), std::string::npos);
  const soundfiles::Sound played = soundfiles::Read(Path("out.wav"));
  EXPECT_EQ(played.rate, kRate);
  // Exact equality of floats: any resampling, gain or missing last block would fail here.
  EXPECT_EQ(played.samples, soundfiles::Read(tone).samples);
}

// The layer of the composition and the composition itself play the same audio;
// --from and --seconds choose the part.
TEST_F(PreviewEndToEnd, ALayerPlaysFromWhereItIsAsked) {
  const std::string tone = Tone("tone.wav", kRate);
  const std::string project = Project(tone);
  const ProgramRun run =
      RunKvhost("preview '" + project + "' 2 --layer 0 --from 0.5 --seconds 0.25 --wav '" + Path("part.wav") + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // 0.25 s is two full blocks and a half one, and the short block gets a line too.
  EXPECT_EQ(CountLevelLines(run.output), 3) << run.output;
  const soundfiles::Sound file = soundfiles::Read(tone), played = soundfiles::Read(Path("part.wav"));
  // Samples are interleaved, two per frame. The start at 0.5 s is 24,000 frames, or 48,000 values,
  // which is kRate; the length of 0.25 s is 12,000 frames, or 24,000 values, which is kRate / 2.
  const std::vector<float> part(file.samples.begin() + kRate, file.samples.begin() + kRate + kRate / 2);
  EXPECT_EQ(played.samples, part);
}

// A composition whose one layer is another composition holding the tone
// plays the tone, as the inner composition itself does.
TEST_F(PreviewEndToEnd, ACompositionPlaysTheSoundOfACompositionItNests) {
  const std::string tone = Tone("tone.wav", kRate);
  const std::string path = Path("nested.json");
  // Outer reaches the tone only through Inner: layer 6 has item 2 as its source, whose layer 5 has
  // item 1, the file.
  std::ofstream(path) << R"({"format": "kvhost project", "version": 1, "name": "Preview",
      "soundFormat": {"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2, "reserved": 0},
      "items": [
        {"id": 1, "type": "footage", "name": "tone.wav", "parent": null,
         "footage": {"kind": "file", "path": ")"
                      << tone << R"(", "duration": [1, 1], "hasAudio": true}},
        {"id": 2, "type": "composition", "name": "Inner", "parent": null, "width": 640, "height": 480,
         "duration": [1, 1], "frameRate": 25, "layers": [{"id": 5, "source": 1, "flags": 2, "duration": [1, 1]}]},
        {"id": 3, "type": "composition", "name": "Outer", "parent": null, "width": 640, "height": 480,
         "duration": [1, 1], "frameRate": 25, "layers": [{"id": 6, "source": 2, "flags": 3, "duration": [1, 1]}]}]})";
  const soundfiles::Sound file = soundfiles::Read(tone);
  // Inner runs first as the baseline: if only item 3 fails, the nesting is at fault rather than
  // the tone or the layer.
  for (const char* item : {"2", "3"}) {
    SCOPED_TRACE(item);
    // Each item records to its own file, so the second check can't pass on the first one's
    // recording.
    const std::string wav = Path(std::string("comp-") + item + ".wav");
    const ProgramRun run = RunKvhost("preview '" + path + "' " + item + " --wav '" + wav + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountLevelLines(run.output), 10) << run.output;
    EXPECT_EQ(soundfiles::Read(wav).samples, file.samples);
  }
}

// The host reads the file: a 2 s file previews for 2 s (and no more), and
// each level line is labelled with the end of the block it meters.
TEST_F(PreviewEndToEnd, AFilePlaysForItsOwnLengthAndEachLineEndsItsBlock) {
  const std::string project = Items(Footage(1, Tone("two.wav", 2 * kRate)));
  const ProgramRun whole = RunKvhost("preview '" + project + "' 1 --wav '" + Path("whole.wav") + "'");
  ASSERT_EQ(whole.exitCode, 0) << whole.output;
  EXPECT_EQ(CountLevelLines(whole.output), 20) << whole.output;
  // Frames, not interleaved values: 96,000 for two seconds.
  EXPECT_EQ(soundfiles::Read(Path("whole.wav")).Frames(), 2 * kRate);
  // Blocks are counted from the start asked for, not from zero. From 1.05 s for 0.25 s they end at
  // 1.15 and 1.25, and the remaining 0.05 s ends at 1.3. From 1.85 s the second block is cut at
  // 2.0 by the end of the file.
  const struct {
    const char* arguments;
    std::vector<std::string> labels;
  } rows[] = {
      {"--from 1.05 --seconds 0.25", {"1.15", "1.25", "1.3"}},
      {"--from 0.5 --seconds 0.2", {"0.6", "0.7"}},
      {"--from 1.85", {"1.95", "2.0"}},  // to the end of the file
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments);
    const ProgramRun run = RunKvhost("preview '" + project + "' 1 " + row.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(TimeLabels(run.output), row.labels) << run.output;
  }
}

TEST_F(PreviewEndToEnd, WhatCannotBePlayedIsRefused) {
  // A tenth of a second, so that a start at 0.5 s lies past the end of the sound although Project
  // declares a duration of one second.
  const std::string tone = Tone("tone.wav", kRate / 10);
  // A WAV whose header claims 65,535 channels at 4 GHz: no sound the engine reads.
  ASSERT_TRUE(soundfiles::WriteClaimingWav(Path("huge.wav"), 65535, 4000000000u));
  // Composition 2 has a forward layer before the reversed one, so a single reversed layer is
  // enough to refuse the whole. The messages name that layer by its id, 6, while --layer counts
  // from zero and picks it as 1. Composition 3 shows that the refusal also reaches a layer whose
  // source holds it.
  const std::string reversed = Items(Footage(1, tone) + R"(,
    {"id": 2, "type": "composition", "name": "Back", "parent": null, "width": 640, "height": 480,
     "duration": [1, 1], "frameRate": 25, "layers": [
       {"id": 5, "name": "tone", "source": 1, "flags": 2, "duration": [1, 10]},
       {"id": 6, "name": "backwards", "source": 1, "flags": 2, "duration": [1, 10], "offset": [1, 10], "stretch": [-1, 1]}]},
    {"id": 3, "type": "composition", "name": "Outer", "parent": null, "width": 640, "height": 480,
     "duration": [1, 1], "frameRate": 25, "layers": [{"id": 7, "source": 2, "flags": 3, "duration": [1, 1]}]})");
  const std::string huge = Items(Footage(1, Path("huge.wav")) + R"(,
    {"id": 2, "type": "composition", "name": "Huge", "parent": null, "width": 640, "height": 480,
     "duration": [1, 1], "frameRate": 25, "layers": [{"id": 5, "source": 1, "flags": 2, "duration": [1, 1]}]})");
  const std::string wav = " --wav '" + Path("nothing.wav") + "'";
  // Exit code 1 stands for a request that can't be met with this project, 2 for an option value
  // that is malformed or out of range. The message needs to be only a part of the output.
  const struct {
    const char* what;
    std::string arguments;
    int exitCode;
    const char* message;
  } rows[] = {
      {"no audio", "'" + Project(tone, false) + "' 1", 1, "the item has no audio the module can play"},
      {"missing file", "'" + Project(Path("gone.wav")) + "' 1", 1, "the item has no audio the module can play"},
      {"no such item", "'" + Project(tone) + "' 9", 1, "the host project has no item 9"},
      {"no such layer", "'" + Project(tone) + "' 2 --layer 3", 1, "composition 2 has 1 layers, no layer 3"},
      {"a layer of footage", "'" + Project(tone) + "' 1 --layer 0", 1, "item 1 is not a composition"},
      {"negative start", "'" + Project(tone) + "' 1 --from -1", 2, "--from must be 0 to"},
      {"not a number", "'" + Project(tone) + "' 1 --seconds soon", 2, "--seconds is not a number of seconds"},
      {"a composition with a reversed layer", "'" + reversed + "' 2", 1,
       "the item has no audio the module can play: the composition holds a reversed layer, \"backwards\" (layer 6)"},
      {"a reversed layer", "'" + reversed + "' 2 --layer 1", 1, "the layer has no audio the module can play: it is reversed"},
      {"a layer of a composition with a reversed layer", "'" + reversed + "' 3 --layer 0", 1,
       "its source composition holds a reversed layer, \"backwards\" (layer 6)"},
      {"a file whose sound the engine cannot read", "'" + huge + "' 1", 1, "the item has no audio the module can play"},
      {"a composition of such a file", "'" + huge + "' 2", 1, "the item has no audio the module can play"},
      // A request that plays nothing has one answer, with or without a recording.
      {"no seconds", "'" + Project(tone) + "' 1 --seconds 0", 1, "nothing was played"},
      {"no seconds, recorded", "'" + Project(tone) + "' 1 --seconds 0" + wav, 1, "nothing was played"},
      {"past the end", "'" + Project(tone) + "' 1 --from 0.5", 1, "nothing was played: the audio ends before 0.5 s"},
      {"past the end, recorded", "'" + Project(tone) + "' 1 --from 0.5" + wav, 1, "nothing was played"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const ProgramRun run = RunKvhost("preview " + row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
    EXPECT_NE(run.output.find(row.message), std::string::npos) << run.output;
    // A refused request must not print any level line, so a run that plays something before
    // failing is caught.
    EXPECT_EQ(CountLevelLines(run.output), 0) << run.output;
  }
}

TEST_F(PreviewEndToEnd, ARecordingThatCannotBeWrittenFails) {
  const std::string tone = Tone("tone.wav", kRate / 10);
  // The project and tone are playable, so the missing parent folders are the one reason to fail;
  // the program is expected to report them rather than create them.
  const ProgramRun run = RunKvhost("preview '" + Project(tone) + "' 1 --wav '" + Path("no/such/folder/out.wav") + "'");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("cannot write"), std::string::npos) << run.output;
}

}  // namespace
