// The module's dynamic symbol table holds the reference holder's exported
// operations and nothing else of the text-engine client.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

// Runs nm on the library and collects the demangled names of its defined dynamic symbols. The set
// is empty when the pipe cannot be opened, and also when the command prints nothing, so the caller
// has to check for that.
std::set<std::string> DynamicSymbols(const std::string& library) {
  std::set<std::string> symbols;
  std::string command = "nm -D --defined-only -C '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    // "value type name": the name is everything after the second space.
    std::string text(line);
    size_t first = text.find(' ');
    // In "1a2b T KLX::f(int const&)" the spaces are at 4 and 6, so the name starts at 7. Cutting
    // at the last space would lose most of it, because demangled names contain spaces.
    size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
    if (second == std::string::npos) continue;
    std::string name = text.substr(second + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    symbols.insert(name);
  }
  pclose(pipe);
  return symbols;
}

TEST(ExportedSymbols, OnlyTheReferenceHolderIsExported) {
  const char* bin = std::getenv("TANDREL_BIN");
  if (!bin) GTEST_SKIP() << "TANDREL_BIN is not set";
  const std::string library = std::string(bin) + "/TandrelImport.so";
  if (!std::ifstream(library)) GTEST_SKIP() << "the module is not built";
  const std::set<std::string> symbols = DynamicSymbols(library);
  // With an empty set the loop over hidden names below would pass without having looked at
  // anything.
  ASSERT_FALSE(symbols.empty());
  for (const char* expected :
       {"KLX::ReferenceHolder::GetInstance()", "KLX::ReferenceHolder::GetFontServer()",
        "KLX::ReferenceHolder::GetMRUTextStyle()", "KLX::ReferenceHolder::GetMRUShapeStyle()",
        "KLX::ReferenceHolder::HasFontServer()", "KLX::ReferenceHolder::HasMRUTextStyle()",
        "KLX::ReferenceHolder::HasMRUShapeStyle()", "KLX::ReferenceHolder::SetFontServer(boost::any const&)",
        "KLX::ReferenceHolder::SetMRUTextStyle(boost::any const&)",
        "KLX::ReferenceHolder::SetMRUShapeStyle(boost::any const&)", "KLX::ReferenceHolder::~ReferenceHolder()",
        "vtable for KLX::ReferenceHolder", "typeinfo for KLX::ReferenceHolder"})
    EXPECT_TRUE(symbols.count(expected)) << expected;
  for (const std::string& symbol : symbols) {
    // The search is for a part of the name, so a vtable, typeinfo or template that mentions a
    // hidden class counts as well.
    for (const char* hidden : {"KNB_T_MT", "PNU::", "TextUnicode", "knbstandin", "fontrelstandin", "KLX::FontServer",
                               "KLX::MRUShapeStyle", "KLX::MRUTextStyle", "CreateInstance", "DestroyInstance"})
      EXPECT_EQ(symbol.find(hidden), std::string::npos) << symbol;
    // This catches KLX names that the list above does not spell out.
    if (symbol.find("KLX::") != std::string::npos) {
      EXPECT_NE(symbol.find("KLX::ReferenceHolder"), std::string::npos) << symbol;
    }
  }
}

}  // namespace
