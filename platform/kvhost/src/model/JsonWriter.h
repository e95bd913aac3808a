#pragma once
// A JSON writer that emits as it is told, into a buffer flushed to a stream
// every so often: no tree of the document is ever built. Compact (indent 0)
// or indented by `indent` spaces per level, laid out as nlohmann::json's
// dump lays out the same document. Texts that are not UTF-8 have the bytes
// that break it replaced by U+FFFD.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kvhost::model {

class JsonWriter {
public:
  JsonWriter(std::ostream& out, int indent) : mOut(out), mIndent(indent < 0 ? 0 : indent) { mBuffer.reserve(kFlushAt + 4096); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter() { Flush(); }

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  /// The name of the next member of the open object: a plain name that
  /// needs no escape (the writer's own member names).
  JsonWriter& Key(std::string_view key);

  void Null() { Scalar("null"); }
  void Bool(bool b) { Scalar(b ? "true" : "false"); }
  void Double(double d);
  void String(std::string_view s);
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  void Number(T n) {
    if constexpr (std::is_signed_v<T>)
      Integer(static_cast<int64_t>(n), false);
    else
      Integer(static_cast<int64_t>(static_cast<uint64_t>(n)), true);
  }
  void Number(double d) { Double(d); }

  /// Ends the document's line.
  void LineBreak() { mBuffer += '\n'; }

  /// Writes out what is buffered; answers whether the stream took it all.
  bool Flush();

private:
  static constexpr std::size_t kFlushAt = std::size_t(1) << 16;

  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void NewLine();
  void Scalar(std::string_view text);
  void Quoted(std::string_view s);
  void Integer(int64_t n, bool isUnsigned);
  void MaybeFlush() {
    if (mBuffer.size() >= kFlushAt) Flush();
  }

  std::ostream& mOut;
  int mIndent;
  std::string mBuffer;
  std::vector<std::size_t> mCounts;  // values written in each open container
  bool mAfterKey = false;
};

}  // namespace kvhost::model
