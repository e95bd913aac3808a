// Outside input: every malformed, truncated, cyclic or hostile project file
// or exchange text answers an error, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "BE/Limits.h"
#include "TestProjects.h"
#include "qelcore/utility/TextConversion.h"

using namespace betest;

namespace {

// Feeds project files and exchange texts to the reader and checks the result code, the diagnostic
// and whether a project comes out. Project texts go through a temporary file, because that load
// takes a path; exchange texts are passed as strings. The diagnostic belongs to the last load on
// the calling thread, so it has to be read before the next load. The read limits are shared
// settings reached by reference, and a test that lowers them puts them back before it ends.
// Expected diagnostics hold exact lines and columns, so the helpers that build the texts are part
// of the expectations.
const qelcore::ImmutableString kExchange = qelcore::ImmutableString::Static("TandrelKovaneExchange");

// Writes the text to a file named after the process and loads it. Each call overwrites the same
// file. The stream is a temporary that closes at the end of its statement, so the bytes are on
// disk before the load opens the file, and binary mode keeps them as given. One test relies on the
// name starting with "be-reader-".
BE::Result LoadText(const std::string& text, BE::IProjectRef& out) {
  const auto path = std::filesystem::temp_directory_path() / ("be-reader-" + std::to_string(::getpid()) + ".tdproj");
  std::ofstream(path, std::ios::binary) << text;
  return BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(path.string()), {}, out);
}

// Puts a body into a valid project on a single line. The opening tag is 29 characters long, so the
// body starts at column 30; a change to the tag shifts the expected columns of the tests that use
// it.
std::string Wrap(const std::string& body) { return "<tdproj version=\"1\" name=\"P\">" + body + "</tdproj>"; }

// A media of 10 ticks with a picture and no sound, and a master clip "c" made from it. The text is
// 104 characters long, so what follows it inside Wrap starts at column 134. The rows about clips
// on audio tracks rely on the missing sound.
const std::string kMedia = R"(<media id="m" path="/a.mov"><video frame="0 0 8 8" duration="10"/></media><masterclip id="c" media="m"/>)";

// Nests the given number of bins in the root bin. Each opening tag has 14 characters and the first
// stands at column 36, so bin n starts at column 36 + 14 * (n - 1).
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<bin name=\"b\">";
  for (int i = 0; i < depth; ++i) s += "</bin>";
  return Wrap("<root>" + s + "</root>");
}

// Counts the calls a load makes on its progress object. The depth goes up at each begin and down
// at each end, so it is back at 0 only when they balance.
class Progress : public VRT::Object<BE::IProgress> {
public:
  int depth = 0, maxDepth = 0, begins = 0;
  uint64_t advanced = 0;
  // The depth is raised before it is compared, so the maximum includes the sub-task that has just
  // begun.
  void BeginSubTask(uint64_t, uint64_t) override { ++begins, maxDepth = std::max(maxDepth, ++depth); }
  void Advance(uint64_t n) override { advanced += n; }
  void EndSubTask() override { --depth; }
};

}  // namespace

TEST(ProjectReader, MalformedFilesAnswerErrors) {
  struct Row {
    const char* what;
    std::string text;
    BE::Result expected;     // 0: any negative
    std::string diagnostic;  // where and why, as LastLoadDiagnostic says it
  };
  // The valid text that the truncated row cuts in half. It has 177 characters, so 88 remain, and
  // the error is reported at column 89, just past the last one.
  const std::string good = Wrap(kMedia + "<root><item masterclip=\"c\"/></root>");
  // A fault in an attribute is placed at the attribute's name, and a missing attribute at its
  // element: in <tdproj version="2"/> the version stands at column 9, while <tdproj/> without one
  // is reported at column 1. For the unknown master clip, the body starts at 30, <root> takes 6
  // characters and "<item " 6 more, which gives 42.
  const Row rows[] = {
      {"empty", "", 0,
       "line 1, column 1: not well-formed XML: No document element found"},
      {"not xml", "hello", 0,
       "line 1, column 5: not well-formed XML: No document element found"},
      {"truncated", good.substr(0, good.size() / 2), 0,
       "line 1, column 89: not well-formed XML: Error parsing element attribute"},
      {"other root", "<project version=\"1\"/>", 0,
       "line 1, column 1: element <project>: not a project: expected the root element <tdproj>"},
      {"no version", "<tdproj/>", 0,
       "line 1, column 1: element <tdproj>, attribute version missing: a required attribute is missing: expected a format version from 1 to 1"},
      {"newer version", "<tdproj version=\"2\"/>", BE::kErrorUnsupportedProjectVersion,
       "line 1, column 9: element <tdproj>, attribute version=\"2\": a newer format version: this library reads versions 1 to 1"},
      {"huge version", "<tdproj version=\"99999999999\"/>", 0,
       "line 1, column 9: element <tdproj>, attribute version=\"99999999999\": the value is out of range: expected a format version from 1 to 1"},
      {"version zero", "<tdproj version=\"0\"/>", 0,
       "line 1, column 9: element <tdproj>, attribute version=\"0\": the value is out of range: expected a format version from 1 to 1"},
      {"doctype", "<!DOCTYPE tdproj [<!ENTITY x \"boom\">]>" + Wrap(""), 0,
       "line 1, column 1: not allowed: a DOCTYPE (no DTD is read)"},
      {"external entity", "<!DOCTYPE tdproj SYSTEM \"file:///etc/passwd\">" + Wrap(""), 0,
       "line 1, column 1: not allowed: a DOCTYPE (no DTD is read)"},
      {"processing instruction", "<?xml-stylesheet href=\"x\"?>" + Wrap(""), 0,
       "line 1, column 1: not allowed: a processing instruction"},
      {"unknown element", Wrap("<script/>"), 0,
       "line 1, column 30: element <script>: unknown element <script> inside <tdproj>"},
      {"unknown master clip", Wrap("<root><item masterclip=\"nope\"/></root>"), 0,
       "line 1, column 42: element <item>, attribute masterclip=\"nope\": the master clip id \"nope\" is not defined"},
      {"unknown media", Wrap("<masterclip id=\"c\" media=\"nope\"/>"), 0,
       "line 1, column 49: element <masterclip>, attribute media=\"nope\": the media id \"nope\" is not defined"},
      {"duplicate id", Wrap(kMedia + "<masterclip id=\"c\" media=\"m\"/>"), 0,
       "line 1, column 134: element <masterclip>: the master clip id \"c\" is defined twice"},
      {"clip with no content", Wrap("<masterclip id=\"c\"/>"), 0,
       "line 1, column 30: element <masterclip>: a master clip needs exactly one content: expected one of the attributes media and sequence"},
      {"clip with two contents", Wrap(kMedia + "<sequence id=\"s\"/><masterclip id=\"d\" media=\"m\" sequence=\"s\"/>"), 0,
       "line 1, column 152: element <masterclip>: a master clip needs exactly one content: expected one of the attributes media and sequence"},
      {"bad number", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"1x\" end=\"2\"/></track></video></sequence>"), 0,
       "line 1, column 186: element <clip>, attribute start=\"1x\": the value does not parse: expected a time: ticks (a 64-bit integer), or seconds ending in s"},
      {"number overflow", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"99999999999999999999\"/></track></video></sequence>"), 0,
       "line 1, column 196: element <clip>, attribute end=\"99999999999999999999\": the value is out of range: expected a time: ticks (a 64-bit integer), or seconds ending in s"},
      {"end before start", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"5\" end=\"2\"/></track></video></sequence>"), 0,
       "line 1, column 196: element <clip>, attribute end=\"2\": the value is out of range: expected an end at or after the start"},
      {"zero speed", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"2\" speed=\"0\"/></track></video></sequence>"), 0,
       "line 1, column 204: element <clip>, attribute speed=\"0\": the value is out of range: expected a speed of at least 1000000/2147483647 and at most 1000000"},
      {"nan speed", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"2\" speed=\"nan\"/></track></video></sequence>"), 0,
       "line 1, column 204: element <clip>, attribute speed=\"nan\": the value does not parse: expected a finite number"},
      {"zero frame rate", Wrap("<sequence id=\"s\"><video frameRate=\"0\"/></sequence>"), 0,
       "line 1, column 54: element <video>, attribute frameRate=\"0\": the value is out of range: expected a frame duration from 254270270 ticks (999 frames per second) to 16647192576000000 ticks (one frame in 65536 seconds)"},
      {"zero par", Wrap("<sequence id=\"s\"><video par=\"1:0\"/></sequence>"), 0,
       "line 1, column 54: element <video>, attribute par=\"1:0\": the value is out of range: expected a pixel aspect ratio numerator:denominator, both from 1 to 2147483647"},
      {"ease influence out of range", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"2\"><component match=\"x\"><param type=\"float\"><key time=\"0\" value=\"1\" easeIn=\"0,2\"/></param></component></clip></track></video></sequence>"), 0,
       "line 1, column 269: element <key>, attribute easeIn=\"0,2\": the value is out of range: expected speed,influence with the influence from 0 to 1"},
      {"value of wrong type", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"2\"><component match=\"x\"><param type=\"int32\" value=\"1.5\"/></component></clip></track></video></sequence>"), 0,
       "line 1, column 245: element <param>, attribute value=\"1.5\": the value does not parse: expected an integer from -2147483648 to 2147483647"},
      {"odd hex", Wrap("<media id=\"m\" path=\"/a\"><importerData>abc</importerData></media>"), 0,
       "line 1, column 54: element <importerData>: the value does not parse: expected hexadecimal digits in pairs (an odd count was given)"},
      {"audio clip of video-only media", Wrap(kMedia + "<sequence id=\"s\"><audio><track><clip masterclip=\"c\" start=\"0\" end=\"2\"/></track></audio></sequence>"), 0,
       "line 1, column 171: element <clip>, attribute masterclip=\"c\": the master clip has no audio for a clip on an audio track"},
      {"self-nesting sequence", Wrap("<masterclip id=\"sc\" sequence=\"s\"/><sequence id=\"s\"><video><track><clip masterclip=\"sc\" start=\"0\" end=\"1\"/></track></video></sequence>"), BE::kErrorCyclicReference,
       "line 1, column 64: element <sequence>: the sequence contains itself, directly or through other sequences"},
      {"sequences nesting each other",
       Wrap("<masterclip id=\"a\" sequence=\"sa\"/><masterclip id=\"b\" sequence=\"sb\"/>"
            "<sequence id=\"sa\"><video><track><clip masterclip=\"b\" start=\"0\" end=\"1\"/></track></video></sequence>"
            "<sequence id=\"sb\"><video><track><clip masterclip=\"a\" start=\"0\" end=\"1\"/></track></video></sequence>"),
       BE::kErrorCyclicReference,
       "line 1, column 98: element <sequence>: the sequence contains itself, directly or through other sequences"},
      {"deep nesting", Nested(5000), 0,
       "line 1, column 904: element <bin>: nested too deep: elements nest deeper than 64"},
      {"deep bins", Nested(40), 0,
       "line 1, column 484: element <bin>: nested too deep: bins nest deeper than 32"},
      {"two roots", Wrap("<root/><root/>"), 0,
       "line 1, column 37: element <root>: given twice: a second <root> (a document has one root bin)"},
      {"too many tracks", [] {
         std::string t;
         // Runs one past the limit on purpose. The first track stands at column 54 and each takes
         // 8 characters, so the one numbered 65537 starts at 54 + 65536 * 8 = 524342.
         for (std::size_t i = 0; i <= BE::kMaxTracksPerGroup; ++i) t += "<track/>";
         return Wrap("<sequence id=\"s\"><video>" + t + "</video></sequence>");
       }(), 0,
       "line 1, column 524342: element <track>: too many: more than 65536 tracks in one group"},
      {"property of unknown type", Wrap("<properties><property key=\"k\" type=\"float\" value=\"1\"/></properties>"), 0,
       "line 1, column 60: element <property>, attribute type=\"float\": the value does not parse: expected a property type: int32, uint32, int64, string or guid"},
      {"property without key", Wrap("<properties><property type=\"int32\" value=\"1\"/></properties>"), 0,
       "line 1, column 42: element <property>, attribute key missing: a required attribute is missing: expected a property key (a text that is not empty)"},
      {"negative video duration", Wrap("<media id=\"m\" path=\"/a.mov\"><video frame=\"0 0 8 8\" duration=\"-10s\"/></media>"), 0,
       "line 1, column 81: element <video>, attribute duration=\"-10s\": the value is out of range: expected a duration of 0 or more"},
      {"negative audio duration", Wrap("<media id=\"m\" path=\"/a.wav\"><audio duration=\"-1\"/></media>"), 0,
       "line 1, column 65: element <audio>, attribute duration=\"-1\": the value is out of range: expected a duration of 0 or more"},
      {"speed too slow for a stretch", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"2\" speed=\"1e-300\"/></track></video></sequence>"), 0,
       "line 1, column 204: element <clip>, attribute speed=\"1e-300\": the value is out of range: expected a speed of at least 1000000/2147483647 and at most 1000000"},
      {"out before in", Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"2\" in=\"9s\" out=\"1s\"/></track></video></sequence>"), 0,
       "line 1, column 212: element <clip>, attribute out=\"1s\": the value is out of range: expected an out point at or after the in point"},
      {"sequence frame rate of one tick", Wrap("<sequence id=\"s\"><video frameRate=\"1\"/></sequence>"), 0,
       "line 1, column 54: element <video>, attribute frameRate=\"1\": the value is out of range: expected a frame duration from 254270270 ticks (999 frames per second) to 16647192576000000 ticks (one frame in 65536 seconds)"},
      {"sequence faster than 999 fps", Wrap("<sequence id=\"s\"><video frameRate=\"254016000\"/></sequence>"), 0,
       "line 1, column 54: element <video>, attribute frameRate=\"254016000\": the value is out of range: expected a frame duration from 254270270 ticks (999 frames per second) to 16647192576000000 ticks (one frame in 65536 seconds)"},
      {"media frame rate of one tick", Wrap("<media id=\"m\" path=\"/a.mov\"><video frameRate=\"1\"/></media>"), 0,
       "line 1, column 65: element <video>, attribute frameRate=\"1\": the value is out of range: expected a frame duration from 254016000 ticks (1000 frames per second) to 16647192576000000 ticks (one frame in 65536 seconds), or 9223372036854775807 for none"},
      {"media slower than a frame in 65536 s", Wrap("<media id=\"m\" path=\"/a.mov\"><video frameRate=\"16647192576000001\"/></media>"), 0,
       "line 1, column 65: element <video>, attribute frameRate=\"16647192576000001\": the value is out of range: expected a frame duration from 254016000 ticks (1000 frames per second) to 16647192576000000 ticks (one frame in 65536 seconds), or 9223372036854775807 for none"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Declared inside the loop, so that each row starts with an empty reference and the check at
    // the end speaks for this load alone.
    BE::IProjectRef p;
    const BE::Result result = LoadText(r.text, p);
    EXPECT_LT(result, 0);
    // Has to come before the next load, which replaces the diagnostic.
    EXPECT_EQ(BE::LastLoadDiagnostic(), r.diagnostic);
    // Rows with 0 accept any negative result. The others name the exact code, because a newer
    // version and a cycle have codes of their own.
    if (r.expected) {
      EXPECT_EQ(result, r.expected);
    }
    EXPECT_FALSE(p);
  }
  BE::IProjectRef p;
  // Shows that the rows built on this text fail because of their own fault and not because of the
  // parts they share.
  EXPECT_EQ(LoadText(good, p), BE::kSuccess) << "the table's base case is valid";
  // 20 bins make 22 nested elements with the project and the root, which is within both limits, 32
  // for bins and 64 for elements. With 40 bins only the bin limit is passed. With 5000 the element
  // limit is the one reported, at bin 63, although bin 33 is already too deep as a bin.
  EXPECT_EQ(LoadText(Nested(20), p), BE::kSuccess);
  // The ends of the ranges read.
  for (const std::string& held : {
           // Each text sits exactly on a limit, where the table above has values just beyond. A
           // second has 254016000000 ticks: divided by 999 and rounded down that is 254270270, the
           // shortest frame of a sequence; divided by 1000 it is 254016000, the shortest of a
           // media; times 65536 it is the longest for both. The largest 64-bit number stands for
           // no frame rate. The last text has an out point equal to its in point and a speed of
           // 1000000/2147483647.
           Wrap("<sequence id=\"s\"><video frameRate=\"254270270\"/></sequence>"),
           Wrap("<sequence id=\"s\"><video frameRate=\"16647192576000000\"/></sequence>"),
           Wrap("<media id=\"m\" path=\"/a.mov\"><video frameRate=\"254016000\" duration=\"0\"/></media>"),
           Wrap("<media id=\"m\" path=\"/a.mov\"><video frameRate=\"9223372036854775807\"/></media>"),
           Wrap(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"0\" end=\"2\" in=\"1\" out=\"1\" "
                         "speed=\"0.0004656612875245797\"/></track></video></sequence>"),
       }) {
    SCOPED_TRACE(held);
    EXPECT_EQ(LoadText(held, p), BE::kSuccess) << BE::LastLoadDiagnostic();
  }
}

TEST(ProjectReader, MissingFileAndSizeLimit) {
  BE::IProjectRef p;
  EXPECT_LT(BE::GetBackend()->LoadProject(u"/nonexistent/x.tdproj", {}, p), 0);
  EXPECT_LT(BE::GetBackend()->LoadProject(u"/", {}, p), 0) << "a folder is not a project";
  // A copy, taken before the first change. The limits are changed in place through the reference,
  // so without it there would be nothing to restore.
  BE::ReadLimits saved = BE::GetReadLimits();
  BE::GetReadLimits().maxBytes = 64;
  // The wrapped text has 142 bytes, more than twice the limit of 64.
  EXPECT_LT(LoadText(Wrap(kMedia), p), 0);
  EXPECT_LT(BE::GetBackend()->CreateProjectFromExchangeXml(std::string(100, ' '), p, kExchange), 0);
  // Restores the size limit before the next one is lowered, so that only one of them is tight at a
  // time.
  BE::GetReadLimits() = saved;
  BE::GetReadLimits().maxTextBytes = 8;
  // The path has 21 bytes against a limit of 8, while the file as a whole is within the restored
  // size limit.
  EXPECT_LT(LoadText(Wrap("<media id=\"m\" path=\"/a/very/long/path.mov\"/>"), p), 0);
  BE::GetReadLimits() = saved;
}

TEST(ProjectReader, EntitiesAreNotExpanded) {
  BE::IProjectRef p;
  ASSERT_EQ(LoadText("<tdproj version=\"1\" name=\"&lt;&amp;&#x41;&#66;&#x9;&#x1F600;&quot;&apos;&gt;\"><root><bin name=\"&amp;amp;\"/></root></tdproj>", p),
            BE::kSuccess)
      << BE::LastLoadDiagnostic();
  // The tab survives because it is written as a reference; XML turns a plain tab inside an
  // attribute into a space. U+1F600 lies above FFFF, so in this UTF-16 name it takes two code
  // units.
  EXPECT_EQ(p->GetName(), u"<&AB\t\U0001F600\"'>") << "the predefined and numeric references are replaced";
  // The file holds &amp;amp; and the name comes out as &amp;. A second pass over the result would
  // turn it into a bare &.
  EXPECT_EQ(BE::IBinRef(p->GetRootItem())->GetItem(0)->GetName(), u"&amp;") << "replaced once";
}

TEST(ProjectReader, ReferencesThatAreNotWellFormedAreRefused) {
  struct Row {
    const char* text;  // the name of the project
    const char* diagnostic;
  };
  // The first row names an unknown entity, and the next three have an & with no complete reference
  // after it. Then come numbers XML does not allow: control characters, a surrogate, FFFE, a value
  // above 10FFFF, and one too long for any integer type, which must not wrap round into a valid
  // one. The last three are not numbers; the capital X is among them because XML accepts only a
  // small x for hexadecimal.
  const Row rows[] = {
      {"&xxe;", "an entity that is not defined (only &amp; &lt; &gt; &quot; &apos; and character references are)"},
      {"a &amp; b & c", "a & that does not start a reference &...; (write &amp; for the character)"},
      {"&amp", "a & that does not start a reference &...; (write &amp; for the character)"},
      {"&;", "a & that does not start a reference &...; (write &amp; for the character)"},
      {"&#1;", "a character reference to a character XML cannot hold"},
      {"&#x0;", "a character reference to a character XML cannot hold"},
      {"&#xD800;", "a character reference to a character XML cannot hold"},
      {"&#xFFFE;", "a character reference to a character XML cannot hold"},
      {"&#x110000;", "a character reference to a character XML cannot hold"},
      {"&#99999999999999999999999;", "a character reference to a character XML cannot hold"},
      {"&#xZ;", "a character reference that is not a number"},
      {"&#;", "a character reference that is not a number"},
      {"&#X41;", "a character reference that is not a number"},
  };
  BE::IProjectRef p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const std::string text = std::string("<tdproj version=\"1\" name=\"") + r.text + "\"/>";
    EXPECT_LT(LoadText(text, p), 0);
    // The name's value starts at column 27, after the 26 characters of <tdproj version="1" name=".
    // In "a &amp; b & c" the last & has index 10, so column 37 is expected: the first reference is
    // valid and is passed over.
    const std::size_t column = 27 + std::string(r.text).rfind('&');  // the last reference is the one refused
    // The diagnostic quotes the value as it stands in the file, with its references not replaced.
    EXPECT_EQ(BE::LastLoadDiagnostic(), "line 1, column " + std::to_string(column) + ": element <tdproj>, attribute name=\"" + r.text +
                                            "\": not well-formed XML: " + r.diagnostic);
  }
  EXPECT_LT(LoadText("<tdproj version=\"1\"><root>&xxe;</root></tdproj>", p), 0) << "in a text as well";
  // A fault in a text is placed at the reference itself: 20 characters for the project tag and 6
  // for <root> put the & at column 27. The element is named, but there is no attribute to quote.
  EXPECT_EQ(BE::LastLoadDiagnostic(),
            "line 1, column 27: element <root>: not well-formed XML: an entity that is not defined (only &amp; &lt; &gt; &quot; &apos; and character references are)");
}

TEST(ProjectReader, TextsAreEscapedOnWriting) {
  // Each part would break the file if it were written as it is: the quote and /> end the attribute
  // and the tag, the rest opens elements and a comment, and & starts a reference. The last two
  // units, a control character and half of a surrogate pair, cannot appear in XML even when
  // escaped.
  const std::u16string nasty = u"\"/><root><item masterclip=\"x\"/></root><!-- & ]]> \x01\xDC00";
  BE::IProjectRef p = BE::GetBackend()->CreateProject(nasty, {});
  BE::IProjectItemSelectionRef sel = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
  sel->Add(BE::ProjectItemFactory::CreateBinProjectItem(nasty));
  // No bin is given here, and the item lands in the root bin, as the count at the end shows.
  BE::IActionExecutorRef(p)->Execute(p->CreateAddItemsAction(sel, {}));
  // Uses the same text as a property's key and as its value, so the writer has to escape those
  // places as well.
  BE::IPropertySetRef(p)->SetValue(qelcore::ImmutableString(nasty), BE::PropertyValue::String(nasty), true);
  std::string xml;
  ASSERT_EQ(p->SerializeAsExchangeXml(nullptr, kExchange, xml), BE::kSuccess);
  BE::IProjectRef back;
  ASSERT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(xml, back, kExchange), BE::kSuccess);
  // The markup comes back unchanged. The two units XML cannot hold are each replaced by U+FFFD, so
  // for them the round trip is not exact.
  const std::u16string expected = u"\"/><root><item masterclip=\"x\"/></root><!-- & ]]> \xFFFD\xFFFD";
  EXPECT_EQ(back->GetName(), expected);
  BE::IBinRef root(back->GetRootItem());
  // One bin went in. If the quote in its name had ended the attribute, the <item> inside the text
  // would have been read as an element. The assertion also guards the access to item 0 below.
  ASSERT_EQ(root->GetItemCount(), 1u) << "no name changes the structure";
  EXPECT_EQ(root->GetItem(0)->GetName(), expected);
}

TEST(ProjectReader, LoadReportsBalancedProgress) {
  auto progress = VRT::MakeObjectRef<Progress>();
  BE::IProjectRef p;
  ASSERT_EQ(BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(SourceDir() + "/examples/nested-sequences.tdproj"),
                                          BE::IProgressRef(progress.Get()), p),
            BE::kSuccess);
  EXPECT_EQ(progress->begins, 1);
  // Back at 0, so the one sub-task that was begun has also been ended.
  EXPECT_EQ(progress->depth, 0);
  EXPECT_GT(progress->advanced, 0u);
  progress->begins = 0;
  EXPECT_LT(LoadText("<tdproj version=\"1\"><bogus/></tdproj>", p), 0);
}

TEST(ProjectReader, ProjectWithoutNameIsNamedAfterItsFile) {
  BE::IProjectRef p;
  ASSERT_EQ(LoadText("<tdproj version=\"1\"/>", p), BE::kSuccess);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The name comes from the temporary file that LoadText writes.
  EXPECT_EQ(p->GetName().rfind(u"be-reader-", 0), 0u);
  // The file has no <root> element, yet the project has a root bin.
  EXPECT_TRUE(BE::IBinRef(p->GetRootItem()));
}

TEST(ProjectReader, HandWrittenSecondsAndColours) {
  BE::IProjectRef p;
  ASSERT_EQ(LoadText(Wrap(kMedia + "<masterclip id=\"sc\" sequence=\"s\"/><sequence id=\"s\"><video><track>"
                                   "<clip masterclip=\"c\" start=\"1.5s\" end=\"2s\"><component match=\"x\">"
                                   "<param type=\"color\" value=\"#FF0000\"/></component></clip>"
                                   "</track></video></sequence><root><item masterclip=\"sc\"/></root>"),
                     p),
            BE::kSuccess);
  // Follows the document back to its sequence: the first item of the root bin, its master clip,
  // and the sequence that clip was made from.
  BE::ISequenceRef s = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(BE::IBinRef(p->GetRootItem())->GetItem(0))->GetMasterClip());
  BE::ITrackItemRef item = s->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip).at(0);
  // 1.5 s times 254016000000 ticks in a second is 381024000000.
  EXPECT_EQ(item->GetStart(), 381024000000);
  TVM::PackedColor c = 0;
  ASSERT_TRUE(BE::GetStartValue(Chain(item)->GetComponent(0)->GetParam(0), c));
  // The colour is written with three channels and no alpha, and is read as opaque. Packed as
  // alpha, red, green and blue with 16 bits each, that gives FFFF, FFFF, 0000 and 0000.
  EXPECT_EQ(c, 0xFFFFFFFF00000000ull);
}

TEST(ProjectReader, RefusalSaysWhereAndWhy) {
  // One row per class of refusal: the place (line, column, element, attribute
  // and value), the class, and what was expected.
  struct Row {
    const char* what;
    std::string text;
    std::string diagnostic;
  };
  auto doc = [](const std::string& body) { return "<tdproj version=\"1\">\n" + body + "\n</tdproj>"; };
  auto clip = [&](const std::string& attributes, const std::string& body = "") {
    return doc(kMedia + "\n<sequence id=\"s\"><video><track>\n<clip masterclip=\"c\" start=\"0\" end=\"2\" " + attributes + ">" + body +
               "</clip></track></video></sequence>");
  };
  // The first bin stands at column 7, after <root>, and each opening tag has 14 characters. Bin 33
  // is the first beyond the bin limit, at 7 + 32 * 14 = 455. Bin 63 is element 65, the first
  // beyond the element limit, at 7 + 62 * 14 = 875.
  auto nested = [&](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) open += "<bin name=\"b\">", close += "</bin>";
    return doc("<root>" + open + close + "</root>");
  };
  // The same words end the diagnostic of each time attribute that is missing, does not parse or
  // overflows.
  const std::string kTime = "expected a time: ticks (a 64-bit integer), or seconds ending in s";
  // Some rows fix details of the place and the quoted value. In a list of ids the whole value is
  // quoted but only the unknown id is named. With two accented letters of two bytes each in the
  // name, par is at column 41; counted in bytes it would be 43. A value of 100 digits is quoted
  // with its first 48 and three dots. A second remapping is refused at the <remap> element, at
  // column 50, because the attribute came first.
  const Row rows[] = {
      {"not well-formed", "<tdproj version=\"1\">\n<media id=\"m\"></tdproj>", "line 2, column 17: not well-formed XML: Start-end tags mismatch"},
      {"doctype", "<!DOCTYPE tdproj [<!ENTITY x \"boom\">]>\n" + doc(""), "line 1, column 1: not allowed: a DOCTYPE (no DTD is read)"},
      {"processing instruction", "<?xml-stylesheet href=\"x\"?>\n" + doc(""), "line 1, column 1: not allowed: a processing instruction"},
      {"not a project", "<project version=\"1\"/>", "line 1, column 1: element <project>: not a project: expected the root element <tdproj>"},
      {"no version", "<tdproj/>",
       "line 1, column 1: element <tdproj>, attribute version missing: a required attribute is missing: expected a format version from 1 to 1"},
      {"newer version", "<tdproj version=\"2\"/>",
       "line 1, column 9: element <tdproj>, attribute version=\"2\": a newer format version: this library reads versions 1 to 1"},
      {"unknown element", doc("<script/>"), "line 2, column 1: element <script>: unknown element <script> inside <tdproj>"},
      {"unexpected text", doc("<root>hello</root>"), "line 2, column 7: unexpected text inside <root>"},
      {"id not defined", doc("<root><item masterclip=\"nope\"/></root>"),
       "line 2, column 13: element <item>, attribute masterclip=\"nope\": the master clip id \"nope\" is not defined"},
      {"one of several ids not defined", doc(kMedia + "<masterclip id=\"d\" media=\"m nope\"/>"),
       "line 2, column 124: element <masterclip>, attribute media=\"m nope\": the media id \"nope\" is not defined"},
      {"id defined twice", doc(kMedia + "<masterclip id=\"c\" media=\"m\"/>"),
       "line 2, column 105: element <masterclip>: the master clip id \"c\" is defined twice"},
      {"element given twice", doc("<root/><root/>"), "line 2, column 8: element <root>: given twice: a second <root> (a document has one root bin)"},
      {"remapping given twice", clip("remap=\"1\"", "<remap value=\"0\"/>"),
       "line 4, column 50: element <remap>: given twice: the time remapping (as the attribute remap and a <remap>, or two <remap>)"},
      {"value does not parse", clip("in=\"1x\""), "line 4, column 40: element <clip>, attribute in=\"1x\": the value does not parse: " + kTime},
      {"count where a layout belongs", "<tdproj version=\"1\">\n  <sequence id=\"s\">\n    <audio channels=\"2\"/>\n  </sequence>\n</tdproj>",
       "line 3, column 12: element <audio>, attribute channels=\"2\": the value does not parse: expected a channel layout: mono, stereo, 5.1 or multi"},
      {"value out of range", doc("<media id=\"m\" path=\"/a\"><video fieldDominance=\"5\"/></media>"),
       "line 2, column 32: element <video>, attribute fieldDominance=\"5\": the value is out of range: expected an integer from 0 to 4"},
      {"number overflow", clip("out=\"99999999999999999999\""),
       "line 4, column 40: element <clip>, attribute out=\"99999999999999999999\": the value is out of range: " + kTime},
      {"end before start", doc(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" start=\"5\" end=\"2\"/></track></video></sequence>"),
       "line 2, column 167: element <clip>, attribute end=\"2\": the value is out of range: expected an end at or after the start"},
      {"required attribute missing", doc(kMedia + "<sequence id=\"s\"><video><track><clip masterclip=\"c\" end=\"2\"/></track></video></sequence>"),
       "line 2, column 136: element <clip>, attribute start missing: a required attribute is missing: " + kTime},
      {"columns count characters", "<tdproj version=\"1\" name=\"\xC3\xA9\xC3\xA9\"><settings par=\"0:1\"/></tdproj>",
       "line 1, column 41: element <settings>, attribute par=\"0:1\": the value is out of range: expected a pixel aspect ratio "
       "numerator:denominator, both from 1 to 2147483647"},
      {"long values are cut", doc("<media id=\"m\" path=\"/a\" layer=\"" + std::string(100, '7') + "\"/>"),
       "line 2, column 25: element <media>, attribute layer=\"" + std::string(48, '7') +
           "...\": the value is out of range: expected an integer from -1 to 2147483647"},
      {"sequence nested in itself",
       doc("<masterclip id=\"a\" sequence=\"sa\"/><masterclip id=\"b\" sequence=\"sb\"/>\n"
           "<sequence id=\"sa\"><video><track><clip masterclip=\"b\" start=\"0\" end=\"1\"/></track></video></sequence>\n"
           "<sequence id=\"sb\"><video><track><clip masterclip=\"a\" start=\"0\" end=\"1\"/></track></video></sequence>"),
       "line 3, column 1: element <sequence>: the sequence contains itself, directly or through other sequences"},
      {"bins nested too deep", nested(34), "line 2, column 455: element <bin>: nested too deep: bins nest deeper than 32"},
      {"elements nested too deep", nested(70), "line 2, column 875: element <bin>: nested too deep: elements nest deeper than 64"},
      {"too many", doc("<sequence id=\"s\"><video>" + [] {
         std::string t;
         // One track more than the limit, as in the first table. Here the first one stands at
         // column 25, so the refused one is at 25 + 65536 * 8 = 524313.
         for (std::size_t i = 0; i <= BE::kMaxTracksPerGroup; ++i) t += "<track/>";
         return t;
       }() + "</video></sequence>"),
       "line 2, column 524313: element <track>: too many: more than 65536 tracks in one group"},
      {"master clip content", doc(kMedia + "<sequence id=\"s\"/><masterclip id=\"d\" media=\"m\" sequence=\"s\"/>"),
       "line 2, column 123: element <masterclip>: a master clip needs exactly one content: expected one of the attributes media and sequence"},
      {"clip of the wrong kind", doc(kMedia + "<sequence id=\"s\"><audio><track><clip masterclip=\"c\" start=\"0\" end=\"2\"/></track></audio></sequence>"),
       "line 2, column 142: element <clip>, attribute masterclip=\"c\": the master clip has no audio for a clip on an audio track"},
      {"not allowed", clip("", "<component match=\"x\"><param type=\"float\" text=\"a\"/></component>"),
       "line 4, column 82: element <param>, attribute text=\"a\": not allowed: text gives binary values only, expected value"},
  };
  BE::IProjectRef p;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Goes first because the exact diagnostic expected next is that of a project load.
    EXPECT_LT(LoadText(r.text, p), 0);
    EXPECT_EQ(BE::LastLoadDiagnostic(), r.diagnostic);
    // The same text given as an exchange is refused too, since even a sound project has the wrong
    // root element for one. The reason may differ from that of the project load, so it is only
    // checked for being there.
    EXPECT_LT(BE::GetBackend()->CreateProjectFromExchangeXml(r.text, p, kExchange), 0);
    EXPECT_FALSE(BE::LastLoadDiagnostic().empty()) << "an exchange parse says why as well";
  }
  // Comes after a run of refusals, so the empty diagnostic checked next shows that a successful
  // load clears the old one.
  EXPECT_EQ(LoadText("<tdproj version=\"1\"/>", p), BE::kSuccess);
  EXPECT_EQ(BE::LastLoadDiagnostic(), "") << "a success leaves no diagnostic";
  EXPECT_LT(BE::GetBackend()->LoadProject(u"/nonexistent/x.tdproj", {}, p), 0);
  // Compares only the start of the message, so what follows these words is left open. A file that
  // cannot be opened has no line or column to report.
  EXPECT_EQ(BE::LastLoadDiagnostic().rfind("the file cannot be opened for reading", 0), 0u) << BE::LastLoadDiagnostic();

  // Exchange texts: the root and the exchange name.
  EXPECT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml("<tdexchange version=\"1\" exchange=\"Other\"/>", p, kExchange), BE::kErrorWrongExchange);
  // The exchange name is compared with the one the caller passes in. Column 25 is where the
  // attribute starts, after the 24 characters of <tdexchange version="1" and a space.
  EXPECT_EQ(BE::LastLoadDiagnostic(),
            "line 1, column 25: element <tdexchange>, attribute exchange=\"Other\": another exchange: expected the exchange name \"TandrelKovaneExchange\"");
  // The version is valid here; only the root element is wrong, because a project file and an
  // exchange text are not interchangeable.
  EXPECT_LT(BE::GetBackend()->CreateProjectFromExchangeXml(doc(""), p, kExchange), 0);
  EXPECT_EQ(BE::LastLoadDiagnostic(), "line 1, column 1: element <tdproj>: not an exchange document: expected the root element <tdexchange>");
  BE::ReadLimits saved = BE::GetReadLimits();
  BE::GetReadLimits().maxBytes = 64;
  // The 100 spaces are not XML either, but the message checked next is about the size, so the size
  // is looked at before any parsing. The limit itself is quoted in that message.
  EXPECT_LT(BE::GetBackend()->CreateProjectFromExchangeXml(std::string(100, ' '), p, kExchange), 0);
  EXPECT_EQ(BE::LastLoadDiagnostic(), "the text is larger than 64 bytes") << "a refusal before reading has no place";
  BE::GetReadLimits() = saved;
  BE::GetReadLimits().maxTextBytes = 8;
  EXPECT_LT(LoadText(doc("<media id=\"m\" path=\"/a/very/long/path.mov\"/>"), p), 0);
  EXPECT_EQ(BE::LastLoadDiagnostic(), "line 2, column 15: element <media>, attribute path=\"/a/very/long/path.mov\": too large: the value is longer than 8 bytes");
  // Puts the limits back, since they are not tied to this test and would cut short the paths read
  // by the ones that follow.
  BE::GetReadLimits() = saved;
}

TEST(ProjectReader, DiagnosticBelongsToTheCallingThread) {
  BE::IProjectRef p;
  EXPECT_LT(LoadText("<tdproj/>", p), 0);
  // Keeps a copy of the text to compare with after the other thread has asked for its own.
  const std::string mine = BE::LastLoadDiagnostic();
  // Starts with a text the reader does not give, so that an empty string afterwards must come from
  // the call in the thread.
  std::string other = "unset";
  // The join makes sure that the thread has finished writing before the string is read here.
  std::thread([&] { other = BE::LastLoadDiagnostic(); }).join();
  EXPECT_EQ(other, "") << "another thread has not refused anything";
  // The other thread's call neither replaced nor cleared the diagnostic of this one.
  EXPECT_EQ(BE::LastLoadDiagnostic(), mine);
}

// A link made after a file is read takes a group of its own: none the file holds.
TEST(ProjectReader, NewLinksDoNotReuseTheGroupsOfTheFile) {
  // The file has link groups 9 and 4 and two clips without a link. The higher number comes first,
  // so numbering that went on from the last group read, or from the count of groups, would start
  // at 5 or 3 and could later meet 9.
  BE::IProjectRef p;
  ASSERT_EQ(LoadText(Wrap(kMedia + "<masterclip id=\"sc\" sequence=\"s\"/><sequence id=\"s\"><video><track>"
                                   "<clip start=\"0\" end=\"2\" in=\"0\" out=\"2\" masterclip=\"c\" link=\"9\"/>"
                                   "<clip start=\"2\" end=\"4\" in=\"0\" out=\"2\" masterclip=\"c\" link=\"4\"/>"
                                   "<clip start=\"4\" end=\"6\" in=\"0\" out=\"2\" masterclip=\"c\"/>"
                                   "<clip start=\"6\" end=\"8\" in=\"0\" out=\"2\" masterclip=\"c\"/>"
                                   "</track></video></sequence><root><item masterclip=\"sc\"/></root>"),
                     p),
            BE::kSuccess)
      << BE::LastLoadDiagnostic();
  BE::IBinRef root(p->GetRootItem());
  BE::ISequenceRef s = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(root->GetItem(0))->GetMasterClip());
  const auto items = s->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip);
  // Guards the accesses by index below. The clips lie one after another from 0 to 8, and items 2
  // and 3 are the two without a link.
  ASSERT_EQ(items.size(), 4u);
  const BE::ITrackItemSelectionRef selection = BE::TrackItemSelectionFactory::CreateSelection();
  selection->Add(items[2]);
  selection->Add(items[3]);
  ASSERT_EQ(BE::IActionExecutorRef(s)->Execute(s->CreateLinkAction(selection)), BE::kSuccess);
  // 9 is the highest group in the file, so a number above it belongs to none of the clips that
  // were read.
  EXPECT_GT(items[2]->GetLinkGroup(), 9u);
  // Linking gives both clips the same new group; the number is what ties them together.
  EXPECT_EQ(items[3]->GetLinkGroup(), items[2]->GetLinkGroup());
  EXPECT_EQ(s->GetLinkGroup(items[0]).size(), 1u);  // the file's groups keep their members alone
  EXPECT_EQ(s->GetLinkGroup(items[1]).size(), 1u);
}

TEST(ProjectReader, AttributesInAnyOrderAndGivenTwice) {
  BE::IProjectRef p;
  // Attributes in another order than the writer's, a name given twice (the
  // first counts, as it always has), and a clip's attributes read again after
  // its remapping element.
  ASSERT_EQ(LoadText(Wrap(kMedia + "<masterclip id=\"sc\" sequence=\"s\"/><sequence id=\"s\"><video><track>"
                                   "<clip out=\"8\" disabled=\"true\" end=\"9\" in=\"1\" start=\"2\" masterclip=\"c\" link=\"4\">"
                                   "<remap value=\"0\"><key time=\"0\" value=\"1\"/></remap></clip>"
                                   "</track></video></sequence>"
                                   "<root><bin name=\"first\" name=\"second\"/><item masterclip=\"sc\"/></root>"),
                     p),
            BE::kSuccess)
      << BE::LastLoadDiagnostic();
  BE::IBinRef root(p->GetRootItem());
  // The bin is the first child of the root, so it has index 0 and the clip's item index 1.
  EXPECT_EQ(root->GetItem(0)->GetName(), u"first");
  BE::ISequenceRef s = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(root->GetItem(1))->GetMasterClip());
  BE::ITrackItemRef item = s->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip).at(0);
  // In the file, end stands before start and out before in. The reader requires an end at or after
  // the start and an out point at or after the in point, so those checks cannot depend on the
  // order in which the attributes are written.
  EXPECT_EQ(item->GetStart(), 2);
  EXPECT_EQ(item->GetEnd(), 9);
  EXPECT_TRUE(BE::IClipTrackItemRef(item)->IsDisabled());
  EXPECT_TRUE(BE::IClipTrackItemRef(item)->IsLinked());
  BE::IClipRef clip = BE::IClipTrackItemRef(item)->GetChildClip()->GetClip();
  EXPECT_EQ(clip->GetInPoint(), 1);
  // In and out differ from start and end (1 and 8 against 2 and 9), so a mix-up between the two
  // pairs would show.
  EXPECT_EQ(clip->GetOutPoint(), 8);
  // The remapping has a start value and one key, and only the key is counted here.
  EXPECT_EQ(clip->GetTimeRemappingParameter()->GetKeyframes().size(), 1u);
}
