// The export command run through kvhost as a user runs it: a hand-made host
// project, an empty one, and the failure roads of the target file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>

#include "BE/BE.h"
#include "ML/Markers.h"
#include "RunProgram.h"
#include "qelcore/utility/TextConversion.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixture for running kvhost as a separate process and judging what it leaves behind: the exit
// code, the printed text and the files under folder. Export starts the run, Load reads the written
// project back inside the test process through the BE backend, and Items and ClipOf walk from its
// root item down to bins and clips.
class ExportEndToEnd : public testing::Test {
protected:
  void SetUp() override {
    // Process id and test name together keep tests apart when several test processes run at once
    // in the shared temp directory.
    folder = fs::temp_directory_path() / ("export-e2e-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run never reaches TearDown, and process ids come round again, so a leftover folder
    // of the same name is cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // The error_code overloads keep the cleanup from throwing: "locked" exists in one test only, and
  // for the others the permissions call just sets ec.
  void TearDown() override {
    std::error_code ec;
    // This has to come before remove_all, since entries cannot be deleted from a folder without
    // write permission. The test restores the permissions itself, but it may be left early by an
    // exception.
    fs::permissions(folder / "locked", fs::perms::owner_all, ec);
    fs::remove_all(folder, ec);
  }
  // The command goes through a shell, so both paths are put in single quotes; a target such as
  // "dangling link" needs that for its space. A path holding a single quote would end the quoting.
  // extra is appended bare so that it can carry options.
  ProgramRun Export(const std::string& hostJson, const fs::path& target, const std::string& extra = "") {
    return RunKvhost("export '" + hostJson + "' '" + target.string() + "' " + extra);
  }
  // EXPECT is used because gtest's ASSERT macros need a function returning void. A failed load is
  // recorded and the ref is still returned, so callers test it before they use it.
  static BE::IProjectRef Load(const fs::path& path) {
    BE::IProjectRef project;
    EXPECT_EQ(BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(path.string()), BE::IProgressRef(), project),
              BE::kSuccess);
    return project;
  }
  // The item must be a bin, since it is converted to IBinRef before its children are read.
  static std::vector<BE::IProjectItemRef> Items(const BE::IProjectItemRef& bin) { return BE::IBinRef(bin)->GetItems(); }
  // Footage, solids and compositions are all reached this way; for a composition the master clip
  // then leads on to its sequence.
  static BE::IMasterClipRef ClipOf(const BE::IProjectItemRef& item) {
    return BE::IClipProjectItemRef(item)->GetMasterClip();
  }
  std::string HandMade() const { return SourceDir() + "/tests/e2e/ExportHandMade.json"; }
  fs::path folder;
};

// What the export writes imports back with its items' names: a solid, whose
// media is named after it but whose path is the solid's code, comes back as a
// placeholder named "Red Solid", not after its path.
TEST_F(ExportEndToEnd, TheExportImportsBackWithTheNamesOfItsItems) {
  const fs::path target = folder / "hand.tdproj", again = folder / "again.json";
  ASSERT_EQ(Export(HandMade(), target).exitCode, 0);
  const ProgramRun run = RunKvhost("import '" + target.string() + "' --no-ui --save '" + again.string() + "'");
  // Exit code 1 is accepted as well as 0, because this test judges the names in the saved project
  // and not how the import rated the file.
  ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.output;
  const std::string json = ReadWholeFile(again);
  for (const char* name : {"\"Red Solid\"", "\"voice.wav\"", "\"Main\"", "\"Pre\""}) EXPECT_THAT(json, HasSubstr(name));
  // The check is made twice, without and with a space after the colon, so that it holds for either
  // JSON layout.
  EXPECT_THAT(json, ::testing::Not(HasSubstr("\"name\":\"1129270354\"")));
  EXPECT_THAT(json, ::testing::Not(HasSubstr("\"name\": \"1129270354\"")));
}

// A staggered edit climbs a track a layer, so a long one needs more tracks
// than layers overlap at once; it exports and comes back whole.
TEST_F(ExportEndToEnd, AStaggeredEditOfManyLayersExportsAndComesBack) {
  // Layer i runs from second i to i + 3, so no more than three layers overlap at once: when layer
  // 3 starts at 3 s, layer 0 has just ended. Yet each layer overlaps the one before it and has to
  // lie above it, which is what drives the track count up.
  constexpr int kLayers = 1100;
  std::string layers;
  for (int i = 0; i < kLayers; ++i)
    layers += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i + 10) +
              R"(, "name": "L", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [3, 1], "offset": [)" +
              std::to_string(i) + ", 1]}";
  const fs::path host = folder / "staggered.json", target = folder / "staggered.tdproj", again = folder / "again.json";
  // The composition lasts 1100 + 10 = 1110 s and the last layer runs from 1099 s to 1102 s, so no
  // layer is cut by the composition's end. The footage, at 5000 s, is longer than any layer needs.
  WriteWholeFile(host, R"({"format": "kvhost project", "version": 1, "name": "Staggered", "items": [
    {"id": 1, "type": "footage", "name": "clip.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/clip.mov", "width": 640, "height": 480, "duration": [5000, 1],
                 "hasVideo": true, "hasAudio": false,
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 640, "height": 480,
     "duration": [)" + std::to_string(kLayers + 10) + R"(, 1], "frameDuration": [1, 25], "layers": [)" + layers + "]}]}");
  ProgramRun run = Export(host.string(), target);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // With standard input at /dev/null a run that tries to read an answer gets end of file instead
  // of waiting forever.
  run = RunKvhost("import '" + target.string() + "' --no-ui --save '" + again.string() + "' </dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = RunKvhost("show '" + again.string() + "'");
  EXPECT_THAT(run.output, HasSubstr(std::to_string(kLayers) + " layers"));
}

// Loads the exported file and checks it from the outside in: bins, then media, then the main
// sequence with its tracks, clips and markers. The sizes are checked with ASSERT ahead of the
// indexing, because reading past the end of a vector is undefined and would take the whole test
// program down.
TEST_F(ExportEndToEnd, HandMadeProjectBecomesBinsMediaAndASequence) {
  const fs::path target = folder / "hand.tdproj";
  const ProgramRun run = Export(HandMade(), target);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("exported"));
  const BE::IProjectRef project = Load(target);
  ASSERT_TRUE(project);
  // The name follows the target file without its extension: hand.tdproj gives "hand".
  EXPECT_EQ(project->GetName(), u"hand");

  // Two folders of one name stay two bins, each with its own contents.
  const auto top = Items(project->GetRootItem());
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0]->GetName(), u"Shots");
  EXPECT_EQ(top[1]->GetName(), u"voice.wav");
  EXPECT_EQ(top[2]->GetName(), u"Main");
  const auto outer = Items(top[0]);
  ASSERT_EQ(outer.size(), 3u);
  EXPECT_EQ(outer[0]->GetName(), u"Shots");
  EXPECT_EQ(outer[1]->GetName(), u"Red Solid");
  EXPECT_EQ(outer[2]->GetName(), u"Pre");
  const auto inner = Items(outer[0]);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0]->GetName(), u"clip.mov");

  // The solid is offline media described by its colour.
  const BE::IMediaRef solid = ClipOf(outer[1])->GetMasterClipMedia(0);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->GetPath(), u"1129270354");
  // This looks at the size of the data, not at the bytes in it.
  EXPECT_EQ(solid->GetImporterData().GetSize(), 8u);

  const BE::ISequenceRef main = ClipOf(top[2])->GetSequence();
  ASSERT_TRUE(main);
  const BE::ITrackGroupRef video = main->GetTrackGroup(BE::kMediaType_Video);
  const BE::ITrackGroupRef audio = main->GetTrackGroup(BE::kMediaType_Audio);
  // Bottom layer first: "early" and "pre" share track 0, the full-length
  // background is raised past both, "fast" past everything it overlaps.
  ASSERT_EQ(video->GetTrackCount(), 4u);
  const auto track0 = video->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip);
  ASSERT_EQ(track0.size(), 2u);
  // Sequence times are whole ticks, this many to a second. The number divides evenly by common
  // rates, so frame and sample edges stay exact: at 25 frames a second a frame is 10160640000
  // ticks, at 48000 Hz a sample is 5292000.
  constexpr int64_t kSecond = 254016000000;
  EXPECT_EQ(track0[0]->GetStart(), 0);  // started 2 s before zero
  EXPECT_EQ(track0[0]->GetEnd(), 3 * kSecond);
  const BE::IClipRef early = BE::IClipTrackItemRef(track0[0])->GetChildClip()->GetClip();
  // What lies ahead of zero is cut from the timeline and taken up by the in point. At sequence
  // time 0 the clip is already 2 s into its source, so at normal speed the 3 s item shows source
  // seconds 2 to 5.
  EXPECT_EQ(early->GetInPoint(), 2 * kSecond);
  EXPECT_EQ(track0[1]->GetStart(), 5 * kSecond);
  // Track 0 is free from 3 s, and this item starts at 5 s, so the two can share it. A nested
  // composition is placed like footage, as a clip whose master clip is the composition's own.
  EXPECT_EQ(BE::IClipTrackItemRef(track0[1])->GetChildClip()->GetMasterClip()->GetName(), u"Pre");
  // Track 1 exists but stays empty, because the background goes to track 2. Packing the layers
  // more tightly would change this line, the next one and the track count above together.
  EXPECT_TRUE(video->GetTrack(1)->GetTrackItems(BE::kTrackItemType_Clip).empty());
  ASSERT_EQ(video->GetTrack(2)->GetTrackItems(BE::kTrackItemType_Clip).size(), 1u);

  // The layer at 200% speed: two seconds of timeline, four of source.
  const auto track3 = video->GetTrack(3)->GetTrackItems(BE::kTrackItemType_Clip);
  ASSERT_EQ(track3.size(), 1u);
  EXPECT_EQ(track3[0]->GetStart(), 1 * kSecond);
  EXPECT_EQ(track3[0]->GetEnd(), 3 * kSecond);
  const BE::IClipRef fast = BE::IClipTrackItemRef(track3[0])->GetChildClip()->GetClip();
  EXPECT_DOUBLE_EQ(fast->GetSpeed(), 2.0);
  // A layer's markers belong to its clip and not to the sequence, which is why the sequence
  // further down has a single marker. The clip is asked for its IMarkerOwner interface to get at
  // them.
  const auto fastMarkers = VRT::InterfaceRef<BE::IMarkerOwner>(fast)->GetMarkers()->GetMarkers();
  ASSERT_EQ(fastMarkers.size(), 1u);
  EXPECT_EQ(fastMarkers[0]->GetComment(), u"beat");

  // The audio-only layer makes one audio item and no video item.
  ASSERT_EQ(audio->GetTrackCount(), 1u);
  const auto sound = audio->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0]->GetEnd(), 8 * kSecond);

  // The precomposition's sequence was filled once.
  const BE::ISequenceRef pre = ClipOf(outer[2])->GetSequence();
  // Pre is met twice, as an item in a bin and as the source of a layer in Main. Filling its
  // sequence on both occasions would put two clips here.
  ASSERT_EQ(pre->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip).size(), 1u);

  // The composition's chapter marker.
  const auto markers = VRT::InterfaceRef<BE::IMarkerOwner>(main)->GetMarkers()->GetMarkers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->GetStart(), 2 * kSecond);
  EXPECT_EQ(ML::GetMarkerTextName(markers[0]), u"One");
  EXPECT_TRUE(ML::IsChapterMarker(markers[0]));

  // The stamp and the application id.
  const BE::IPropertySetRef properties(project);
  EXPECT_EQ(BE::GetStringProperty(properties, qelcore::ImmutableString("WQ.Project.ApplicationID"), ""), "Ondo");
  // rfind with position 0 matches only at the very start, so this is a prefix test; the rest of
  // the stamp changes from run to run. A missing property gives the default "", which does not
  // match and fails the check.
  EXPECT_EQ(BE::GetStringProperty(properties, qelcore::ImmutableString("WQ.BuildVersion.Created"), "").rfind("KV ", 0), 0u);
}

TEST_F(ExportEndToEnd, EmptyProjectGivesAnEmptyTandrelProject) {
  const fs::path json = folder / "empty.json";
  std::ofstream(json) << R"({"format": "kvhost project", "version": 1, "name": "Nothing", "items": []})";
  const fs::path target = folder / "empty.tdproj";
  const ProgramRun run = Export(json.string(), target);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const BE::IProjectRef project = Load(target);
  ASSERT_TRUE(project);
  // The root item is there even in an empty project; it just has no children.
  EXPECT_TRUE(Items(project->GetRootItem()).empty());
  // Without a composition the settings come from the defaults.
  const BE::IVideoSettingsRef settings = project->GetProjectSettings()->GetVideoSettings();
  EXPECT_EQ(settings->GetFrameRate(), qelmediatypes::kFrameRate_VideoNTSC);
  // The parentheses around the FrameRect are needed: the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(settings->GetFrameRect(), (BE::FrameRect{0, 0, 720, 480}));
}

TEST_F(ExportEndToEnd, AFolderThatDoesNotExistIsReportedAndNothingWritten) {
  const fs::path target = folder / "missing" / "out.tdproj";
  const ProgramRun run = Export(HandMade(), target);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("save the Nuvlar Tandrel project"));
  // Checking the folder covers the file too, and also shows that the export does not create
  // missing parent folders.
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(ExportEndToEnd, AFolderThatCannotBeWrittenLeavesTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for the superuser";
  fs::create_directories(folder / "locked");
  const fs::path target = folder / "locked" / "out.tdproj";
  // The old file has to be written before the folder is locked.
  std::ofstream(target) << "the old project";
  // Read and execute still let the folder be listed and entered, but no entry can be created,
  // renamed or deleted. The old file itself stays writable, so an export that wrote straight into
  // it would get through and be caught by the text comparison at the end.
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const ProgramRun run = Export(HandMade(), target);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("save the Nuvlar Tandrel project"));
  fs::permissions(folder / "locked", fs::perms::owner_all);
  EXPECT_EQ(ReadWholeFile(target), "the old project");
}

TEST_F(ExportEndToEnd, ATargetThatIsAFolderIsReportedAndKept) {
  // Also for the superuser: a folder where the file would go cannot be replaced.
  const fs::path target = folder / "taken.tdproj";
  // The subfolder makes the target a folder with contents, and finding it again afterwards shows
  // that nothing in it was removed.
  fs::create_directories(target / "inside");
  const ProgramRun run = Export(HandMade(), target);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("save the Nuvlar Tandrel project"));
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  // Nothing is left beside the target either.
  std::size_t entries = 0;
  // The comparison adds 1 for each entry other than the target, so a temporary file left by the
  // failed save is counted.
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path() != target;
  EXPECT_EQ(entries, 0u);
}

TEST_F(ExportEndToEnd, ALinkIsSavedThroughAndWhatIsNotAFileIsKept) {
  // Targets made here, never a real device: a link (also one that names no
  // file yet) gets its file written and stays a link; a fifo stays a fifo.
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* written;  // the file the project goes to; null: refused
  };
  // The link targets are relative and resolve against the folder holding the link, so both files
  // end up directly in folder, where written is looked up.
  const Row rows[] = {
      {"link", [&](const fs::path& p) { std::ofstream(folder / "named.tdproj") << "old", fs::create_symlink("named.tdproj", p); }, "named.tdproj"},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink("later.tdproj", p); }, "later.tdproj"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const fs::path target = folder / r.what;
    // An ASSERT that fails inside make leaves the lambda and not the test, so the row would still
    // run on to the export.
    r.make(target);
    const ProgramRun run = Export(HandMade(), target);
    if (r.written) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      // symlink_status describes the link itself. Plain status would follow it and report a
      // regular file, and a link replaced by a file would go unnoticed.
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
      EXPECT_TRUE(Load(folder / r.written));
    } else {
      // Opening a fifo for writing normally blocks until a reader appears, and there is none here,
      // so the export has to see what the target is before it opens it; otherwise this run would
      // hang.
      EXPECT_EQ(run.exitCode, 1) << run.output;
      EXPECT_THAT(run.output, Not(HasSubstr("exported")));
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
    }
  }
}

TEST_F(ExportEndToEnd, AnExistingFileIsReplacedWhole) {
  const fs::path target = folder / "again.tdproj";
  // If the new project were written over the old text without cutting it off, x's beyond its end
  // would remain after the project and spoil the load.
  std::ofstream(target) << std::string(100000, 'x');
  const ProgramRun run = Export(HandMade(), target);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(Load(target));
}

TEST_F(ExportEndToEnd, CancellingTheDialogWritesNothing) {
  const fs::path target = folder / "never.tdproj";
  const ProgramRun run = Export(HandMade(), target, "--cancel");
  // Cancelling counts as a normal end and not as a failure, hence exit code 0.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(fs::exists(target));
}

// The two exports run in separate processes, so output that depended on memory addresses or on
// hash order could show up as a difference.
TEST_F(ExportEndToEnd, TheSameProjectExportsToTheSameText) {
  const fs::path first = folder / "first.tdproj", second = folder / "second.tdproj";
  ASSERT_EQ(Export(HandMade(), first).exitCode, 0);
  ASSERT_EQ(Export(HandMade(), second).exitCode, 0);
  // Only the stamp's time, the project's name and the identities the project
  // library makes for new sequences and markers may differ.
  const auto normalise = [](std::string text) {
    // The match runs up to and including the closing quote, so the replacement puts that quote
    // back.
    text = std::regex_replace(text, std::regex("KV [^\"]* - [^\"]*\""), "KV stamp\"");
    // The class takes upper-case hexadecimal digits only; a guid written in lower case would stay
    // in the text and make the comparison fail.
    text = std::regex_replace(text, std::regex("guid=\"[0-9A-F-]*\""), "guid=\"\"");
    // Just the two names used here are blanked, so a difference in any other name still fails the
    // test.
    return std::regex_replace(text, std::regex("name=\"(first|second)\""), "name=\"\"");
  };
  EXPECT_EQ(normalise(ReadWholeFile(first)), normalise(ReadWholeFile(second)));
}

TEST_F(ExportEndToEnd, AMalformedHostProjectIsRefusedBeforeTheModuleRuns) {
  const fs::path json = folder / "bad.json";
  std::ofstream(json) << R"({"format": "kvhost project", "items": [)";
  const ProgramRun run = Export(json.string(), folder / "bad.tdproj");
  // Any code but 0 will do, since it is the host that turns the cut-off JSON away and the export's
  // own codes do not apply.
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(folder / "bad.tdproj"));
}

}  // namespace

namespace {

// A host project of one folder chain, one footage item and one composition
// using it; the parts a row changes are given whole.
std::string HostileProject(const std::string& sound, const std::string& footageName, const std::string& footageSound,
                           const std::string& compPar, const std::string& folders, int chainDepth,
                           const std::string& marker) {
  // Folder ids start at 101 and each folder's parent is the one before it: for a depth of 2, 101
  // has parent null and 102 has parent 101. Every entry ends in a comma, which is valid because
  // the footage item always follows.
  std::string items;
  for (int i = 1; i <= chainDepth; ++i)
    items += "{\"id\": " + std::to_string(100 + i) + ", \"type\": \"folder\", \"name\": \"" + folders + std::to_string(i) +
             "\", \"parent\": " + (i == 1 ? std::string("null") : std::to_string(99 + i)) + "},\n";
  // The footage goes into the deepest folder, 133 for a depth of 33, and to the top level when
  // there are no folders.
  const std::string parent = chainDepth > 0 ? std::to_string(100 + chainDepth) : "null";
  // The arguments are pasted in without escaping. sound, footageSound, compPar and marker must be
  // complete JSON values, while footageName and folders land inside quotes and must not contain a
  // quote or backslash. The layer has flags 3, picture and sound, so the footage's sound is in
  // use.
  return R"({"format": "kvhost project", "version": 1, "name": "Hostile", "soundFormat": )" + sound +
         R"(, "items": [)" + items + R"({"id": 1, "type": "footage", "name": ")" + footageName + R"(", "parent": )" +
         parent + R"(, "footage": {"kind": "placeholder", "path": "/f/a.mov", "width": 64, "height": 64,
       "duration": [4, 1], "hasVideo": true, "hasAudio": true, "sound": )" + footageSound + R"(,
       "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
     {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 64, "height": 64,
      "pixelAspectRatio": )" + compPar + R"(, "duration": [4, 1], "frameDuration": [1, 25],
      "layers": [{"id": 10, "name": "L", "source": 1, "flags": 3, "inPoint": [0, 1], "duration": [4, 1],
                  "offset": [0, 1], "markers": [)" + marker + R"(]}]}]})";
}

// Host projects holding what a project file cannot hold, or only just can:
// the export either refuses with a report and writes nothing, or writes a
// file, and every file it writes imports back.
TEST_F(ExportEndToEnd, HostileHostProjectsAreRefusedOrExportFilesThatImport) {
  const std::string sound = R"({"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2})";
  // 1e300 is a valid double and gets through the JSON reader, but no 64-bit integer can hold it.
  const std::string fast = R"({"sampleRate": 1e300, "encoding": 1, "bytesPerSample": 2, "channels": 2})";
  const std::string manyChannels = R"({"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 65})";
  const std::string longName(30u * 1024u * 1024u, 'n');
  const std::string marker = R"({"time": [1, 1], "value": {"comment": "m", "duration": [1, 25]}})";
  // Several rows come in pairs on either side of a limit. [1, 4294967295] is in lowest terms
  // already, and its denominator is beyond the signed 32-bit maximum; [2, 4294967294] reduces to
  // [1, 2147483647], which is exactly that maximum, so it must export. In the same way 32 nested
  // folders pass and 33 do not.
  const struct {
    const char* what;
    std::string json;
    bool refused;
  } rows[] = {
      {"plain", HostileProject(sound, "a.mov", sound, "[1, 1]", "F", 1, marker), false},
      {"a project sample rate of 1e300", HostileProject(fast, "a.mov", sound, "[1, 1]", "F", 1, marker), true},
      {"a footage sample rate of 1e300", HostileProject(sound, "a.mov", fast, "[1, 1]", "F", 1, marker), true},
      {"65 sound channels", HostileProject(sound, "a.mov", manyChannels, "[1, 1]", "F", 1, marker), true},
      {"a pixel aspect denominator of 2^32 - 1", HostileProject(sound, "a.mov", sound, "[1, 4294967295]", "F", 1, marker), true},
      {"a pixel aspect ratio that fits in lowest terms", HostileProject(sound, "a.mov", sound, "[2, 4294967294]", "F", 1, marker), false},
      {"folders 32 deep", HostileProject(sound, "a.mov", sound, "[1, 1]", "F", 32, marker), false},
      {"folders 33 deep", HostileProject(sound, "a.mov", sound, "[1, 1]", "F", 33, marker), true},
      {"a name of 30 MiB", HostileProject(sound, longName, sound, "[1, 1]", "F", 1, marker), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path host = folder / "hostile.json", target = folder / "hostile.tdproj", again = folder / "again.json";
    // The rows share their file names. Without this, the file exported by an accepted row would
    // still be there for the next refused row and fail its check that nothing was written.
    fs::remove(target);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before kvhost opens it.
    std::ofstream(host, std::ios::binary) << row.json;
    const ProgramRun run = Export(host.string(), target);
    // A project the host cannot read fails as well, and could pass for a refusal by the export.
    // Such a row tests nothing, so it is reported as a failure and the loop moves on.
    if (run.output.find("is refused") != std::string::npos || run.output.find("host project") == 0) {
      // The output is cut to 400 characters here and below because a message may repeat the name
      // of 30 MiB.
      ADD_FAILURE() << "the host did not read the project: " << run.output.substr(0, 400);
      continue;
    }
    if (row.refused) {
      EXPECT_EQ(run.exitCode, 1) << run.output.substr(0, 400);
      EXPECT_THAT(run.output, HasSubstr("export the project as a Nuvlar Tandrel project: "));
      EXPECT_FALSE(fs::exists(target));
      continue;
    }
    // Unlike the checks for refused rows, this one ends the whole test, since without an exported
    // file there is nothing to import.
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 400);
    const ProgramRun import = RunKvhost("import '" + target.string() + "' --no-ui --save '" + again.string() + "'");
    EXPECT_EQ(import.exitCode, 0) << import.output.substr(0, 400);
    // The import might mention damage and still exit with 0, so its text is checked as well as its
    // code.
    EXPECT_THAT(import.output, Not(HasSubstr("corrupt")));
  }
}

}  // namespace
