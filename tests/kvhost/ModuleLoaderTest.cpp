#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <random>

#include "kvhost/Module.h"

namespace {

// A minimal ELF64 file with a section-name table and one named section.
std::vector<uint8_t> MakeElf(const std::string& sectionName, const std::vector<uint8_t>& content) {
  const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + '\0';
  // Laid out once and filled in place: header, section names, content, section headers.
  const uint64_t namesOffset = sizeof(Elf64_Ehdr);
  const uint64_t contentOffset = namesOffset + names.size();
  const uint64_t shoff = contentOffset + content.size();
  std::vector<uint8_t> file(shoff + 3 * sizeof(Elf64_Shdr));
  std::memcpy(file.data() + namesOffset, names.data(), names.size());
  if (!content.empty()) std::memcpy(file.data() + contentOffset, content.data(), content.size());
  Elf64_Shdr sh[3] = {};
  sh[1].sh_name = 1;
  sh[1].sh_type = SHT_STRTAB;
  sh[1].sh_offset = namesOffset;
  sh[1].sh_size = names.size();
  sh[2].sh_name = 11;
  sh[2].sh_type = SHT_PROGBITS;
  sh[2].sh_offset = contentOffset;
  sh[2].sh_size = content.size();
  std::memcpy(file.data() + shoff, sh, sizeof sh);
  Elf64_Ehdr eh = {};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_shoff = shoff;
  eh.e_shentsize = sizeof(Elf64_Shdr);
  eh.e_shnum = 3;
  eh.e_shstrndx = 1;
  std::memcpy(file.data(), &eh, sizeof eh);
  return file;
}

TEST(ModuleLoader, FindsTheNamedSection) {
  std::string error;
  const auto found = kvhost::FindPropertyListSection(MakeElf(".kvpipl", {1, 2, 3}), &error);
  ASSERT_TRUE(found) << error;
  EXPECT_EQ(*found, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(kvhost::FindPropertyListSection(MakeElf(".other", {1}), &error));
  EXPECT_NE(error.find("no .kvpipl section"), std::string::npos);
}

// Every truncation and random damage of a valid file gives an answer, never a crash.
TEST(ModuleLoader, MalformedFilesNeverCrash) {
  const std::vector<uint8_t> good = MakeElf(".kvpipl", std::vector<uint8_t>(40, 7));
  std::string error;
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    kvhost::FindPropertyListSection(cut, &error);
  }
  std::mt19937 random(42);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> damaged = good;
    for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = uint8_t(random());
    if (auto section = kvhost::FindPropertyListSection(damaged, &error)) kvhost::DecodePropertyList(*section, &error);
  }
  EXPECT_FALSE(kvhost::FindPropertyListSection({}, &error));
  EXPECT_FALSE(kvhost::ReadPropertyListSection("/nonexistent/module.so", &error));
}

TEST(ModuleLoader, PropertyListDecoding) {
  std::string error;
  // Header only, no properties.
  auto empty = kvhost::DecodePropertyList({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, &error);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->properties.empty());
  EXPECT_EQ(empty->EntryPoint(), "");
  EXPECT_FALSE(empty->UInt32("vers"));
  // A count that promises more than there is.
  EXPECT_FALSE(kvhost::DecodePropertyList({1, 0, 0, 0, 0, 0, 9, 0, 0, 0}, &error));
  // A property whose length runs past the end.
  std::vector<uint8_t> bad = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'X', 'Q', 'K', '4', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(kvhost::DecodePropertyList(bad, &error));
  // A Pascal string whose length byte is larger than its data reads as empty.
  std::vector<uint8_t> pascal = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'X', 'Q', 'K', '4', 'e', 'm', 'a', 'n', 0, 0, 0, 0, 4, 0, 0, 0, 200, 'a', 'b', 'c'};
  auto list = kvhost::DecodePropertyList(pascal, &error);
  ASSERT_TRUE(list) << error;
  EXPECT_EQ(list->PascalString("name"), "");
  EXPECT_EQ(list->properties[0].vendor, "4KQX");
}

}  // namespace
