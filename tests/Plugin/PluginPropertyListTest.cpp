/*
 * Checks the property list that the module carries for its loader, then how resources are found
 * through the module handle and how the pointer slots are filled. One byte vector written by hand
 * is the reference both for the list in memory and for the section read out of TandrelImport.so,
 * so a change to the list has to be repeated in that helper. The check of the built file needs
 * TANDREL_BIN to name the directory that holds the module.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Plugin/ModuleHandle.h"
#include "Plugin/PluginPropertyList.h"
#include "kvhost/Module.h"

namespace {

// The property list written out by hand: vendor and key codes reversed,
// lengths padded to four bytes, Pascal strings with their length byte.
std::vector<uint8_t> ExpectedBytes() {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto text = [&](const std::string& s) { b.insert(b.end(), s.begin(), s.end()); };
  auto head = [&](const char* reversedKey, uint32_t length) {
    text("XQK4");
    text(reversedKey);
    u32(0);
    u32(length);
  };
  b.push_back(1);
  b.push_back(0);
  u32(0);
  u32(6);
  head("dnik", 4);
  text("xgVK");
  const std::string name = "$$$/KV/KVGP/Name/TandrelImport=Tandrel Import";
  // 48 is the length byte, the 45 characters of the name and two zeros that round 46 up to a
  // multiple of four.
  head("eman", 48);
  b.push_back(uint8_t(name.size()));
  text(name);
  b.push_back(0);
  b.push_back(0);
  head("gtac", 8);
  b.push_back(7);
  text("Ignored");
  head("srev", 4);
  b.insert(b.end(), {0x00, 0x00, 0x01, 0x00});
  // The 20 characters already fill whole groups of four, yet four zeros follow, so the text ends
  // in a zero and the length is 24.
  head("4668", 24);
  text("GPMain_TandrelImport");
  b.insert(b.end(), {0, 0, 0, 0});
  head("LFvk", 4);
  u32(16);
  return b;
}

TEST(PluginPropertyList, BytesAreExactlyTheLayout) {
  const auto& bytes = Tandrel::GetPropertyList();
  const std::vector<uint8_t> expected = ExpectedBytes();
  // 10 bytes of header, six property heads of 16 bytes and 92 bytes of data.
  ASSERT_EQ(expected.size(), 198u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST(PluginPropertyList, TheModuleFileCarriesItForTheLoader) {
  const char* bin = std::getenv("TANDREL_BIN");
  ASSERT_NE(bin, nullptr);
  std::string error;
  const auto section = kvhost::ReadPropertyListSection(std::string(bin) + "/TandrelImport.so", &error);
  ASSERT_TRUE(section) << error;
  EXPECT_EQ(*section, ExpectedBytes());
  const auto list = kvhost::DecodePropertyList(*section, &error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(list->Kind(), "KVgx");
  EXPECT_EQ(list->PascalString("name"), "$$$/KV/KVGP/Name/TandrelImport=Tandrel Import");
  EXPECT_EQ(list->PascalString("catg"), "Ignored");
  EXPECT_EQ(list->UInt32("vers"), 65536u);
  EXPECT_EQ(list->EntryPoint(), "GPMain_TandrelImport");
  EXPECT_EQ(list->UInt32("kvFL"), 16u);
}

TEST(ModuleHandle, AttachKeepsTheHandleAndResourcesAreFoundThroughIt) {
  const Tandrel::ModuleHandle handle = Tandrel::GetModuleHandle();
  ASSERT_NE(handle, nullptr);  // set by the load notification
  EXPECT_NE(Tandrel::FindModuleResource(handle, "txt", "tndl_dialog_script"), nullptr);
  EXPECT_NE(Tandrel::FindModuleResource(handle, "TXT", "TNDL_DIALOG_SCRIPT"), nullptr);
  EXPECT_EQ(Tandrel::FindModuleResource(handle, "txt", "other"), nullptr);
  EXPECT_EQ(Tandrel::FindModuleResource(nullptr, "txt", "tndl_dialog_script"), nullptr);
  // A valid address that is not the module's handle must find nothing either.
  int elsewhere = 0;
  EXPECT_EQ(Tandrel::FindModuleResource(&elsewhere, "txt", "tndl_dialog_script"), nullptr);
}

TEST(ModuleHandle, PointerSlotsStoreTheFirstOnlyOnAttach) {
  int a = 0, b = 0;
  // The slots are static and may hold a value from before, so the first is cleared before the call
  // that must not store.
  Tandrel::ModulePointerSlots::SetFirst(nullptr);
  EXPECT_EQ(Tandrel::ModulePointerSlots::Attach(&a, 0), 1);
  EXPECT_EQ(Tandrel::ModulePointerSlots::GetFirst(), nullptr);
  EXPECT_EQ(Tandrel::ModulePointerSlots::Attach(&a, 1), 1);
  EXPECT_EQ(Tandrel::ModulePointerSlots::GetFirst(), &a);
  Tandrel::ModulePointerSlots::SetSecond(&b);
  EXPECT_EQ(Tandrel::ModulePointerSlots::GetSecond(), &b);
}

}  // namespace
