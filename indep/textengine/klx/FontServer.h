#pragma once
// The text-engine client's one view of the font engine's system font set:
// caches of family names, font names and name lookups, and the default font
// name that new text starts from. It reaches the engine only through broker
// procedure tables.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "textengine/klx/FRObjectRef.h"

namespace KLX {

class FontServer {
public:
  /// Opens the system font set and builds the caches; an error of the engine is thrown.
  FontServer();
  virtual ~FontServer();

  static bool Init();
  static void Terminate();
  static boost::shared_ptr<FontServer> GetInstance();

  /// The font name of font 0 of family ordinal 0.
  std::u16string GetDefaultFontName();
  /// The font name of a font of a kept family (an ordinal outside the kept
  /// families is taken as an index of the engine's family list); a font index
  /// outside the family gives font 0. The string is left as it was when there
  /// is no such family or it has no fonts.
  void GetFontNameAt(int32_t family, int32_t font, std::u16string& name);
  /// The kept families' names; when there are none, the caches are built first.
  std::vector<std::u16string> GetFamilyNames();
  /// The style names of every font of a family, in font order.
  void GetStyleNames(int32_t family, std::vector<std::u16string>& names);
  /// The position of a font name among the kept families; 0 and 0 when it is not there.
  void GetFontPosition(const std::u16string& name, uint32_t& family, uint32_t& font);
  /// The engine's family-list index of a kept family, or the argument itself.
  uint32_t GetFamilyIndex(int32_t family);
  /// The font of a name with outlines, or a substitute; both remembered.
  void FindFont(FRObjectRef& font, const std::u16string& name);
  /// True when the name has no font of its own.
  bool CheckFontName(const std::u16string& name);
  /// Rebuilds the caches when the set changed; true when it rebuilt.
  bool SyncFontSet();
  FRObjectRef& GetFontSet() { return fontSet_; }
  uint32_t GetChangeStamp() const { return changeStamp_; }

private:
  void BuildCaches();
  void ClearCaches();

  FRObjectRef fontSet_;
  std::map<std::u16string, FRObjectRef> foundNames_;
  std::map<std::u16string, FRObjectRef> substitutedNames_;
  uint32_t changeStamp_ = 0;
  std::vector<std::u16string> familyNames_;
  std::vector<uint32_t> familyOrder_;
  std::map<std::u16string, std::pair<uint32_t, uint32_t>> fontPositions_;
};

}  // namespace KLX
