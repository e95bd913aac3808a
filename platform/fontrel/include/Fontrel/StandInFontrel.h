#pragma once
// The stand-in font engine: an in-memory font set served through the
// stand-in broker, with call counters and fault injection for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace fontrelstandin {

struct FontDesc {
  std::string fontName;        ///< the 8-bit font name
  std::u16string familyName;
  std::u16string styleName;
  bool outlines = true;
};
struct FamilyDesc {
  std::vector<FontDesc> fonts;
};

/// Registers the engine's procedures with the stand-in broker (call after
/// knbstandin::Reset) and makes the given families the system font set.
void Install(std::vector<FamilyDesc> families);
/// Replaces the families (as when fonts are installed); the change stamp moves on.
void ChangeFamilies(std::vector<FamilyDesc> families);
/// "NewProc" answers no font set while set.
void SetNoFontSet(bool none);
/// The change stamp that "Sync" answers.
void SetChangeStamp(uint32_t stamp);
/// The named procedure answers an error of that component and identifier
/// (an empty procedure name clears it).
void FailProc(const std::string& procName, const std::string& component = "FR", uint32_t id = 7);
/// Calls of a procedure so far.
uint64_t CallCount(const std::string& procName);
void ResetCallCounts();
/// From now on "AddRef" of that font answers 0.
void KillFont(int32_t family, int32_t font);
/// Family and style names report this length instead of their own (-1: their own).
void SetReportedNameLength(int32_t length);
/// Counts taken beyond each object's own: 0 when every client released what it took.
int64_t HeldCounts();
/// Font sets and family lists alive.
int32_t LiveTemporaries();

}  // namespace fontrelstandin
