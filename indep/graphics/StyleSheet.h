#pragma once
// A text's styles as one run map per character attribute: the whole text once,
// and for each attribute a step function over character positions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/SerializedProperty.h"
#include "graphics/TextRun.h"

/// A step function over character positions: the entry at key k holds from k up
/// to the next key. The value in effect at p is that of the greatest key <= p,
/// or of the smallest key when every key is greater; an empty map has none.
template <typename T>
using RunMap = std::map<std::int32_t, T>;

/// Positions [start, end).
struct StyleRange {
  std::int32_t start = 0;
  std::int32_t end = 0;
};

class StyleSheet {
public:
  /// Most bytes that the per-character runs of one sheet may take (each run
  /// counts its record and its text and font name code units); a sheet whose
  /// runs would take more is refused by GetTextRuns.
  static constexpr std::size_t kMaxTextRunBytes = std::size_t(256) << 20;

  /// The empty text and 18 empty maps.
  StyleSheet() = default;
  StyleSheet(const StyleSheet&) = default;
  StyleSheet& operator=(const StyleSheet&) = default;
  ~StyleSheet() = default;

  /// Reads a style-sheet object: "mText" and an attribute object
  /// {"mParamValues": [[position, value], ...]} per attribute key; the first
  /// entry of a position stays. Throws boost::bad_any_cast for a value of the
  /// wrong type, an entry that is not an array or has fewer than two elements.
  static StyleSheet FromJSONObject(const KLX::JSONValue& object);

  /// The map's values over the range become `value` (start < end); an empty map
  /// becomes {0: value}. Character positions (0 and up) outside the range keep
  /// their values; an entry below the start is added only when one of them
  /// would change otherwise.
  template <typename T>
  static void AssignRange(RunMap<T>& map, const T& value, const StyleRange& range);
  /// The value in effect at the position; nullptr for an empty map.
  template <typename T>
  static const T* ValueAt(const RunMap<T>& map, std::int32_t position);
  /// The single value in effect over the whole range, else `fallback` (also for an
  /// empty range or map). Equal values of neighbouring entries count as one.
  template <typename T>
  static T UniformValue(const RunMap<T>& map, const StyleRange& range, const T& fallback);

  void SetFontName(const std::u16string& value, const StyleRange& range) { AssignRange(mFontName, value, range); }
  void SetFontSize(float value, const StyleRange& range) { AssignRange(mFontSize, value, range); }
  void SetFillColor(const KLX::Color& value, const StyleRange& range) { AssignRange(mFillColor, value.ToWord(), range); }
  void SetFillVisible(bool value, const StyleRange& range) { AssignRange(mFillVisible, value, range); }
  void SetStrokeColor(const KLX::Color& value, const StyleRange& range) {
    AssignRange(mStrokeColor, value.ToWord(), range);
  }
  void SetStrokeVisible(bool value, const StyleRange& range) { AssignRange(mStrokeVisible, value, range); }
  void SetStrokeWidth(float value, const StyleRange& range) { AssignRange(mStrokeWidth, value, range); }
  void SetShadowVisible(bool value, const StyleRange& range) { AssignRange(mShadowVisible, value, range); }
  void SetShadowColor(const KLX::Color& value, const StyleRange& range) {
    AssignRange(mShadowColor, value.ToWord(), range);
  }
  void SetShadowOpacity(float value, const StyleRange& range) { AssignRange(mShadowOpacity, value, range); }
  void SetShadowAngle(float value, const StyleRange& range) { AssignRange(mShadowAngle, value, range); }
  void SetShadowOffset(float value, const StyleRange& range) { AssignRange(mShadowOffset, value, range); }
  void SetShadowBlur(float value, const StyleRange& range) { AssignRange(mShadowBlur, value, range); }
  void SetKerning(float value, const StyleRange& range) { AssignRange(mKerning, value, range); }
  void SetTracking(float value, const StyleRange& range) { AssignRange(mTracking, value, range); }
  void SetTsumi(float value, const StyleRange& range) { AssignRange(mTsumi, value, range); }
  void SetBaselineShift(float value, const StyleRange& range) { AssignRange(mBaselineShift, value, range); }
  void SetFillOverStroke(bool value, const StyleRange& range) { AssignRange(mFillOverStroke, value, range); }

  /// Uniform values over a range, with each attribute's default when the range
  /// is not uniform; colour getters keep the caller's colour then.
  std::u16string GetFontName(const StyleRange& range) const { return UniformValue(mFontName, range, std::u16string()); }
  float GetFontSize(const StyleRange& range) const { return UniformValue(mFontSize, range, 100.0f); }
  void GetFillColor(const StyleRange& range, KLX::Color& color) const { GetColor(mFillColor, range, color); }
  bool GetFillVisible(const StyleRange& range) const { return UniformValue(mFillVisible, range, true); }
  void GetStrokeColor(const StyleRange& range, KLX::Color& color) const { GetColor(mStrokeColor, range, color); }
  bool GetStrokeVisible(const StyleRange& range) const { return UniformValue(mStrokeVisible, range, false); }
  float GetStrokeWidth(const StyleRange& range) const { return UniformValue(mStrokeWidth, range, 1.0f); }
  bool GetShadowVisible(const StyleRange& range) const { return UniformValue(mShadowVisible, range, false); }
  void GetShadowColor(const StyleRange& range, KLX::Color& color) const { GetColor(mShadowColor, range, color); }
  /// Default 100.0, the shadow opacity of a new text.
  float GetShadowOpacity(const StyleRange& range) const { return UniformValue(mShadowOpacity, range, 100.0f); }
  float GetShadowAngle(const StyleRange& range) const { return UniformValue(mShadowAngle, range, 135.0f); }
  float GetShadowOffset(const StyleRange& range) const { return UniformValue(mShadowOffset, range, 10.0f); }
  float GetShadowBlur(const StyleRange& range) const { return UniformValue(mShadowBlur, range, 0.0f); }
  float GetKerning(const StyleRange& range) const { return UniformValue(mKerning, range, 0.0f); }
  float GetTracking(const StyleRange& range) const { return UniformValue(mTracking, range, 0.0f); }
  float GetTsumi(const StyleRange& range) const { return UniformValue(mTsumi, range, 0.0f); }
  float GetBaselineShift(const StyleRange& range) const { return UniformValue(mBaselineShift, range, 0.0f); }
  bool GetFillOverStroke(const StyleRange& range) const { return UniformValue(mFillOverStroke, range, true); }

  /// The character style in effect at a position. An attribute without entries
  /// gives its uniform-value default (colours 0); both visible flags are true
  /// when their maps are empty.
  StyleRun StyleAt(std::int32_t position) const;
  /// One run per UTF-16 code unit of the text, styled by StyleAt. Throws
  /// std::length_error when the runs would take more than kMaxTextRunBytes.
  std::vector<TextRun> GetTextRuns() const;
  /// Appends each run's text and assigns its style over [i, i + 1), i the run's
  /// index; the shadow maps are not touched.
  void SetTextRuns(std::vector<TextRun> runs);
  /// Maps 1 to 7 and 14 to 18 become one entry at 0 with their value in effect at
  /// 0 (empty maps stay empty); the shadow maps stay.
  void ResetToFirstRun();
  /// Maps 1 to 7 and 14 to 18 become one entry at 0 with the default of a new
  /// text; the shadow maps and the text stay. The font name is the text-engine
  /// client's default font, empty while it keeps no font server.
  void SetDefaults();
  /// How the text-engine client names its default font: the source fills the
  /// name and answers true while a font server is kept. An empty source (the
  /// default) means there is none.
  static void SetDefaultFontNameSource(std::function<bool(std::u16string&)> source);

  const std::u16string& GetText() const { return mText; }
  void SetText(const std::u16string& text) { mText = text; }

  // The maps, in order.
  RunMap<std::u16string> mFontName;
  RunMap<float> mFontSize;
  RunMap<std::uint32_t> mFillColor;  ///< colour words red | green << 8 | blue << 16
  RunMap<bool> mFillVisible;
  RunMap<std::uint32_t> mStrokeColor;
  RunMap<bool> mStrokeVisible;
  RunMap<float> mStrokeWidth;
  RunMap<bool> mShadowVisible;
  RunMap<std::uint32_t> mShadowColor;
  RunMap<float> mShadowOpacity;
  RunMap<float> mShadowAngle;
  RunMap<float> mShadowOffset;
  RunMap<float> mShadowBlur;
  RunMap<float> mKerning;
  RunMap<float> mTracking;
  RunMap<float> mTsumi;
  RunMap<float> mBaselineShift;
  RunMap<bool> mFillOverStroke;

private:
  static void GetColor(const RunMap<std::uint32_t>& map, const StyleRange& range, KLX::Color& color) {
    color = KLX::Color::FromWord(UniformValue(map, range, color.ToWord()));
  }

  std::u16string mText;
};

template <typename T>
const T* StyleSheet::ValueAt(const RunMap<T>& map, std::int32_t position) {
  if (map.empty()) return nullptr;
  auto entry = map.upper_bound(position);
  if (entry != map.begin()) --entry;
  return &entry->second;
}

template <typename T>
void StyleSheet::AssignRange(RunMap<T>& map, const T& value, const StyleRange& range) {
  if (map.empty()) {
    map.emplace(0, value);
    return;
  }
  if (!(range.start < range.end)) return;
  // When no key lies below the start, the first entry also holds the character
  // positions from 0 up to the start, and rewriting or removing it could change
  // them; its value is kept aside, to be pinned just below the start when the
  // steps leave another value in effect there. Positions below 0 are no
  // character positions and are not kept.
  std::optional<T> below;
  if (range.start > 0 && map.begin()->first >= range.start) below = map.begin()->second;
  {
    auto atEnd = map.upper_bound(range.end);
    if (atEnd != map.begin()) --atEnd;
    if (atEnd->first == range.end) {
      if (atEnd->second == value) map.erase(atEnd);
    } else if (!(atEnd->second == value)) {
      map.emplace(range.end, T(atEnd->second));
    }
  }
  {
    auto atStart = map.upper_bound(range.start);
    if (atStart != map.begin()) --atStart;
    if (!(atStart->second == value)) map[range.start] = value;
  }
  map.erase(map.upper_bound(range.start), map.lower_bound(range.end));
  // With no key at or below the start, the value in effect there came from an
  // entry inside the range, which is gone now: the range needs its own entry.
  if (const T* atStart = ValueAt(map, range.start); !atStart || !(*atStart == value)) map[range.start] = value;
  if (below && !(map.begin()->second == *below)) map.emplace(range.start - 1, std::move(*below));
}

template <typename T>
T StyleSheet::UniformValue(const RunMap<T>& map, const StyleRange& range, const T& fallback) {
  if (map.empty() || !(range.start < range.end)) return fallback;
  auto entry = map.upper_bound(range.start);
  if (entry != map.begin()) --entry;
  const T& first = entry->second;
  // Every further entry that starts inside the range must hold the same value.
  for (auto next = map.upper_bound(range.start); next != map.end() && next->first < range.end; ++next)
    if (!(next->second == first)) return fallback;
  return first;
}
