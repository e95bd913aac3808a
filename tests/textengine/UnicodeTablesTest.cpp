// Every character table of the Unicode utilities, over every code point of
// its domain, against the expectations that
// data/generate_unicode_expectations.py derives from the Unicode 3.2
// character database (and the engine's own choices, written there by name).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "textengine/pnu/Array.h"
#include "textengine/unicode/UnicodeUtils.h"

using namespace TextUnicode;

namespace {

// One table of the expectations file. What the numbers of a row mean depends on kind: first and
// last code point for "set", a unit and its image for "map", a unit and the units it expands to
// for "text", and first, last and block number for "index". Ranges include their last code point.
struct Section {
  std::string domain;  // "units" or "code-points"
  std::string kind;    // "set", "map", "text" or "index"
  std::vector<std::vector<uint32_t>> rows;
};

// Reads the whole file, keyed by section name. A header such as "[lower units map]" opens a
// section, and the rows after it belong to that section until the next header. The path starts at
// TANDREL_SOURCE or, if that is not set, at the working directory, and a file that cannot be
// opened throws.
std::map<std::string, Section> ReadExpectations() {
  const char* source = std::getenv("TANDREL_SOURCE");
  const std::string path = std::string(source ? source : ".") + "/tests/textengine/data/unicode-expectations.txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<std::string, Section> sections;
  Section* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Takes what stands between the brackets: in "[lower units map]" the closing one is at index
      // 16, so 15 characters from index 1 are kept.
      std::istringstream header(line.substr(1, line.find(']') - 1));
      std::string name;
      Section section;
      header >> name >> section.domain >> section.kind;
      // Nodes of a std::map stay where they are when others are added, so the pointer remains
      // valid. A name that appears twice starts over with an empty section.
      current = &(sections[name] = section);
      continue;
    }
    if (!current) throw std::runtime_error("a row before the first section: " + line);
    std::istringstream fields(line);
    std::vector<uint32_t> row;
    std::string field;
    while (fields >> field) {
      // The index of a block ladder row is decimal; everything else hexadecimal.
      const bool decimal = current->kind == "index" && row.size() == 2;
      // stoul throws on a field that does not start with a number, so a damaged row ends the test
      // instead of being skipped. A third field "10" in an index row is ten, while in other kinds
      // it is sixteen.
      row.push_back(static_cast<uint32_t>(std::stoul(field, nullptr, decimal ? 10 : 16)));
    }
    current->rows.push_back(row);
  }
  return sections;
}

// The file is read on the first call and kept for the whole process, so the returned reference
// stays valid. Asking for the kind as well keeps a test from reading rows laid out for another
// one, and an unknown name throws rather than passing as an empty table.
const Section& Expected(const std::string& name, const std::string& kind) {
  static const std::map<std::string, Section> sections = ReadExpectations();
  auto it = sections.find(name);
  if (it == sections.end()) throw std::runtime_error("no expectations for " + name);
  if (it->second.kind != kind) throw std::runtime_error(name + " is not a " + kind);
  return it->second;
}

// Any domain other than "units" is taken as the full code space up to U+10FFFF.
uint32_t DomainSize(const Section& section) { return section.domain == "units" ? 0x10000u : 0x110000u; }

// Reports the first few code points that differ, then how many did.
class Mismatches {
public:
  explicit Mismatches(const std::string& table) : table_(table) {}
  // The total is reported when the object goes out of scope, so a test needs no closing call. It
  // must be declared before the loop it watches and live until the loop is done.
  ~Mismatches() { EXPECT_EQ(count_, 0) << "code points of " << table_ << " that differ"; }
  template <class A, class E>
  void Check(uint32_t c, const A& actual, const E& expected) {
    if (actual == expected) return;
    // Counting goes on after the eighth difference while the printing stops, because a wrong table
    // could otherwise print a million lines.
    if (++count_ <= 8)
      ADD_FAILURE() << table_ << " at U+" << std::hex << std::uppercase << c << ": "
                    << ::testing::PrintToString(actual) << " instead of " << ::testing::PrintToString(expected);
  }

private:
  std::string table_;
  int count_ = 0;
};

// Pairs a section of the expectations with the function that answers membership. Lambdas that
// capture nothing convert to the plain function pointer.
struct SetTable {
  const char* name;
  bool (*member)(uint32_t c);
};

// Narrows a code point to the type most of the functions take. A table that uses it needs the
// domain "units", since above U+FFFF the upper bits would be lost.
Unit U(uint32_t c) { return static_cast<Unit>(c); }

// The names must match the section names in the expectations file and also become the names of the
// tests. Word characters are negated because their section lists the units that are not part of a
// word. The functions called without U() take the full code point.
const SetTable kSets[] = {
    {"combining-marks", [](uint32_t c) { return IsCombiningMark(c); }},
    {"non-spacing-marks", [](uint32_t c) { return IsNonSpacingMark(c); }},
    {"not-word-chars", [](uint32_t c) { return !IsWordChar(U(c)); }},
    {"open-brackets", [](uint32_t c) { return IsOpenBracket(c); }},
    {"space-chars", [](uint32_t c) { return IsSpaceChar(U(c)); }},
    {"unicode-space-chars", [](uint32_t c) { return IsUnicodeSpaceChar(U(c)); }},
    {"tabs", [](uint32_t c) { return IsTab(U(c)); }},
    {"control-chars", [](uint32_t c) { return IsControlChar(U(c)); }},
    {"paragraph-breaks", [](uint32_t c) { return IsParagraphBreak(U(c), true); }},
    {"paragraph-breaks-with-end-of-text", [](uint32_t c) { return IsParagraphBreak(U(c), false); }},
    {"open-quotes", [](uint32_t c) { return IsOpenQuote(U(c)); }},
    {"close-quotes", [](uint32_t c) { return IsCloseQuote(U(c)); }},
    {"hyphens-and-dashes", [](uint32_t c) { return IsHyphenOrDash(U(c)); }},
    {"soft-hyphens", [](uint32_t c) { return IsSoftHyphen(U(c)); }},
    {"periods", [](uint32_t c) { return IsPeriod(U(c)); }},
    {"f860-range", [](uint32_t c) { return IsInF860Range(U(c)); }},
    {"high-surrogates", [](uint32_t c) { return IsHighSurrogate(U(c)); }},
    {"high-private-surrogates", [](uint32_t c) { return IsHighPrivateSurrogate(U(c)); }},
    {"low-surrogates", [](uint32_t c) { return IsLowSurrogate(U(c)); }},
    {"case-expansion", [](uint32_t c) { return NeedsCaseExpansion(U(c), 0); }},
    {"case-expansion-mode-1", [](uint32_t c) { return NeedsCaseExpansion(U(c), 1); }},
};

class UnicodeTableSets : public ::testing::TestWithParam<SetTable> {};

TEST_P(UnicodeTableSets, HoldTheExpectedMembers) {
  BuildCharSetTables();  // the mark sets answer nothing before
  const Section& section = Expected(GetParam().name, "set");
  // Everything starts as a non-member and the rows switch their ranges on. The loop below then
  // visits the whole domain, so a member too many is found as well as one missing. A row that
  // reaches beyond the domain makes at() throw.
  std::vector<bool> expected(DomainSize(section), false);
  for (const auto& row : section.rows)
    for (uint32_t c = row.at(0); c <= row.at(1); ++c) expected.at(c) = true;
  Mismatches mismatches(GetParam().name);
  // An element of vector<bool> is a proxy object, and the cast makes it a plain bool that Check
  // can compare and print.
  for (uint32_t c = 0; c < expected.size(); ++c) mismatches.Check(c, GetParam().member(c), bool(expected[c]));
}

// The function changes the unit in place and answers whether it did.
struct MapTable {
  const char* name;
  bool (*change)(Unit& c);
};

// The second argument of ChangeCase gives the direction, 1 to lower and 0 to raise, and the third
// the language.
const MapTable kMaps[] = {
    {"lower", &ToLowerChar},
    {"upper", &ToUpperChar},
    {"raise", [](Unit& c) { return ChangeCase(c, 0, 0); }},
    {"lower-turkish", [](Unit& c) { return ChangeCase(c, 1, kTurkishLanguage); }},
    {"raise-turkish", [](Unit& c) { return ChangeCase(c, 0, kTurkishLanguage); }},
};

class UnicodeCaseMaps : public ::testing::TestWithParam<MapTable> {};

// Each unit changes to its expected image, and the answer says whether it changed.
TEST_P(UnicodeCaseMaps, ChangeEveryUnitAsExpected) {
  const Section& section = Expected(GetParam().name, "map");
  std::vector<Unit> expected(0x10000);
  // Each unit starts as its own image, so the file needs rows just for those that change.
  for (uint32_t c = 0; c < expected.size(); ++c) expected[c] = U(c);
  for (const auto& row : section.rows) expected.at(row.at(0)) = U(row.at(1));
  Mismatches mismatches(GetParam().name);
  for (uint32_t c = 0; c < expected.size(); ++c) {
    Unit u = U(c);
    const bool changed = GetParam().change(u);
    // Image and answer are compared as a pair. A function that changes the unit but answers false
    // fails here, and so does one that claims a change and leaves the unit alone.
    mismatches.Check(c, std::make_pair(u, changed), std::make_pair(expected[c], expected[c] != c));
  }
}

// The function writes the expansion to out and answers whether the unit has one.
struct TextTable {
  const char* name;
  bool (*expand)(Unit c, PNU::Array<unsigned short>& out);
};

const TextTable kTexts[] = {
    {"expand", &ExpandLigature},
    {"expand-title", &ExpandLigatureTitle},
    {"expand-upper", &ExpandLigatureUpper},
};

class UnicodeExpansions : public ::testing::TestWithParam<TextTable> {};

TEST_P(UnicodeExpansions, ExpandEveryUnitAsExpected) {
  const Section& section = Expected(GetParam().name, "text");
  std::map<uint32_t, std::vector<unsigned short>> expected;
  // The first number of a row is the unit, the rest its expansion.
  for (const auto& row : section.rows) expected[row.at(0)].assign(row.begin() + 1, row.end());
  Mismatches mismatches(GetParam().name);
  // One array serves all 65536 calls, so each call has to replace what the one before left. Units
  // without a row expect an empty array and the answer false, which shows leftovers at once.
  PNU::Array<unsigned short> out;
  for (uint32_t c = 0; c < 0x10000; ++c) {
    const bool any = GetParam().expand(U(c), out);
    const std::vector<unsigned short> actual(out.Data(), out.Data() + out.Count());
    auto it = expected.find(c);
    const std::vector<unsigned short> wanted = it == expected.end() ? std::vector<unsigned short>() : it->second;
    mismatches.Check(c, std::make_pair(actual, any), std::make_pair(wanted, !wanted.empty()));
  }
}

TEST(UnicodeBlockLadder, IndexesEveryCodePointAsExpected) {
  const Section& section = Expected("block-index", "index");
  // A code point that no row covers keeps -1, so a hole in the expectations shows up as a
  // difference unless the function answers -1 too.
  std::vector<int32_t> expected(DomainSize(section), -1);
  for (const auto& row : section.rows)
    for (uint32_t c = row.at(0); c <= row.at(1); ++c) expected.at(c) = static_cast<int32_t>(row.at(2));
  Mismatches mismatches("block-index");
  for (uint32_t c = 0; c < expected.size(); ++c) mismatches.Check(c, GetUnicodeBlockIndex(c), expected[c]);
}

// GoogleTest finds these overloads through the namespace of the argument. Without them it would
// print the bytes of the structs, which are pointers.
void PrintTo(const SetTable& table, std::ostream* os) { *os << table.name; }
void PrintTo(const MapTable& table, std::ostream* os) { *os << table.name; }
void PrintTo(const TextTable& table, std::ostream* os) { *os << table.name; }

// Names of GoogleTest parameters may hold letters, digits and underscores, so "open-quotes"
// becomes "open_quotes". Two tables whose names differ just in that character would clash.
template <class T>
std::string TableName(const ::testing::TestParamInfo<T>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += *p == '-' ? '_' : *p;
  return name;
}

// The parameterized suites above run nothing until they are given their tables here. A table added
// to one of the arrays becomes a test of its own without further changes.
INSTANTIATE_TEST_SUITE_P(Tables, UnicodeTableSets, ::testing::ValuesIn(kSets), TableName<SetTable>);
INSTANTIATE_TEST_SUITE_P(Tables, UnicodeCaseMaps, ::testing::ValuesIn(kMaps), TableName<MapTable>);
INSTANTIATE_TEST_SUITE_P(Tables, UnicodeExpansions, ::testing::ValuesIn(kTexts), TableName<TextTable>);

}  // namespace
