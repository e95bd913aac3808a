#pragma once
// The host's internal text calls that plug-ins import directly. Narrow texts
// are UTF-8 on this platform; a bad sequence becomes U+FFFD, never an error.
#include <string>

/// The localised narrow text of a "$$$/key=default" text (its default part,
/// with "#{rsquo}" as a right single quotation mark); other texts unchanged.
std::string U_ZStringToMBString(const char* zstring);
/// The same, as UTF-16.
std::u16string U_ZStringToUTF16String(const char* zstring);
/// A narrow text widened to UTF-16 (a null text gives an empty one).
std::u16string U_MBToUTF16String(const char* text);
/// A UTF-16 text narrowed (a null text gives an empty one).
std::string U_UTF16ToMBString(const char16_t* text);
