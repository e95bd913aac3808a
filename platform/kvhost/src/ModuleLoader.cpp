/*
 * Reads a plug-in's property list out of its ELF file, then loads the module and calls its entry
 * point. LoadModule runs the chain: the file is read whole, the list's section is found and copied
 * out, its records are decoded, and the entry name stored in them is looked up in the library. The
 * file is parsed as plain bytes first, so a module with no usable list is refused before its own
 * code can run. Each step reports failure through an empty optional and an optional error text.
 * CallEntryPoint is a separate step that needs the record LoadModule returns.
 */
#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "kvhost/Host.h"
#include "kvhost/Module.h"

namespace kvhost {
namespace {

// A module larger than this is not read.
constexpr std::size_t kMaxModuleSize = std::size_t(1) << 30;
// A property list larger than this is refused.
constexpr std::size_t kMaxPropertyListSize = std::size_t(1) << 20;

// The length test subtracts instead of adding, so a huge offset from the file cannot wrap round
// and pass. The copy goes through memcpy because the offsets, such as 2 and 6 in the list header,
// need not be aligned for T.
template <class T>
bool ReadAt(const std::vector<uint8_t>& bytes, uint64_t offset, T* out) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(out, bytes.data() + offset, sizeof(T));
  return true;
}

// Each byte is widened before its shift; a plain uint8_t would become int, and a top byte of 0x80
// or more would not fit. Bytes 02 01 00 00 give 258.
uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A four-character code is stored as a little-endian 32-bit value whose bytes,
// from the highest, spell the code.
std::string FourCC(const uint8_t* p) { return std::string{char(p[3]), char(p[2]), char(p[1]), char(p[0])}; }

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

// The first of several properties with the same key wins. The pointer leads into this list and
// lasts until its properties change.
const Property* PropertyList::Find(const std::string& key) const {
  for (const Property& p : properties)
    if (p.key == key) return &p;
  return nullptr;
}

std::string PropertyList::Kind() const {
  const Property* p = Find("kind");
  return p && p->data.size() == 4 ? FourCC(p->data.data()) : std::string();
}

// The first byte is the length: 04 47 6C 6F 77 gives "Glow". A length that reaches past the data
// gives an empty string, not a cut one.
std::string PropertyList::PascalString(const std::string& key) const {
  const Property* p = Find(key);
  if (!p || p->data.empty() || p->data[0] + std::size_t(1) > p->data.size()) return {};
  return std::string(p->data.begin() + 1, p->data.begin() + 1 + p->data[0]);
}

// A missing property or one of another size gives nullopt, so a stored zero can be told from no
// value.
std::optional<uint32_t> PropertyList::UInt32(const std::string& key) const {
  const Property* p = Find(key);
  if (!p || p->data.size() != 4) return std::nullopt;
  return LE32(p->data.data());
}

std::string PropertyList::EntryPoint() const {
  const Property* p = Find("8664");
  if (!p) return {};
  // Without a terminating zero the whole data is the name.
  const auto end = std::find(p->data.begin(), p->data.end(), uint8_t(0));
  return std::string(p->data.begin(), end);
}

// Walks a packed list: a 10-byte header, then for each property 16 bytes of vendor, key, id and
// length, followed by that many data bytes. One bad record refuses the whole list; bytes after the
// last counted property are ignored.
std::optional<PropertyList> DecodePropertyList(const std::vector<uint8_t>& bytes, std::string* error) {
  PropertyList list;
  uint32_t reserved = 0, count = 0;
  if (!ReadAt(bytes, 0, &list.version) || !ReadAt(bytes, 2, &reserved) || !ReadAt(bytes, 6, &count)) {
    Fail(error, "the property list is shorter than its header");
    return std::nullopt;
  }
  uint64_t at = 10;
  for (uint32_t i = 0; i < count; ++i) {
    // The count comes from the file, so it is not used to reserve memory; a false one ends here at
    // the first record that is not there.
    if (bytes.size() < at || bytes.size() - at < 16) {
      Fail(error, "property " + std::to_string(i) + " runs past the end of the list");
      return std::nullopt;
    }
    Property p;
    p.vendor = FourCC(bytes.data() + at);
    p.key = FourCC(bytes.data() + at + 4);
    p.id = LE32(bytes.data() + at + 8);
    const uint32_t length = LE32(bytes.data() + at + 12);
    at += 16;
    // At least 16 bytes were left before the step above, so this subtraction cannot go below zero.
    if (bytes.size() - at < length) {
      Fail(error, "the data of property '" + p.key + "' runs past the end of the list");
      return std::nullopt;
    }
    p.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    // The length includes the padding, so the next record follows at once: a record at 10 with
    // length 8 has its data at 26 and the next record at 34.
    at += length;
    list.properties.push_back(std::move(p));
  }
  // The data of each property is padded; the padding is not part of its value
  // for the four-character, Pascal and integer kinds, so trim what their kind tells.
  for (Property& p : list.properties) {
    if (p.key == "name" || p.key == "catg") {
      // Eight bytes holding 04, "Glow" and three padding bytes shrink to five. A length byte that
      // does not fit leaves the data as it is.
      if (!p.data.empty() && p.data[0] + std::size_t(1) <= p.data.size()) p.data.resize(p.data[0] + std::size_t(1));
    } else if (p.key == "8664") {
      const auto end = std::find(p.data.begin(), p.data.end(), uint8_t(0));
      // One zero is kept, so the value stays a terminated string.
      if (end != p.data.end()) p.data.erase(end + 1, p.data.end());
    }
  }
  return list;
}

// Finds the section by name through the section-name table and returns a copy of its bytes; the
// first section with the name decides the result. Every offset and size from the file is checked
// against the file's length before it is used.
std::optional<std::vector<uint8_t>> FindPropertyListSection(const std::vector<uint8_t>& file, std::string* error) {
  Elf64_Ehdr eh;
  if (!ReadAt(file, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
    Fail(error, "not an ELF file");
    return std::nullopt;
  }
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB) {
    Fail(error, "not a 64-bit little-endian ELF file");
    return std::nullopt;
  }
  // The table is stepped by sizeof(Elf64_Shdr), so entries of another size would be misread.
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) {
    Fail(error, "the ELF file has no usable section table");
    return std::nullopt;
  }
  // The section count is a 16-bit field, so index times 64 stays below 4 MiB and cannot wrap when
  // added to an offset within the file.
  auto section = [&](uint64_t index, Elf64_Shdr* out) {
    return eh.e_shoff <= file.size() && ReadAt(file, eh.e_shoff + index * sizeof(Elf64_Shdr), out);
  };
  Elf64_Shdr names;
  if (!section(eh.e_shstrndx, &names) || names.sh_offset > file.size() || names.sh_size > file.size() - names.sh_offset) {
    Fail(error, "the ELF section names lie outside the file");
    return std::nullopt;
  }
  const std::string wanted = kPropertyListSection;
  for (uint64_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    if (!section(i, &sh)) {
      Fail(error, "the ELF section table runs past the end of the file");
      return std::nullopt;
    }
    if (sh.sh_name >= names.sh_size) continue;
    const char* name = reinterpret_cast<const char*>(file.data() + names.sh_offset + sh.sh_name);
    const std::size_t room = static_cast<std::size_t>(names.sh_size - sh.sh_name);
    // strnlen stops at the end of the name table, and equal lengths must be proved before memcmp
    // reads that many bytes. It also keeps a longer name with the same beginning from matching.
    if (strnlen(name, room) != wanted.size() || std::memcmp(name, wanted.data(), wanted.size()) != 0) continue;
    // A SHT_NOBITS section takes no room in the file, so its offset leads to no bytes of its own.
    if (sh.sh_type == SHT_NOBITS || sh.sh_offset > file.size() || sh.sh_size > file.size() - sh.sh_offset ||
        sh.sh_size > kMaxPropertyListSize) {
      Fail(error, "the property-list section lies outside the file");
      return std::nullopt;
    }
    return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(sh.sh_offset),
                                file.begin() + static_cast<std::ptrdiff_t>(sh.sh_offset + sh.sh_size));
  }
  Fail(error, std::string("the module has no ") + kPropertyListSection + " section (no plug-in property list)");
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadPropertyListSection(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    Fail(error, "cannot open " + path);
    return std::nullopt;
  }
  // The stream was opened at its end, so this position is the file size; a failed query gives a
  // negative value.
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxModuleSize) {
    Fail(error, "cannot read " + path);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    Fail(error, "cannot read " + path);
    return std::nullopt;
  }
  return FindPropertyListSection(bytes, error);
}

std::optional<LoadedModule> LoadModule(const std::string& path, std::string* error) {
  auto section = ReadPropertyListSection(path, error);
  if (!section) return std::nullopt;
  auto properties = DecodePropertyList(*section, error);
  if (!properties) return std::nullopt;
  const std::string entryName = properties->EntryPoint();
  if (entryName.empty()) {
    Fail(error, "the property list names no entry point under \"8664\"");
    return std::nullopt;
  }
  // RTLD_NOW makes an unresolved symbol fail here and not in a later call into the module.
  // RTLD_LOCAL keeps its symbols from serving modules loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* why = dlerror();
    Fail(error, std::string("cannot load the module: ") + (why ? why : "unknown reason"));
    return std::nullopt;
  }
  void* symbol = dlsym(handle, entryName.c_str());
  if (!symbol) {
    // Nothing of the module has been handed to the host yet, so it may go.
    dlclose(handle);
    Fail(error, "the module has no entry point named " + entryName);
    return std::nullopt;
  }
  LoadedModule module;
  module.path = path;
  module.properties = std::move(*properties);
  // The library stays open from here on, because the entry pointer below leads into its mapping.
  module.handle = handle;
  module.entry = reinterpret_cast<KVGP_PluginEntryFunc>(symbol);
  return module;
}

KVGP_Err CallEntryPoint(const LoadedModule& module, KVGP_PluginID pluginID) {
  Host& host = Host::Get();
  KVGP_GlobalRefcon global = nullptr;
  const KVGP_Err err = module.entry(host.GetBasicSuite(), 1, 0, pluginID, &global);
  // The refcon is stored under the plug-in's ID on success alone; a failed call leaves an earlier
  // entry in place. A module that sets none is stored with null.
  if (err == KVGP_Err_NONE) host.Shell().globals[pluginID] = global;
  return err;
}

}  // namespace kvhost
