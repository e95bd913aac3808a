/*
 * Stores each distinct text once in a process-wide pool, so a string object holds just a pointer
 * to the pooled copy. UTF-8 is converted to UTF-16 before pooling, so equal texts from either
 * constructor share one address.
 */
#include "qelcore/ImmutableString.h"

#include <mutex>
#include <unordered_set>

#include "qelcore/utility/TextConversion.h"

namespace qelcore {
namespace {

struct Pool {
  std::mutex mutex;
  std::unordered_set<std::u16string> texts;  // node-based: element addresses are stable
};

Pool& GetPool() {
  static Pool* pool = new Pool;  // lives to the end of the process
  return *pool;
}

const std::u16string* Intern(std::u16string_view text) {
  Pool& pool = GetPool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  // emplace yields the existing element for a duplicate. Nothing erases entries, so the pointer
  // stays valid.
  return &*pool.texts.emplace(text).first;
}

}  // namespace

ImmutableString::ImmutableString() : mText(Intern(u"")) {}
ImmutableString::ImmutableString(std::string_view utf8) : mText(Intern(utility::UTF8ToUTF16(utf8))) {}
ImmutableString::ImmutableString(std::u16string_view text) : mText(Intern(text)) {}
ImmutableString ImmutableString::Static(const char* literal) { return ImmutableString(std::string_view(literal ? literal : "")); }
std::string ImmutableString::ToUTF8() const { return utility::UTF16ToUTF8(*mText); }

}  // namespace qelcore
