/*
 * Reads a style sheet from JSON, turns its per-attribute step functions into one styled run per
 * code unit and back, and resets them to one value each. The maps are the only style storage:
 * StyleAt looks up a single position by search, while GetTextRuns walks the whole text with one
 * cursor per attribute and must give the same answers, fallbacks included. Colours live in the
 * maps as packed words and in StyleRun as floats, converted by Channel and PackColor. The default
 * font name comes from a process-wide callback guarded by a mutex.
 */
#include "graphics/StyleSheet.h"

#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

using KLX::JSONArray;
using KLX::JSONObject;
using KLX::JSONValue;

// The value in effect at positions that only grow, in O(1) amortised per step.
template <typename T>
class RunCursor {
public:
  // Only a reference to the map is kept, so the map must outlive the cursor and must not lose
  // entries while it is in use.
  explicit RunCursor(const RunMap<T>& map) : mMap(map), mEntry(map.begin()) {}

  const T* At(std::int32_t position) {
    // True only for an empty map, because the loop below never moves onto the end.
    if (mEntry == mMap.end()) return nullptr;
    // Starting at the first entry and never stepping back gives positions before the first key
    // that entry's value, as ValueAt does. With keys 0 and 5, positions 0 to 4 stay on the first
    // entry and 5 moves to the second; asking for 2 after that would still give the second.
    for (auto next = std::next(mEntry); next != mMap.end() && next->first <= position; next = std::next(mEntry))
      mEntry = next;
    return &mEntry->second;
  }

private:
  const RunMap<T>& mMap;
  typename RunMap<T>::const_iterator mEntry;
};

template <typename T>
T ValueOr(const T* value, const T& fallback) {
  return value ? *value : fallback;
}

// One attribute of a style sheet read from its "mParamValues" entries.
template <typename T, typename Convert>
void ReadAttribute(const JSONObject& sheet, const char* key, RunMap<T>& map, Convert convert) {
  map.clear();
  // A missing attribute or missing "mParamValues" leaves the map empty, which later readers take
  // as their own fallback value.
  const JSONObject* attribute = KLX::GetObjectProperty(sheet, key);
  if (!attribute) return;
  const JSONArray* entries = KLX::GetArrayProperty(*attribute, "mParamValues");
  if (!entries) return;
  for (const KLX::JSONValuePtr& entryValue : *entries) {
    if (!entryValue) throw boost::bad_any_cast();
    const JSONArray& entry = KLX::ArrayFromJSONValue(*entryValue);
    // An entry is [position, value]; further elements are ignored.
    if (entry.size() < 2 || !entry[0] || !entry[1]) throw boost::bad_any_cast();
    const std::int32_t position = KLX::FromJSONValue<std::int32_t>(*entry[0]);
    T value = convert(*entry[1]);
    // emplace does not replace, so [[0, 12], [0, 20]] keeps 12. The conversion has already run by
    // then, so a repeated position with a value of the wrong type still throws.
    map.emplace(position, std::move(value));
  }
}

// Maps a byte of the word to 0 to 1: 0xFF gives 1.0 and 0x33 gives 51 / 255, about 0.2.
float Channel(std::uint32_t word, int shift) { return static_cast<float>((word >> shift) & 0xFF) / 255.0f; }

// truncate(channel x 255) & 0xFF, the product taken in f32; a product outside
// the integers (NaN, infinities, huge values) packs as 0.
std::uint32_t PackChannel(float channel) {
  const float product = channel * 255.0f;
  // Casting a float outside the int32 range is undefined, so the range is tested first. The test
  // is written negated because both comparisons are false for NaN, which then also returns 0.
  if (!(product > -2147483648.0f && product < 2147483648.0f)) return 0;
  // The mask wraps instead of clamping: 0.5 gives 127, but 1.5 gives 382, which becomes 126, and
  // -1.0 gives -255, which becomes 1.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(product)) & 0xFF;
}

// The top byte stays 0. Red 1.0, green 0.5 and blue 0.0 give 0x7FFF.
std::uint32_t PackColor(float red, float green, float blue) {
  return PackChannel(red) | PackChannel(green) << 8 | PackChannel(blue) << 16;
}

}  // namespace

// Fills the text and twelve maps; the six shadow maps are not read and stay empty.
StyleSheet StyleSheet::FromJSONObject(const JSONValue& value) {
  const JSONObject& object = KLX::ObjectFromJSONValue(value);
  StyleSheet sheet;
  KLX::ReadSerializedProperty(object, "mText", sheet.mText);
  const auto asString = [](const JSONValue& v) { return KLX::FromJSONValue<std::u16string>(v); };
  const auto asFloat = [](const JSONValue& v) { return KLX::FromJSONValue<float>(v); };
  const auto asColor = [](const JSONValue& v) { return KLX::FromJSONValue<KLX::Color>(v).ToWord(); };
  const auto asBool = [](const JSONValue& v) { return KLX::FromJSONValue<bool>(v); };
  ReadAttribute(object, "mFontName", sheet.mFontName, asString);
  ReadAttribute(object, "mFontSize", sheet.mFontSize, asFloat);
  ReadAttribute(object, "mFillColor", sheet.mFillColor, asColor);
  ReadAttribute(object, "mFillVisible", sheet.mFillVisible, asBool);
  ReadAttribute(object, "mStrokeColor", sheet.mStrokeColor, asColor);
  ReadAttribute(object, "mStrokeVisible", sheet.mStrokeVisible, asBool);
  ReadAttribute(object, "mStrokeWidth", sheet.mStrokeWidth, asFloat);
  ReadAttribute(object, "mKerning", sheet.mKerning, asFloat);
  ReadAttribute(object, "mTracking", sheet.mTracking, asFloat);
  ReadAttribute(object, "mTsumi", sheet.mTsumi, asFloat);
  ReadAttribute(object, "mBaselineShift", sheet.mBaselineShift, asFloat);
  ReadAttribute(object, "mFillOverStroke", sheet.mFillOverStroke, asBool);
  return sheet;
}

StyleRun StyleSheet::StyleAt(std::int32_t position) const {
  StyleRun style;
  style.mFontName = ValueOr(ValueAt(mFontName, position), std::u16string());
  // The fallbacks here apply only when a map is empty and must match those in GetTextRuns, which
  // repeats them for its cursors.
  style.mFontSize = ValueOr(ValueAt(mFontSize, position), 100.0f);
  const std::uint32_t fill = ValueOr(ValueAt(mFillColor, position), 0u);
  style.mFillRed = Channel(fill, 0);
  style.mFillGreen = Channel(fill, 8);
  style.mFillBlue = Channel(fill, 16);
  style.mFillVisible = ValueOr(ValueAt(mFillVisible, position), true);
  const std::uint32_t stroke = ValueOr(ValueAt(mStrokeColor, position), 0u);
  style.mStrokeRed = Channel(stroke, 0);
  style.mStrokeGreen = Channel(stroke, 8);
  style.mStrokeBlue = Channel(stroke, 16);
  style.mStrokeVisible = ValueOr(ValueAt(mStrokeVisible, position), true);
  style.mStrokeWidth = ValueOr(ValueAt(mStrokeWidth, position), 1.0f);
  style.mKerning = ValueOr(ValueAt(mKerning, position), 0.0f);
  style.mTracking = ValueOr(ValueAt(mTracking, position), 0.0f);
  style.mTsumi = ValueOr(ValueAt(mTsumi, position), 0.0f);
  style.mBaselineShift = ValueOr(ValueAt(mBaselineShift, position), 0.0f);
  style.mFillOverStroke = ValueOr(ValueAt(mFillOverStroke, position), true);
  return style;
}

std::vector<TextRun> StyleSheet::GetTextRuns() const {
  // Positions are i32; a text longer than that has no positions to style.
  if (mText.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("style sheet text too long for per-character runs");
  const std::int32_t count = static_cast<std::int32_t>(mText.size());
  {
    // What the runs will take, counted before anything is built.
    std::size_t bytes = 0;
    const std::size_t limit = kMaxTextRunBytes;
    RunCursor<std::u16string> fontName(mFontName);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::u16string* name = fontName.At(i);
      // Each run costs its record plus its single text unit and its own copy of the font name, so
      // a long name over a long text is what grows fastest. Checking at every step ends the count
      // as soon as the limit is passed.
      bytes += sizeof(TextRun) + sizeof(char16_t) * (1 + (name ? name->size() : 0));
      if (bytes > limit) throw std::length_error("style sheet text too large for per-character runs");
    }
  }
  std::vector<TextRun> runs(static_cast<std::size_t>(count));
  // A second cursor is needed because the one used for counting already stands at the end of the
  // text and cannot go back.
  RunCursor<std::u16string> fontName(mFontName);
  RunCursor<float> fontSize(mFontSize), strokeWidth(mStrokeWidth), kerning(mKerning), tracking(mTracking),
      tsumi(mTsumi), baselineShift(mBaselineShift);
  RunCursor<std::uint32_t> fillColor(mFillColor), strokeColor(mStrokeColor);
  RunCursor<bool> fillVisible(mFillVisible), strokeVisible(mStrokeVisible), fillOverStroke(mFillOverStroke);
  for (std::int32_t i = 0; i < count; ++i) {
    TextRun& run = runs[static_cast<std::size_t>(i)];
    // One code unit per run means that a surrogate pair is split over two neighbouring runs.
    run.mText.assign(1, mText[static_cast<std::size_t>(i)]);
    StyleRun& style = run.mStyle;
    style.mFontName = ValueOr(fontName.At(i), std::u16string());
    style.mFontSize = ValueOr(fontSize.At(i), 100.0f);
    const std::uint32_t fill = ValueOr(fillColor.At(i), 0u);
    style.mFillRed = Channel(fill, 0);
    style.mFillGreen = Channel(fill, 8);
    style.mFillBlue = Channel(fill, 16);
    style.mFillVisible = ValueOr(fillVisible.At(i), true);
    const std::uint32_t stroke = ValueOr(strokeColor.At(i), 0u);
    style.mStrokeRed = Channel(stroke, 0);
    style.mStrokeGreen = Channel(stroke, 8);
    style.mStrokeBlue = Channel(stroke, 16);
    style.mStrokeVisible = ValueOr(strokeVisible.At(i), true);
    style.mStrokeWidth = ValueOr(strokeWidth.At(i), 1.0f);
    style.mKerning = ValueOr(kerning.At(i), 0.0f);
    style.mTracking = ValueOr(tracking.At(i), 0.0f);
    style.mTsumi = ValueOr(tsumi.At(i), 0.0f);
    style.mBaselineShift = ValueOr(baselineShift.At(i), 0.0f);
    style.mFillOverStroke = ValueOr(fillOverStroke.At(i), true);
  }
  return runs;
}

void StyleSheet::SetTextRuns(std::vector<TextRun> runs) {
  // Runs past the int32 maximum are dropped, which also keeps i + 1 below from overflowing.
  const std::size_t count = std::min<std::size_t>(runs.size(), std::numeric_limits<std::int32_t>::max());
  for (std::size_t index = 0; index < count; ++index) {
    const TextRun& run = runs[index];
    const std::int32_t i = static_cast<std::int32_t>(index);
    const StyleRange range{i, i + 1};
    const StyleRun& style = run.mStyle;
    // Text is appended, while the style keys count runs from 0. The two line up when the sheet's
    // text starts empty and each run holds one code unit, as GetTextRuns produces them.
    mText += run.mText;
    // The first run on an empty map gives {0: A}. A second run with B gives {0: A, 1: B, 2: A},
    // since AssignRange keeps the old value from the range's end on; a second run with A changes
    // nothing.
    AssignRange(mFontName, style.mFontName, range);
    AssignRange(mFontSize, style.mFontSize, range);
    AssignRange(mFillColor, PackColor(style.mFillRed, style.mFillGreen, style.mFillBlue), range);
    AssignRange(mFillVisible, style.mFillVisible, range);
    AssignRange(mStrokeColor, PackColor(style.mStrokeRed, style.mStrokeGreen, style.mStrokeBlue), range);
    AssignRange(mStrokeVisible, style.mStrokeVisible, range);
    AssignRange(mStrokeWidth, style.mStrokeWidth, range);
    AssignRange(mKerning, style.mKerning, range);
    AssignRange(mTracking, style.mTracking, range);
    AssignRange(mTsumi, style.mTsumi, range);
    AssignRange(mBaselineShift, style.mBaselineShift, range);
    AssignRange(mFillOverStroke, style.mFillOverStroke, range);
  }
}

namespace {

template <typename T>
void ResetToValueAtZero(RunMap<T>& map) {
  const T* value = StyleSheet::ValueAt(map, 0);
  if (!value) return;
  // The value must be copied out before clear, because the pointer refers to an entry of this map.
  T kept = *value;
  map.clear();
  map.emplace(0, std::move(kept));
}

// T is deduced from both arguments, so callers must pass the map's exact value type, hence the f
// and u suffixes in SetDefaults.
template <typename T>
void ResetTo(RunMap<T>& map, T value) {
  map.clear();
  map.emplace(0, std::move(value));
}

}  // namespace

void StyleSheet::ResetToFirstRun() {
  ResetToValueAtZero(mFontName);
  ResetToValueAtZero(mFontSize);
  ResetToValueAtZero(mFillColor);
  ResetToValueAtZero(mFillVisible);
  ResetToValueAtZero(mStrokeColor);
  ResetToValueAtZero(mStrokeVisible);
  ResetToValueAtZero(mStrokeWidth);
  ResetToValueAtZero(mKerning);
  ResetToValueAtZero(mTracking);
  ResetToValueAtZero(mTsumi);
  ResetToValueAtZero(mBaselineShift);
  ResetToValueAtZero(mFillOverStroke);
}

namespace {

// A function-local static is built on first use, with initialisation that is thread-safe, so the
// order of static initialisation elsewhere does not matter.
std::mutex& FontNameMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<bool(std::u16string&)>& FontNameSource() {
  static std::function<bool(std::u16string&)> source;
  return source;
}

}  // namespace

void StyleSheet::SetDefaultFontNameSource(std::function<bool(std::u16string&)> source) {
  std::lock_guard<std::mutex> lock(FontNameMutex());
  FontNameSource() = std::move(source);
}

void StyleSheet::SetDefaults() {
  std::function<bool(std::u16string&)> source;
  {
    std::lock_guard<std::mutex> lock(FontNameMutex());
    // The source is copied under the lock and called after its release, so it may itself call
    // SetDefaultFontNameSource without a deadlock. A replaced source can therefore still be called
    // by a SetDefaults that copied it earlier, and what it captures must remain valid for that.
    source = FontNameSource();
  }
  std::u16string fontName;
  // Testing for an empty function first avoids std::bad_function_call, and clearing drops whatever
  // a source wrote before answering false.
  if (!source || !source(fontName)) fontName.clear();
  ResetTo(mFontName, std::move(fontName));
  // These are stored entries, not fallbacks: after this call StyleAt gives size 40, whereas an
  // empty map gives 100.
  ResetTo(mFontSize, 40.0f);
  ResetTo(mFillColor, 0xFFFFFFu);
  ResetTo(mFillVisible, true);
  ResetTo(mStrokeColor, 0xFFFFFFu);
  ResetTo(mStrokeVisible, true);
  ResetTo(mStrokeWidth, 0.0f);
  ResetTo(mKerning, 0.0f);
  ResetTo(mTracking, 0.0f);
  ResetTo(mTsumi, 0.0f);
  ResetTo(mBaselineShift, 0.0f);
  ResetTo(mFillOverStroke, true);
}
