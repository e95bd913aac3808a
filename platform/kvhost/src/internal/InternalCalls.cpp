// The host's internal calls that plug-ins import directly.
#include "kvhost/Host.h"
#include "kvhost/Internal.h"
#include "kvinternal/PIN_Usage.h"
#include "kvinternal/TNQ_Build.h"
#include "kvinternal/U_Strings.h"
#include "qelcore/utility/TextConversion.h"

// Null gives an empty string without asking Localize.
std::string U_ZStringToMBString(const char* zstring) {
  return zstring ? kvhost::Host::Localize(zstring) : std::string();
}

std::u16string U_ZStringToUTF16String(const char* zstring) {
  return qelcore::utility::UTF8ToUTF16(zstring ? kvhost::Host::Localize(zstring) : std::string());
}

// Unlike the ZString calls, this converts the text as it stands and does not localize it.
std::u16string U_MBToUTF16String(const char* text) {
  return text ? qelcore::utility::UTF8ToUTF16(text) : std::u16string();
}

std::string U_UTF16ToMBString(const char16_t* text) {
  return text ? qelcore::utility::UTF16ToUTF8(text) : std::string();
}

// Null parts become empty but keep their separators, so an event has the same three places: kind
// "a", no action and format "b" give "a /  / b".
void PIN_LantrelTrackFileFormatUsage(const char* kind, const char* action, const char16_t* format) {
  kvhost::internal::UsageEvents().push_back(std::string(kind ? kind : "") + " / " + (action ? action : "") + " / " +
                                            U_UTF16ToMBString(format));
}

namespace TNQ {
const char* GetApplicationBuild() { return "1.0.0 (build 1)"; }
}  // namespace TNQ

namespace kvhost::internal {
// The list is handed out by mutable reference, so the tracking call above and outside readers
// share one object.
std::vector<std::string>& UsageEvents() {
  static std::vector<std::string> events;
  return events;
}
}  // namespace kvhost::internal
