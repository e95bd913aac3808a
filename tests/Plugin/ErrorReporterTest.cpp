/*
 * Sends error codes through the reporter and compares the texts the host is asked to show, then
 * reads the string table both through the plug-in's handle and as raw data. The first three tests
 * call Start() first, because they reach the reporter and the table handle through the running
 * plug-in instance. The layout test needs no host and reads the static descriptor directly.
 */
#include <cstring>

#include "Plugin/ErrorReporter.h"
#include "PluginFixture.h"

namespace {

struct ShownText {
  HostErrorCode code;
  const char* text;
};

TEST_F(PluginFixture, ErrorCodesShowTheirTexts) {
  ASSERT_EQ(Start(), 0);
  // Codes 0, 1, 12 and 13 do have table entries, but those are labels, so they must end in the
  // unknown-error text of entry 4, as -1 does. Code 11 shows the unsupported-version text although
  // entry 11 is the label All Sequences.
  const ShownText cases[] = {
      {2, "Only projects created with Tandrel are supported."},
      {3, "Error reading project file."},
      {4, "Unknown error."},
      {7, "No footage items found. No layers will be added to the comp."},
      {9, "Can\xE2\x80\x99t locate the Tandrel library."},
      {10, "Can\xE2\x80\x99t load Tandrel project, the version number is wrong or the file is corrupt."},
      {11, "Can\xE2\x80\x99t load Tandrel project, this version is not supported"},
      {13, "Unknown error."},
      {-1, "Unknown error."},
      {0, "Unknown error."},
      {1, "Unknown error."},
      {12, "Unknown error."},
      {static_cast<HostErrorCode>(0xA00C00CF), "Unknown error."},
  };
  for (const ShownText& c : cases) {
    Tandrel::ReportError(Tandrel::GetPluginInstance(), c.code);
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().back(), c.text) << "code " << c.code;
  }
  EXPECT_EQ(Reports().size(), std::size(cases));
}

TEST_F(PluginFixture, ReportErrorIgnoresTheReportCallsResultAndANullPlugin) {
  ASSERT_EQ(Start(), 0);
  host().FailProcedure("Utility.ReportInfo", 3);
  Tandrel::ReportError(Tandrel::GetPluginInstance(), 2);  // must not throw
  Tandrel::ReportError(nullptr, 2);
  // One injected failure over both calls: the null plug-in adds no report call.
  EXPECT_EQ(host().CountInjected("Utility.ReportInfo"), 1);
}

TEST_F(PluginFixture, GetHostStringWidensTheEntry) {
  ASSERT_EQ(Start(), 0);
  const auto* plugin = Tandrel::GetPluginInstance();
  EXPECT_EQ(Tandrel::GetHostString(plugin->GetStringTableHandle(), 14), u"Nuvlar Tandrel Project...");
  EXPECT_EQ(Tandrel::GetHostString(plugin->GetStringTableHandle(), 9), u"Can\u2019t locate the Tandrel library.");
  // An index past the table gives an empty string.
  EXPECT_EQ(Tandrel::GetHostString(plugin->GetStringTableHandle(), 99), u"");
}

TEST(StringTable, DescriptorLayout) {
  static_assert(sizeof(KVGP_StringTableEntry) == 32, "entries are 32 bytes");
  const KVGP_StringTableDescriptor& d = Tandrel::TandrelStringTable();
  EXPECT_STREQ(d.name, "Tandrel");
  EXPECT_EQ(d.count, 16);
  EXPECT_EQ(d.reserved, 0);
  for (int i = 0; i < 15; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "$$$/KV/Tandrel/LStr/%04d=", i);
    ASSERT_NE(d.entries[i].text, nullptr);
    EXPECT_EQ(std::strncmp(d.entries[i].text, key, std::strlen(key)), 0) << d.entries[i].text;
    EXPECT_EQ(d.entries[i].reserved[0] | d.entries[i].reserved[1] | d.entries[i].reserved[2], 0);
  }
  EXPECT_STREQ(d.entries[0].text, "$$$/KV/Tandrel/LStr/0000=Tandrel Project");
  EXPECT_STREQ(d.entries[14].text, "$$$/KV/Tandrel/LStr/0014=Nuvlar Tandrel Project...");
  // The sixteenth counted entry closes the table: a null text, then -1, -1 and 0 in the reserved
  // fields.
  EXPECT_EQ(d.entries[15].text, nullptr);
  EXPECT_EQ(d.entries[15].reserved[0], -1);
  EXPECT_EQ(d.entries[15].reserved[1], -1);
  EXPECT_EQ(d.entries[15].reserved[2], 0);
}

}  // namespace
