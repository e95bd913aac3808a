#pragma once
// Character utilities of the text engine's client on UTF-16 units and code
// points. The classes, case maps and block ladder are the engine's own
// tables and differ from today's Unicode on purpose; the mark sets are those
// of Unicode 3.2.
#include <cstdint>

namespace PNU {
template <class T>
class Array;
}

namespace TextUnicode {

using Unit = unsigned short;

bool IsWordChar(Unit c);
/// Compared as a unit; a code point beyond the 16-bit range is no bracket.
bool IsOpenBracket(uint32_t c);
bool IsSpaceChar(Unit c);
bool IsUnicodeSpaceChar(Unit c);
bool IsTab(Unit c);
bool IsControlChar(Unit c);
/// U+000D and U+2029; U+0003 too when the flag is false.
bool IsParagraphBreak(Unit c, bool flag);
bool IsOpenQuote(Unit c);
bool IsCloseQuote(Unit c);
bool IsHyphenOrDash(Unit c);
bool IsSoftHyphen(Unit c);
bool IsPeriod(Unit c);
bool IsInF860Range(Unit c);
bool IsHighSurrogate(Unit c);
bool IsHighPrivateSurrogate(Unit c);
bool IsLowSurrogate(Unit c);
/// A member of the combining-mark set (false for everything until BuildCharSetTables ran).
bool IsCombiningMark(uint32_t c);
/// A member of the non-spacing-mark set (likewise).
bool IsNonSpacingMark(uint32_t c);
/// U+FB00–U+FB06 always; U+00DF unless the mode is 1.
bool NeedsCaseExpansion(Unit c, int32_t mode);

/// Builds the combining-mark set, then the non-spacing-mark set. Run it once
/// before any thread tests the sets; a second run allocates nothing.
void BuildCharSetTables();

/// True when a break may fall between the two characters.
bool IsClusterBoundary(uint32_t first, uint32_t second);
/// The engine's block index of a code point (0 at or above 0x110000).
int32_t GetUnicodeBlockIndex(uint32_t c);

/// Lowers (flag non-zero) or raises a unit with the Turkish i rules for
/// language 26; raising also removes the Greek tonos. True when it changed.
bool ChangeCase(Unit& c, int32_t toLower, uint32_t language);
bool ToLowerChar(Unit& c);
bool ToUpperChar(Unit& c);

/// Empties the array, then appends the letters of a ligature or of U+00DF;
/// true when there are any.
bool ExpandLigature(Unit c, PNU::Array<unsigned short>& out);
bool ExpandLigatureTitle(Unit c, PNU::Array<unsigned short>& out);
bool ExpandLigatureUpper(Unit c, PNU::Array<unsigned short>& out);

/// At or above 0x10000 a surrogate pair; below, high 0 and low the code
/// point. A value beyond U+10FFFF is no code point and gives U+FFFD.
void CodePointToSurrogates(uint32_t c, Unit& high, Unit& low);
/// The code point of a surrogate pair.
uint32_t SurrogatesToCodePoint(Unit high, Unit low);

inline constexpr uint32_t kTurkishLanguage = 26;

}  // namespace TextUnicode
