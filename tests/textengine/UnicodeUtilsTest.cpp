// Character classes, cluster breaks, blocks, case maps and ligatures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "textengine/pnu/Array.h"
#include "textengine/unicode/MarkTables.h"
#include "textengine/unicode/UnicodeUtils.h"

using namespace TextUnicode;

namespace {

// Asks about the whole code space, surrogates included, so the totals also catch members outside
// the listed ranges.
int CountMembers(bool (*test)(uint32_t)) {
  int n = 0;
  for (uint32_t c = 0; c < 0x110000; ++c) n += test(c) ? 1 : 0;
  return n;
}

// Fails the process of the check below with a word on what went wrong.
void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  // The exit code is what the parent process checks, so any code but 0 makes the test fail, and
  // the message on standard error says which step it was.
  std::exit(1);
}

// The sets are empty until they are built. They are process-wide and never
// emptied again, so the check runs in a process of its own (the death-test
// machinery starts this program anew for it, running this test alone),
// whatever this process ran before.
TEST(UnicodeMarks, EmptyUntilBuiltThenExactlyTheTables) {
  // The fast style merely forks, and the child would inherit the sets that an earlier test in this
  // process had built.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The two checks before the build have to come first, since nothing empties the sets afterwards.
  // The block must end in exit(0): a statement that simply returns counts as a failure of
  // EXPECT_EXIT.
  EXPECT_EXIT(
      {
        Require(!IsCombiningMark(0x0301), "a combining mark before the build");
        // U+0591 lies outside the blocks 6, 42 and 86.
        Require(IsClusterBoundary(0x0061, 0x0591), "no boundary before a mark before the build");
        BuildCharSetTables();
        Require(CountMembers(&IsCombiningMark) == 653, "combining marks after the build");
        Require(CountMembers(&IsNonSpacingMark) == 528, "non-spacing marks after the build");
        Require(!IsClusterBoundary(0x0061, 0x0591), "a boundary before a mark after the build");
        BuildCharSetTables();  // a second build sets the same members again
        Require(CountMembers(&IsCombiningMark) == 653, "combining marks after a second build");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(UnicodeMarks, TablesHoldTheRowsOfUnicode32) {
  // Each of the two calls below stores its number of ranges here. The second overwrites the first,
  // so everything indexed by the number of combining mark ranges has to stand before it.
  int32_t n = 0;
  const CodePointRange* marks = CombiningMarkRanges(n);
  ASSERT_EQ(n, 112);
  EXPECT_EQ(marks[0].first, 0x0300u);
  EXPECT_EQ(marks[0].last, 0x034Fu);
  EXPECT_EQ(marks[n - 1].first, 0x1D1AAu);
  EXPECT_EQ(marks[n - 1].last, 0x1D1ADu);
  const CodePointRange* nonSpacing = NonSpacingMarkRanges(n);
  ASSERT_EQ(n, 103);
  // Six from the end is index 97 of 103. Adding a range behind it shifts this index.
  EXPECT_EQ(nonSpacing[n - 6].first, 0xFE00u);
  EXPECT_EQ(nonSpacing[n - 6].last, 0xFE0Fu);
  BuildCharSetTables();
  // Spacing marks are left out of the non-spacing set, but for three that
  // were non-spacing in that version.
  EXPECT_TRUE(IsCombiningMark(0x0903));
  // U+0903 is in the first set and not in the second, which shows that the two are built from
  // separate tables.
  EXPECT_FALSE(IsNonSpacingMark(0x0903));
  for (uint32_t kept : {0x1734u, 0x302Eu, 0x302Fu}) {
    EXPECT_TRUE(IsCombiningMark(kept));
    EXPECT_TRUE(IsNonSpacingMark(kept));
  }
  EXPECT_TRUE(IsCombiningMark(0x06DE));
  EXPECT_FALSE(IsCombiningMark(0x0300 + 0x200000));  // beyond the code space
  // Both values would land on U+0300, a member, if the lookup dropped the upper bits or wrapped
  // around at the end of the code space. They must be refused before the lookup.
  EXPECT_FALSE(IsCombiningMark(0x110000 + 0x0300));
}

// Asks whether a cluster may end between a and b. CR and LF stay together and a mark joins the
// letter before it. After a tab, U+0085 or the line and paragraph separators a mark has nothing to
// join, so there is a boundary. The order of the two matters.
TEST(UnicodeUtils, ClusterBoundaries) {
  BuildCharSetTables();
  struct Case {
    uint32_t a, b;
    bool boundary;
  };
  for (Case c : {Case{0x000D, 0x000A, false}, Case{0x0009, 0x0301, true}, Case{0x0061, 0x0301, false},
                 Case{0x0061, 0x20D0, false}, Case{0x0061, 0x0041, true}, Case{0x000D, 0x0041, true},
                 Case{0x2028, 0x0301, true}, Case{0x2029, 0x0301, true}, Case{0x0085, 0x0301, true},
                 Case{0x0061, 0xFE20, false}})
    EXPECT_EQ(IsClusterBoundary(c.a, c.b), c.boundary) << std::hex << c.a << " " << c.b;
}

// The pairs sit at the edges of blocks: 0xD7AE still belongs to 78 while 0xD7AF is already 79.
// Some blocks share a number, as 0x0B05 and 0x0B85 do with 19. A value beyond the code space
// answers 0, the same as U+0041, so 0 alone does not tell that the input was valid.
TEST(UnicodeUtils, BlockIndexes) {
  struct Case {
    uint32_t c;
    int32_t index;
  };
  for (Case c : {Case{0x0041, 0}, Case{0x0301, 6}, Case{0x0B05, 19}, Case{0x0B85, 19}, Case{0x0C00, 20},
                 Case{0x20D0, 42}, Case{0xAC00, 78}, Case{0xD7AE, 78}, Case{0xD7AF, 79}, Case{0xDB80, 79},
                 Case{0xDC00, 81}, Case{0xFE20, 86}, Case{0x10FFFF, 119}, Case{0x110000, 0}})
    EXPECT_EQ(GetUnicodeBlockIndex(c.c), c.index) << std::hex << c.c;
}

// With language 26, 'I' lowers to the dotless U+0131 and 'i' rises to the dotted U+0130; with
// language 0, 'I' lowers to the usual 'i'. Raising also takes the accent off Greek letters: U+03AC
// becomes U+0391, and so does U+0386, which is a capital already and still counts as changed.
TEST(UnicodeUtils, ChangeCase) {
  struct Case {
    Unit in;
    int32_t lower;
    uint32_t language;
    Unit out;
    bool changed;
  };
  for (Case c : {Case{0x0049, 1, 26, 0x0131, true}, Case{0x0069, 0, 26, 0x0130, true},
                 Case{0x0049, 1, 0, 0x0069, true}, Case{0x0130, 1, 26, 0x0069, true},
                 Case{0x0131, 0, 26, 0x0049, true}, Case{0x03AC, 0, 0, 0x0391, true},
                 Case{0x0386, 0, 0, 0x0391, true}, Case{0x03C2, 0, 0, 0x03A3, true},
                 Case{0x0390, 0, 0, 0x03AA, true}, Case{0x0041, 0, 0, 0x0041, false},
                 Case{0x0035, 1, 0, 0x0035, false}}) {
    // ChangeCase works in place, so it gets a copy and the case keeps its input for the message.
    Unit u = c.in;
    EXPECT_EQ(ChangeCase(u, c.lower, c.language), c.changed) << std::hex << c.in;
    EXPECT_EQ(u, c.out) << std::hex << c.in;
  }
}

// Pins down single answers that a table rebuilt from the Unicode data would change. U+1F59 lowers
// to U+1F51, for example, while its neighbour U+1F5A stays as it is.
TEST(UnicodeUtils, CaseMapsAreTheEnginesOwn) {
  struct Case {
    Unit in;
    bool lower;
    Unit out;
  };
  // Unchanged units and the engine's own answers where it differs from Unicode.
  for (Case c : {Case{0x00D0, true, 0x00D0}, Case{0x1E00, true, 0x1E00}, Case{0x00F0, false, 0x00F0},
                 Case{0x1FE2, false, 0x1FE2}, Case{0x0197, true, 0x026A}, Case{0x028C, false, 0x039B},
                 Case{0x0101, true, 0x0101}, Case{0x0100, true, 0x0101}, Case{0x0101, false, 0x0100},
                 Case{0x1F59, true, 0x1F51}, Case{0x1F5A, true, 0x1F5A}, Case{0x0130, true, 0x0069},
                 Case{0xFF21, true, 0xFF41}, Case{0x2170, false, 0x2160}, Case{0x01C5, true, 0x01C5}}) {
    Unit u = c.in;
    // The answer is not looked at here, because several of these units are meant to stay unchanged
    // and would answer false.
    c.lower ? ToLowerChar(u) : ToUpperChar(u);
    EXPECT_EQ(u, c.out) << std::hex << c.in;
  }
}

// The Cyrillic pairs stop before the thousands sign and the combining marks
// U+0482 to U+0489 and go on from U+048A.
TEST(UnicodeUtils, CyrillicCaseMapsSkipTheSignAndTheMarks) {
  // Both directions must answer false and leave the unit alone. A rule that pairs even with odd
  // units across the whole range would turn the sign U+0482 into the mark U+0483.
  for (Unit c = 0x0482; c <= 0x0489; ++c) {
    Unit lowered = c, raised = c;
    EXPECT_FALSE(ToLowerChar(lowered)) << std::hex << c;
    EXPECT_FALSE(ToUpperChar(raised)) << std::hex << c;
    EXPECT_EQ(lowered, c);
    EXPECT_EQ(raised, c);
  }
  struct Case {
    Unit in;
    bool lower;
    Unit out;
  };
  // The capitals are even and the small letters follow them by one. The first pair is the last
  // before the gap, the second the first after it, so a gap one pair too wide fails here.
  for (Case c : {Case{0x0480, true, 0x0481}, Case{0x0481, false, 0x0480}, Case{0x048A, true, 0x048B},
                 Case{0x048B, false, 0x048A}, Case{0x04BE, true, 0x04BF}, Case{0x04BF, false, 0x04BE}}) {
    Unit u = c.in;
    EXPECT_TRUE(c.lower ? ToLowerChar(u) : ToUpperChar(u)) << std::hex << c.in;
    EXPECT_EQ(u, c.out) << std::hex << c.in;
  }
}

TEST(UnicodeUtils, Ligatures) {
  // Starts with text in it to show that an expansion replaces the contents instead of adding to
  // them.
  PNU::Array<unsigned short> out("junk");
  // The title form raises the first letter alone: U+FB03 gives "Ffi". The upper form raises both
  // letters of U+00DF to "SS".
  EXPECT_TRUE(ExpandLigatureTitle(0xFB03, out));
  EXPECT_EQ(std::vector<unsigned short>(out.Data(), out.Data() + out.Count()), (std::vector<unsigned short>{'F', 'f', 'i'}));
  EXPECT_TRUE(ExpandLigatureUpper(0x00DF, out));
  EXPECT_EQ(out.Count(), 2);
  EXPECT_EQ(out[0], 'S');
  EXPECT_TRUE(ExpandLigature(0xFB06, out));
  EXPECT_EQ(out[0], 's');
  // A unit without an expansion answers false and empties the array too, so a caller that ignores
  // the answer finds nothing from the call before.
  EXPECT_FALSE(ExpandLigature(0x0041, out));
  EXPECT_EQ(out.Count(), 0);
}

TEST(UnicodeUtils, Surrogates) {
  // The values start at 1 so that the 0 expected below must have been written by the function.
  Unit high = 1, low = 1;
  CodePointToSurrogates(0x1F600, high, low);
  EXPECT_EQ(high, 0xD83D);
  EXPECT_EQ(low, 0xDE00);
  // The way back: 0x3D shifted by ten bits is 0xF400, plus 0x200 is 0xF600, plus 0x10000 is
  // 0x1F600.
  EXPECT_EQ(SurrogatesToCodePoint(high, low), 0x1F600u);
  // A code point that fits one unit comes back in low, with high set to 0 as the sign that there
  // is no pair.
  CodePointToSurrogates(0x00E9, high, low);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(low, 0x00E9);
  CodePointToSurrogates(0x10FFFF, high, low);
  EXPECT_EQ(SurrogatesToCodePoint(high, low), 0x10FFFFu);
}

TEST(UnicodeUtils, CharacterClasses) {
  // Digits are not word characters here, whereas the space U+2007 is one. The class follows the
  // engine's own table, so it cannot be swapped for a general letter test.
  EXPECT_FALSE(IsWordChar(0x0035));
  EXPECT_FALSE(IsWordChar(0x00D7));
  EXPECT_TRUE(IsWordChar(0x00E9));
  EXPECT_TRUE(IsWordChar(0x2007));
  EXPECT_FALSE(IsWordChar(0x00AA));
  EXPECT_FALSE(IsWordChar(0xFE5E));
  EXPECT_TRUE(IsWordChar(0xFE5F));
  // The second argument selects the mode: U+00DF needs an expansion in mode 0 but not in mode 1,
  // U+FB06 still does in mode 1.
  EXPECT_TRUE(NeedsCaseExpansion(0x00DF, 0));
  EXPECT_FALSE(NeedsCaseExpansion(0x00DF, 1));
  EXPECT_TRUE(NeedsCaseExpansion(0xFB06, 1));
  EXPECT_TRUE(IsOpenBracket(0xFF62));
  EXPECT_TRUE(IsOpenBracket(0x0028));
  // 0x10028 would be taken for the bracket U+0028 if the function narrowed its argument to one
  // unit.
  EXPECT_FALSE(IsOpenBracket(0x10028));
  EXPECT_FALSE(IsOpenBracket(0x0029));
  // With false as the second argument the end-of-text character U+0003 counts as a break as well.
  EXPECT_TRUE(IsParagraphBreak(0x0003, false));
  EXPECT_FALSE(IsParagraphBreak(0x0003, true));
  EXPECT_TRUE(IsControlChar(0x2028));
  EXPECT_FALSE(IsControlChar(0x00A0));
  EXPECT_TRUE(IsSpaceChar(0x3000));
  EXPECT_FALSE(IsSpaceChar(0x2004));
  EXPECT_TRUE(IsUnicodeSpaceChar(0x200B));
  EXPECT_TRUE(IsHighPrivateSurrogate(0xDB80));
  EXPECT_FALSE(IsHighPrivateSurrogate(0xDB7F));
  EXPECT_TRUE(IsCloseQuote(0x201D));
  EXPECT_FALSE(IsOpenQuote(0x201D));
  EXPECT_TRUE(IsHyphenOrDash(0x2014));
  EXPECT_TRUE(IsInF860Range(0xF87F));
}

}  // namespace
