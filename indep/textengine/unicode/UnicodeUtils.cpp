/*
 * Classifies UTF-16 units and code points, changes case, expands ligatures and converts surrogate
 * pairs. Small classes are direct comparisons; larger ones and the case maps are sorted tables
 * searched by bisection, so their rows must stay in ascending order. The two mark sets are lookup
 * tables that start out empty: BuildCharSetTables has to fill them before IsCombiningMark,
 * IsNonSpacingMark and IsClusterBoundary can see the marks of the range tables. ChangeCase lays
 * Turkish and Greek rules over the plain maps of ToLowerChar and ToUpperChar.
 */
#include "textengine/unicode/UnicodeUtils.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "textengine/pnu/Array.h"
#include "textengine/pnu/PNUAlloc.h"
#include "textengine/unicode/MarkTables.h"

namespace TextUnicode {
namespace {

struct UnitRange {
  Unit first;
  Unit last;
};

// The search finds the first range that starts after c, so only the range before it can hold c;
// this needs ascending, disjoint ranges. For 0x0050 in kNotWordChars that is 0x0000–0x0040, which
// ends too early, so the answer is false.
bool InRanges(const UnitRange* begin, const UnitRange* end, Unit c) {
  const UnitRange* it = std::upper_bound(begin, end, c, [](Unit v, const UnitRange& r) { return v < r.first; });
  return it != begin && c <= (it - 1)->last;
}

// Units that are not word characters (digits among them, on purpose).
constexpr UnitRange kNotWordChars[] = {
    {0x0000, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x02CB, 0x02CC},
    {0x058A, 0x058A}, {0x05BE, 0x05BE}, {0x060C, 0x060C}, {0x061B, 0x061B}, {0x061F, 0x061F}, {0x0F0B, 0x0F0B},
    {0x0F3A, 0x0F3D}, {0x1361, 0x1361}, {0x1680, 0x1680}, {0x169B, 0x169C}, {0x17D5, 0x17D5}, {0x1806, 0x1806},
    {0x2000, 0x2006}, {0x2008, 0x200B}, {0x2010, 0x2010}, {0x2012, 0x2014}, {0x2018, 0x201A}, {0x201C, 0x201E},
    {0x2026, 0x2029}, {0x2045, 0x2046}, {0x205F, 0x205F}, {0x207D, 0x207E}, {0x208D, 0x208E}, {0x2329, 0x232A},
    {0x23B4, 0x23B5}, {0x2762, 0x2763}, {0x2768, 0x2775}, {0x3000, 0x3000}, {0xFD3E, 0xFD3F}, {0xFE50, 0xFE50},
    {0xFE52, 0xFE52}, {0xFE56, 0xFE57}, {0xFE59, 0xFE5E}};

constexpr Unit kOpenBrackets[] = {
    0x0028, 0x005B, 0x007B, 0x0F3A, 0x0F3C, 0x169B, 0x201A, 0x2045, 0x207D, 0x208D, 0x2329, 0x23B4, 0x2768,
    0x276A, 0x276C, 0x276E, 0x2770, 0x2772, 0x2774, 0x27E6, 0x27E8, 0x27EA, 0x2983, 0x2985, 0x2987, 0x2989,
    0x298B, 0x298D, 0x298F, 0x2991, 0x2993, 0x2995, 0x2997, 0x29D8, 0x29DA, 0x29FC, 0x3008, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFD3E, 0xFE35, 0xFE37, 0xFE39, 0xFE3B, 0xFE3D,
    0xFE3F, 0xFE41, 0xFE43, 0xFE59, 0xFE5B, 0xFE5D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62};
// Notices a lost or an extra entry, but not a wrong order, on which the binary search in
// IsOpenBracket depends.
static_assert(std::size(kOpenBrackets) == 63);

// Case maps: each row changes the units first..last (every second one from
// first when step is 2) by delta. They are the engine's own maps and differ
// from Unicode in places on purpose (U+0197 lowers to U+026A, U+028C raises
// to U+039B, U+00D0/U+00F0 and U+1E00–U+1E9F stay, digraph title forms are
// not mapped): do not correct them. The Cyrillic pairs leave out the
// thousands sign, the combining marks and the unassigned U+0482–U+0489.
struct CaseRow {
  Unit first;
  Unit last;
  uint8_t step;
  int32_t delta;
};
constexpr CaseRow Map(Unit from, Unit to) { return {from, from, 1, int32_t(to) - int32_t(from)}; }

// In a row of step 2 the units between are skipped: 0x0100–0x012E with delta 1 lowers 0x0100 to
// 0x0101 and leaves 0x0101 as it is.
constexpr CaseRow kToLower[] = {
    {0x0041, 0x005A, 1, 32}, {0x00C0, 0x00CF, 1, 32}, {0x00D1, 0x00D6, 1, 32}, {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1}, Map(0x0130, 0x0069), {0x0132, 0x0136, 2, 1}, {0x0139, 0x0147, 2, 1},
    {0x014A, 0x0176, 2, 1}, Map(0x0178, 0x00FF), {0x0179, 0x017D, 2, 1}, Map(0x0181, 0x0253),
    {0x0182, 0x0184, 2, 1}, Map(0x0186, 0x0254), Map(0x0187, 0x0188), {0x0189, 0x018A, 1, 205},
    Map(0x018B, 0x018C), Map(0x018E, 0x01DD), Map(0x018F, 0x0259), Map(0x0190, 0x025B), Map(0x0191, 0x0192),
    Map(0x0193, 0x0260), Map(0x0194, 0x0263), {0x0196, 0x0197, 1, 211}, Map(0x0198, 0x0199),
    Map(0x019C, 0x026F), Map(0x019D, 0x0272), Map(0x019F, 0x0275), {0x01A0, 0x01A4, 2, 1}, Map(0x01A6, 0x0280),
    Map(0x01A7, 0x01A8), Map(0x01A9, 0x0283), Map(0x01AC, 0x01AD), Map(0x01AE, 0x0288), Map(0x01AF, 0x01B0),
    {0x01B1, 0x01B2, 1, 217}, {0x01B3, 0x01B5, 2, 1}, Map(0x01B7, 0x0292), Map(0x01B8, 0x01B9),
    Map(0x01BC, 0x01BD), Map(0x01C4, 0x01C6), Map(0x01C7, 0x01C9), Map(0x01CA, 0x01CC), {0x01CD, 0x01DB, 2, 1},
    {0x01DE, 0x01EE, 2, 1}, Map(0x01F1, 0x01F3), Map(0x01F4, 0x01F5), Map(0x01F6, 0x0195), Map(0x01F7, 0x01BF),
    {0x01F8, 0x021E, 2, 1}, {0x0222, 0x0232, 2, 1}, Map(0x0386, 0x03AC), {0x0388, 0x038A, 1, 37},
    Map(0x038C, 0x03CC), {0x038E, 0x038F, 1, 63}, {0x0391, 0x03A1, 1, 32}, {0x03A3, 0x03AB, 1, 32},
    Map(0x03D3, 0x03C5), Map(0x03D4, 0x03CB), {0x03DA, 0x03EE, 2, 1}, {0x0400, 0x040F, 1, 80},
    {0x0410, 0x042F, 1, 32}, {0x0460, 0x0480, 2, 1}, {0x048A, 0x04BE, 2, 1}, {0x04C1, 0x04CD, 2, 1}, {0x04D0, 0x050E, 2, 1},
    {0x0531, 0x0556, 1, 48}, {0x1EA0, 0x1EF8, 2, 1}, {0x1F08, 0x1F0F, 1, -8}, {0x1F18, 0x1F1D, 1, -8},
    {0x1F28, 0x1F2F, 1, -8}, {0x1F38, 0x1F3F, 1, -8}, {0x1F48, 0x1F4D, 1, -8}, {0x1F59, 0x1F5D, 2, -8},
    {0x1F68, 0x1F6F, 1, -8}, {0x1F88, 0x1F8F, 1, -8}, {0x1F98, 0x1F9F, 1, -8}, {0x1FA8, 0x1FAF, 1, -8},
    {0x1FB8, 0x1FB9, 1, -8}, {0x1FD8, 0x1FD9, 1, -8}, {0x1FE8, 0x1FE9, 1, -8}, {0x2160, 0x216F, 1, 16},
    {0x24B6, 0x24CF, 1, 26}, {0xFF21, 0xFF3A, 1, 32}};

// Not the inverse of kToLower: 0x03C2 raises to 0x03A3, which lowers to 0x03C3, and 0x0131 raises
// to 0x0049, which lowers to 0x0069.
constexpr CaseRow kToUpper[] = {
    {0x0061, 0x007A, 1, -32}, {0x00E0, 0x00EF, 1, -32}, {0x00F1, 0x00F6, 1, -32}, {0x00F8, 0x00FE, 1, -32},
    Map(0x00FF, 0x0178), {0x0101, 0x012F, 2, -1}, Map(0x0131, 0x0049), {0x0133, 0x0137, 2, -1},
    {0x013A, 0x0148, 2, -1}, {0x014B, 0x0177, 2, -1}, {0x017A, 0x017E, 2, -1}, {0x0183, 0x0185, 2, -1},
    Map(0x0188, 0x0187), Map(0x018C, 0x018B), Map(0x0192, 0x0191), Map(0x0195, 0x01F6), Map(0x0199, 0x0198),
    {0x01A1, 0x01A5, 2, -1}, Map(0x01A8, 0x01A7), Map(0x01AD, 0x01AC), Map(0x01B0, 0x01AF),
    {0x01B4, 0x01B6, 2, -1}, Map(0x01B9, 0x01B8), Map(0x01BD, 0x01BC), Map(0x01BF, 0x01F7), Map(0x01C6, 0x01C4),
    Map(0x01C9, 0x01C7), Map(0x01CC, 0x01CA), {0x01CE, 0x01DC, 2, -1}, Map(0x01DD, 0x018E),
    {0x01DF, 0x01EF, 2, -1}, Map(0x01F3, 0x01F1), Map(0x01F5, 0x01F4), {0x01F9, 0x021F, 2, -1},
    {0x0223, 0x0233, 2, -1}, Map(0x0253, 0x0181), Map(0x0254, 0x0186), {0x0256, 0x0257, 1, -205},
    Map(0x0259, 0x018F), Map(0x025B, 0x0190), Map(0x0260, 0x0193), Map(0x0263, 0x0194), {0x0269, 0x026A, 1, -211},
    Map(0x026F, 0x019C), Map(0x0272, 0x019D), Map(0x0275, 0x019F), Map(0x0280, 0x01A6), Map(0x0283, 0x01A9),
    Map(0x0288, 0x01AE), {0x028A, 0x028B, 1, -217}, Map(0x028C, 0x039B), Map(0x0292, 0x01B7), Map(0x03AC, 0x0386),
    {0x03AD, 0x03AF, 1, -37}, {0x03B1, 0x03C1, 1, -32}, Map(0x03C2, 0x03A3), {0x03C3, 0x03CB, 1, -32},
    Map(0x03CC, 0x038C), {0x03CD, 0x03CE, 1, -63}, Map(0x03D0, 0x0392), Map(0x03D1, 0x0398), Map(0x03D5, 0x03A6),
    Map(0x03D6, 0x03A0), {0x03DB, 0x03EF, 2, -1}, Map(0x03F0, 0x039A), Map(0x03F1, 0x03A1), Map(0x03F2, 0x03A3),
    {0x0430, 0x044F, 1, -32}, {0x0450, 0x045F, 1, -80}, {0x0461, 0x0481, 2, -1}, {0x048B, 0x04BF, 2, -1}, {0x04C2, 0x04CE, 2, -1},
    {0x04D1, 0x050F, 2, -1}, {0x0561, 0x0586, 1, -48}, {0x1EA1, 0x1EF9, 2, -1}, {0x1F00, 0x1F07, 1, 8},
    {0x1F10, 0x1F15, 1, 8}, {0x1F20, 0x1F27, 1, 8}, {0x1F30, 0x1F37, 1, 8}, {0x1F40, 0x1F45, 1, 8},
    {0x1F51, 0x1F55, 2, 8}, {0x1F60, 0x1F67, 1, 8}, {0x1F80, 0x1F87, 1, 8}, {0x1F90, 0x1F97, 1, 8},
    {0x1FA0, 0x1FA7, 1, 8}, {0x1FB0, 0x1FB1, 1, 8}, {0x1FD0, 0x1FD1, 1, 8}, {0x1FE0, 0x1FE1, 1, 8},
    {0x2170, 0x217F, 1, -16}, {0x24D0, 0x24E9, 1, -26}, {0xFF41, 0xFF5A, 1, -32}};

// Overlap counts as wrong order too, because each first must lie above the previous last.
// ApplyCase looks at one row for a unit and would miss a second that also covers it.
constexpr bool Ascending(const CaseRow* rows, size_t n) {
  for (size_t i = 1; i < n; ++i)
    if (rows[i].first <= rows[i - 1].last) return false;
  return true;
}
static_assert(Ascending(kToLower, std::size(kToLower)));
static_assert(Ascending(kToUpper, std::size(kToUpper)));

bool ApplyCase(const CaseRow* begin, const CaseRow* end, Unit& c) {
  const CaseRow* it = std::upper_bound(begin, end, c, [](Unit v, const CaseRow& r) { return v < r.first; });
  if (it == begin) return false;
  const CaseRow& row = *(it - 1);
  // A unit in a gap between rows or off the row's step has no mapping and stays untouched; 0x0101
  // in the lower-case row from 0x0100 is off by 1.
  if (c > row.last || (c - row.first) % row.step != 0) return false;
  c = static_cast<Unit>(int32_t(c) + row.delta);
  return true;
}

// The block ladder: the index of the last lower bound not above a code point.
// Indices 18 and 80 are not used; U+D7AF opens index 79.
struct BlockBound {
  uint32_t bound;
  int32_t index;
};
// The first bound is 0, so that a search for any code point has an entry before the one it finds;
// GetUnicodeBlockIndex relies on that. The bounds must ascend.
constexpr BlockBound kBlocks[] = {
    {0x0, 0}, {0x80, 1}, {0x100, 2}, {0x180, 3}, {0x250, 4}, {0x2B0, 5}, {0x300, 6}, {0x370, 7}, {0x400, 8},
    {0x530, 9}, {0x590, 10}, {0x600, 11}, {0x700, 12}, {0x780, 13}, {0x900, 14}, {0x980, 15}, {0xA00, 16},
    {0xA80, 17}, {0xB00, 19}, {0xC00, 20}, {0xC80, 21}, {0xD00, 22}, {0xD80, 23}, {0xE00, 24}, {0xE80, 25},
    {0xF00, 26}, {0x1000, 27}, {0x10A0, 28}, {0x1100, 29}, {0x1200, 30}, {0x13A0, 31}, {0x1400, 32},
    {0x1680, 33}, {0x16A0, 34}, {0x1780, 35}, {0x1800, 36}, {0x1E00, 37}, {0x1F00, 38}, {0x2000, 39},
    {0x2070, 40}, {0x20A0, 41}, {0x20D0, 42}, {0x2100, 43}, {0x2150, 44}, {0x2190, 45}, {0x2200, 46},
    {0x2300, 47}, {0x2400, 48}, {0x2440, 49}, {0x2460, 50}, {0x2500, 51}, {0x2580, 52}, {0x25A0, 53},
    {0x2600, 54}, {0x2700, 55}, {0x27C0, 56}, {0x27F0, 57}, {0x2800, 58}, {0x2900, 59}, {0x2980, 60},
    {0x2A00, 61}, {0x2E80, 62}, {0x2F00, 63}, {0x2FF0, 64}, {0x3000, 65}, {0x3040, 66}, {0x30A0, 67},
    {0x3100, 68}, {0x3130, 69}, {0x3190, 70}, {0x31A0, 71}, {0x3200, 72}, {0x3300, 73}, {0x3400, 74},
    {0x4E00, 75}, {0xA000, 76}, {0xA490, 77}, {0xAC00, 78}, {0xD7AF, 79}, {0xDC00, 81}, {0xE000, 82},
    {0xF900, 83}, {0xFB00, 84}, {0xFB50, 85}, {0xFE20, 86}, {0xFE30, 87}, {0xFE50, 88}, {0xFE70, 89},
    {0xFF00, 90}, {0xFFF0, 91}, {0x10000, 92}, {0x10080, 93}, {0x10100, 94}, {0x10140, 95}, {0x10300, 96},
    {0x10330, 97}, {0x10380, 98}, {0x103A0, 99}, {0x10400, 100}, {0x10450, 101}, {0x10480, 102},
    {0x10800, 103}, {0x10900, 104}, {0x10A00, 105}, {0x12000, 106}, {0x12400, 107}, {0x1D000, 108},
    {0x1D100, 109}, {0x1D200, 110}, {0x1D300, 111}, {0x1D360, 112}, {0x1D400, 113}, {0x20000, 114},
    {0x2F800, 115}, {0xE0000, 116}, {0xE0100, 117}, {0xF0000, 118}, {0x100000, 119},
};
// Indices 0 to 119 without 18 and 80 make 118 entries.
static_assert(std::size(kBlocks) == 118);

// ---- the mark sets: top table of 32 planes, 256 leaves a plane, 256 bytes a leaf ----

uint8_t g_zeroLeaf[256] = {};
// The shared start of each plane: all its 256 slots lead to the zero leaf, so that a lookup
// follows its pointers without a null test. It is defined before the two sets, whose constructors
// point at it.
struct EmptyPlane {
  const uint8_t* leaves[256];
  EmptyPlane() {
    for (auto& l : leaves) l = g_zeroLeaf;
  }
} g_emptyPlane;

// A lookup takes three steps: 0x0301 reads plane 0, leaf 3, byte 1. Planes and leaves are shared
// until Add first needs to write to one, so that memory is spent only on the parts that hold
// marks.
struct CharSet {
  const uint8_t** planes[32];
  CharSet() {
    for (auto& p : planes) p = g_emptyPlane.leaves;
  }
  bool Has(uint32_t c) const {
    // The plane index keeps five bits, so without this test 0x200301 would be looked up as 0x0301.
    if (c >= 0x110000) return false;
    return planes[(c >> 16) & 0x1F][(c >> 8) & 0xFF][c & 0xFF] != 0;
  }
  void Add(uint32_t c) {
    const uint8_t**& plane = planes[(c >> 16) & 0x1F];
    // Still the shared plane: a leaf pointer written into it would show in both sets and in each
    // untouched plane, so this plane gets its own copy first.
    if (plane == g_emptyPlane.leaves) {
      auto** fresh = static_cast<const uint8_t**>(PNUAlloc(256 * sizeof(const uint8_t*)));
      for (int i = 0; i < 256; ++i) fresh[i] = g_zeroLeaf;
      plane = fresh;
    }
    const uint8_t*& leaf = plane[(c >> 8) & 0xFF];
    if (leaf == g_zeroLeaf) {
      auto* fresh = static_cast<uint8_t*>(PNUAlloc(256));
      std::memset(fresh, 0, 256);
      leaf = fresh;
    }
    const_cast<uint8_t*>(leaf)[c & 0xFF] = 1;
  }
  // Ranges are inclusive. The limit of 0x110000 also ends the loop for a last of 0xFFFFFFFF, where
  // c <= last alone would hold for ever. Adding a code point twice does no harm.
  void Build(const CodePointRange* ranges, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      for (uint32_t c = ranges[i].first; c <= ranges[i].last && c < 0x110000; ++c) Add(c);
  }
};

CharSet g_combiningMarks;
CharSet g_nonSpacingMarks;

bool Expand(Unit c, PNU::Array<unsigned short>& out, int form) {
  // Rows: the unit, then its lower, title and upper expansions.
  struct Row {
    Unit unit;
    const char* forms[3];
  };
  static constexpr Row kRows[] = {{0xFB00, {"ff", "Ff", "FF"}},   {0xFB01, {"fi", "Fi", "FI"}},
                                  {0xFB02, {"fl", "Fl", "FL"}},   {0xFB03, {"ffi", "Ffi", "FFI"}},
                                  {0xFB04, {"ffl", "Ffl", "FFL"}}, {0xFB05, {"st", "St", "ST"}},
                                  {0xFB06, {"st", "St", "ST"}},   {0x00DF, {"ss", "Ss", "SS"}}};
  // Emptied before the search, so that a unit without a row leaves out empty and gives false. A
  // borrowed buffer stays attached and is reused.
  out.Release();
  for (const Row& row : kRows)
    if (row.unit == c) out.Append8Bit(row.forms[form]);
  return out.Count() > 0;
}

}  // namespace

bool IsWordChar(Unit c) { return !InRanges(std::begin(kNotWordChars), std::end(kNotWordChars), c); }
bool IsOpenBracket(uint32_t c) {
  // The range test comes before the narrowing, which would turn 0x10028 into the bracket 0x0028.
  return c <= 0xFFFF && std::binary_search(std::begin(kOpenBrackets), std::end(kOpenBrackets), Unit(c));
}
bool IsSpaceChar(Unit c) {
  return c == 0x0020 || c == 0x00A0 || c == 0x2002 || c == 0x2003 || c == 0x2009 || c == 0x200A || c == 0x3000;
}
bool IsUnicodeSpaceChar(Unit c) { return c >= 0x2000 && c <= 0x200B; }
bool IsTab(Unit c) { return c == 0x0009; }
bool IsControlChar(Unit c) { return c <= 0x001F || (c >= 0x007F && c <= 0x009F) || c == 0x2028 || c == 0x2029; }
// 0x0003 counts while flag is false; a line feed does not count in either case.
bool IsParagraphBreak(Unit c, bool flag) { return c == 0x000D || c == 0x2029 || (!flag && c == 0x0003); }
bool IsOpenQuote(Unit c) { return c == 0x0022 || c == 0x0027 || c == 0x0060 || c == 0x2018 || c == 0x201C; }
bool IsCloseQuote(Unit c) { return c == 0x0022 || c == 0x0027 || c == 0x0060 || c == 0x2019 || c == 0x201D; }
bool IsHyphenOrDash(Unit c) { return c == 0x002D || c == 0x00AD || c == 0x2013 || c == 0x2014; }
bool IsSoftHyphen(Unit c) { return c == 0x00AD; }
bool IsPeriod(Unit c) { return c == 0x002E; }
bool IsInF860Range(Unit c) { return c >= 0xF860 && c <= 0xF87F; }
bool IsHighSurrogate(Unit c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsHighPrivateSurrogate(Unit c) { return c >= 0xDB80 && c <= 0xDBFF; }
bool IsLowSurrogate(Unit c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsCombiningMark(uint32_t c) { return g_combiningMarks.Has(c); }
bool IsNonSpacingMark(uint32_t c) { return g_nonSpacingMarks.Has(c); }
// Covers the units that Expand has rows for; mode 1 leaves 0x00DF alone, while the ligatures count
// in every mode.
bool NeedsCaseExpansion(Unit c, int32_t mode) { return (c >= 0xFB00 && c <= 0xFB06) || (c == 0x00DF && mode != 1); }

// Must have finished before other threads look up marks, as Add changes the tables without a lock.
// A second call over the same ranges sets the same bytes again and takes no new blocks.
void BuildCharSetTables() {
  int32_t count = 0;
  const CodePointRange* ranges = CombiningMarkRanges(count);
  g_combiningMarks.Build(ranges, count);
  ranges = NonSpacingMarkRanges(count);
  g_nonSpacingMarks.Build(ranges, count);
}

// Answers whether a cluster ends between a and the b that follows it. For 0x0061 and 0x0301 the
// answer is false, by the mark set or, failing that, by block 6, which runs from 0x0300 to 0x036F.
bool IsClusterBoundary(uint32_t a, uint32_t b) {
  const bool control = a < 0x0020 || (a >= 0x007F && a <= 0x009F);
  // Comes before the control test, which would otherwise split a carriage return from its line
  // feed.
  if (a == 0x000D) return b != 0x000A;
  if (a == 0x2028) return true;
  // A mark does not join a control character: 0x0009 followed by 0x0301 is a boundary.
  if (!control) {
    if (a == 0x2029) return true;
    if (IsNonSpacingMark(b)) return false;
  }
  if (a == 0x2029 || control) return true;
  const int32_t block = GetUnicodeBlockIndex(b);
  // These blocks begin at 0x0300, 0x20D0 and 0xFE20; they join as a whole, also the units that the
  // mark set lacks.
  return !(block == 6 || block == 42 || block == 86);
}

int32_t GetUnicodeBlockIndex(uint32_t c) {
  if (c >= 0x110000) return 0;
  const BlockBound* it =
      std::upper_bound(std::begin(kBlocks), std::end(kBlocks), c, [](uint32_t v, const BlockBound& b) { return v < b.bound; });
  return (it - 1)->index;
}

bool ToLowerChar(Unit& c) { return ApplyCase(std::begin(kToLower), std::end(kToLower), c); }
bool ToUpperChar(Unit& c) { return ApplyCase(std::begin(kToUpper), std::end(kToUpper), c); }

bool ChangeCase(Unit& c, int32_t toLower, uint32_t language) {
  // Kept because the rules below go by the unit before the table changed it: lowering turns 0x0049
  // and 0x0130 alike into 0x0069, and only incoming still tells them apart.
  const Unit incoming = c;
  if (toLower)
    ToLowerChar(c);
  else
    ToUpperChar(c);
  if (language == kTurkishLanguage && (c == 0x0069 || c == 0x0049 || c == 0x0130 || c == 0x0131)) {
    if (toLower) {
      if (incoming == 0x0049) c = 0x0131;
      if (incoming == 0x0130) c = 0x0069;
    } else {
      if (incoming == 0x0069) c = 0x0130;
      if (incoming == 0x0131) c = 0x0049;
    }
  }
  if (!toLower) {
    // Accented Greek loses its accent: the table raises 0x03AC to 0x0386, and this makes it
    // 0x0391. Since 0x0386 is listed too, a unit that is already a capital can change.
    switch (incoming) {
      case 0x0386: case 0x03AC: c = 0x0391; break;
      case 0x0388: case 0x03AD: c = 0x0395; break;
      case 0x0389: case 0x03AE: c = 0x0397; break;
      case 0x038A: case 0x03AF: c = 0x0399; break;
      case 0x038C: case 0x03CC: c = 0x039F; break;
      case 0x038E: case 0x03CD: c = 0x03A5; break;
      case 0x038F: case 0x03CE: c = 0x03A9; break;
      case 0x0390: c = 0x03AA; break;
      case 0x03B0: c = 0x03AB; break;
      case 0x03C2: c = 0x03A3; break;
      case 0x03DB: c = 0x03DA; break;
      default: break;
    }
  }
  return c != incoming;
}

bool ExpandLigature(Unit c, PNU::Array<unsigned short>& out) { return Expand(c, out, 0); }
bool ExpandLigatureTitle(Unit c, PNU::Array<unsigned short>& out) { return Expand(c, out, 1); }
bool ExpandLigatureUpper(Unit c, PNU::Array<unsigned short>& out) { return Expand(c, out, 2); }

void CodePointToSurrogates(uint32_t c, Unit& high, Unit& low) {
  // A value beyond Unicode becomes U+FFFD; as below 0x10000, a high of 0 tells the caller that
  // there is one unit.
  if (c > 0x10FFFF) {
    high = 0;
    low = 0xFFFD;
  } else if (c >= 0x10000) {
    high = Unit(0xD800 + ((c - 0x10000) >> 10));
    // The low ten bits are the same with or without 0x10000 taken off. U+10400 gives 0xD801 and
    // 0xDC00.
    low = Unit(0xDC00 + (c & 0x3FF));
  } else {
    high = 0;
    low = Unit(c);
  }
}

// The constant is (0xD800 << 10) + 0xDC00 - 0x10000, which undoes the offsets in one step: 0xD801
// and 0xDC00 give 0x10400. The units are not tested, so callers must pass a real pair.
uint32_t SurrogatesToCodePoint(Unit high, Unit low) { return (uint32_t(high) << 10) + low - 56613888u; }

}  // namespace TextUnicode
