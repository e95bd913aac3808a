#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "RunProgram.h"

namespace {

// The module exports its entry point, the two session classes (members,
// virtual tables, type information) and the text engine's reference holder.
TEST(ExportedSymbols, OnlyTheModulesOwnSurfaceIsExported) {
  const ProgramRun run = RunProgram("nm -D --defined-only --demangle '" + BinDir() + "/TandrelImport.so'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::regex allowed(
      R"(^GPMain_TandrelImport$|^(RQSession|RenderZQSession|KLX::ReferenceHolder)::|^(vtable|typeinfo|typeinfo name) for (RQSession|RenderZQSession|KLX::ReferenceHolder)$)");
  std::istringstream lines(run.output);
  std::string line;
  int count = 0;
  bool entry = false;
  while (std::getline(lines, line)) {
    // "<address> <kind> <symbol>"
    const auto first = line.find(' ');
    const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
    ASSERT_NE(second, std::string::npos) << line;
    const std::string symbol = line.substr(second + 1);
    EXPECT_TRUE(std::regex_search(symbol, allowed)) << "exported: " << symbol;
    entry = entry || symbol == "GPMain_TandrelImport";
    ++count;
  }
  EXPECT_TRUE(entry);
  EXPECT_GE(count, 9);
}

// On this platform a virtual destructor takes two slots, so the tables hold
// 2 + 2 + 7 and 2 + 2 + 10 pointer-sized words (gcc emits them as unique
// symbols, clang as plain data).
TEST(ExportedSymbols, SessionVirtualTablesHaveTheirShape) {
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "clang's address sanitizer pads every global, the tables included, so their sizes are not the layout";
#endif
#endif
  const ProgramRun run = RunProgram("nm -D -S --defined-only '" + BinDir() + "/TandrelImport.so'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::regex rq(R"(([0-9a-f]+) ([0-9a-f]+) [A-Za-z] _ZTV9RQSession\b)");
  const std::regex render(R"(([0-9a-f]+) ([0-9a-f]+) [A-Za-z] _ZTV15RenderZQSession\b)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, rq));
  EXPECT_EQ(std::stoul(m[2], nullptr, 16), (2u + 9u) * sizeof(void*));
  ASSERT_TRUE(std::regex_search(run.output, m, render));
  EXPECT_EQ(std::stoul(m[2], nullptr, 16), (2u + 12u) * sizeof(void*));
}

}  // namespace
