#pragma once
// What the project suites share: the open project, refusals that the host
// reports, and texts handed out in memory handles.
#include <algorithm>
#include <cstring>
#include <string>

#include "kvhost/Host.h"
#include "kvhost/Memory.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/utility/TextConversion.h"

namespace kvhost::model {

/// A new memory handle with the zero-terminated UTF-16 text.
inline KVGP_MemHandle NewTextHandle(const std::u16string& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return MakeMemHandle("text", bytes);
}

/// Copies a narrow text cut to bufferSize - 1 bytes and terminated.
inline KVGP_Err CopyNarrow(const std::string& text, char* out, int32_t bufferSize) {
  if (!out || bufferSize <= 0) return KVGP_Err_BAD_PARAMETER;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return KVGP_Err_NONE;
}

/// Bounded length of a zero-terminated UTF-16 text from a plug-in.
inline std::u16string ReadUTF16(const KVGP_UTF16Char* text) {
  std::u16string out;
  if (!text) return out;
  for (std::size_t i = 0; text[i] != 0 && i < (std::size_t(1) << 24); ++i) out.push_back(text[i]);
  return out;
}

inline bool Finite(const KVGP_Time& t) { return t.scale != 0; }

}  // namespace kvhost::model

/// Answers err from a suite procedure and shows it as the host's error report.
#define KVHOST_REFUSE(procedure, err) return ::kvhost::model::Refuse(procedure, err)
