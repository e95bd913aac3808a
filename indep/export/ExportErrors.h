#pragma once
// An export that cannot go on: the project library refused a change the
// exporter asked for, or the host project holds something a project file
// cannot hold and its reader would refuse. The export ends without a file
// and the hook says why.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Tandrel {

class ExportRefusedError : public std::runtime_error {
public:
  /// reason: what could not be written, as a short English text.
  ExportRefusedError(int32_t code, const std::string& reason) : std::runtime_error(reason), mCode(code) {}
  /// The project library's result, or the module's code for a value the file cannot hold.
  int32_t Code() const { return mCode; }
  /// The same refusal, with where it happened added (": parameter "Opacity"", " (layer "A" in composition "B")").
  ExportRefusedError At(const std::string& place) const { return ExportRefusedError(mCode, std::string(what()) + place); }

private:
  int32_t mCode;
};

/// The code of a host value that a project file cannot hold.
inline constexpr int32_t kErrorValueNotWritable = 3;

}  // namespace Tandrel
