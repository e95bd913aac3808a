// StyleSheet::FromJSONObject on arbitrary JSON, then its runs and range
// operations: the runs agree with StyleAt, and feeding them back gives the same runs.
#include <cstdlib>
#include <stdexcept>

#include "FuzzInput.h"
#include "graphics/StyleSheet.h"
#include "qelcore/serialization/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto root = qelcore::serialization::JSONParse(fuzz::TextOf(data, size));
  if (!root || root->empty()) return 0;
  StyleSheet sheet;
  std::vector<TextRun> runs;
  try {
    sheet = StyleSheet::FromJSONObject(*root);
    runs = sheet.GetTextRuns();
  } catch (const boost::bad_any_cast&) {
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
  for (std::size_t i = 0; i < runs.size() && i < 64; ++i)
    if (runs[i].mStyle != sheet.StyleAt(static_cast<std::int32_t>(i))) std::abort();
  StyleSheet copy = sheet;
  copy.ResetToFirstRun();
  copy.GetFontSize({-5, 70});
  KLX::Color color;
  copy.GetStrokeColor({0, 3}, color);
  StyleSheet rebuilt;
  rebuilt.SetTextRuns(runs);
  if (rebuilt.GetText() != sheet.GetText()) std::abort();
  rebuilt.SetDefaults();
  return 0;
}
