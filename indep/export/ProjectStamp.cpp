/*
 * Builds a text stamp from the host version and local time, writes it into the project's property
 * set, then saves the project. The properties must be set before the save, since the saved file is
 * meant to carry them. One stamp, made once per call, serves both the created and the modified
 * key, so a first export gives them equal text.
 */
#include "export/ProjectStamp.h"

#include <sstream>

#include "export/PropertyWrites.h"
#include "host/Constants.h"
#include "kvinternal/TNQ_Version.h"
#include "qelcore/utility/TextConversion.h"
#include "VRT/Locale.h"

namespace Tandrel {

std::u16string FormatTimeStamp(std::time_t t, const std::locale& locale) {
  std::tm local{};
  // A time that cannot be converted gives empty text, so the version stamp then ends after " - ".
  if (!localtime_r(&t, &local)) return std::u16string();
  std::wostringstream out;
  out.imbue(locale);
  const wchar_t pattern[] = L"%c";
  std::use_facet<std::time_put<wchar_t>>(locale).put(std::ostreambuf_iterator<wchar_t>(out), out, L' ', &local,
                                                     pattern, pattern + 2);
  const std::wstring wide = out.str();
  std::u16string text;
  text.reserve(wide.size());
  for (wchar_t c : wide) {
    const auto cp = static_cast<uint32_t>(c);
    // wchar_t may hold a whole code point, while UTF-16 needs a pair above 0xFFFF: 0x1F600 less
    // 0x10000 is 0xF600, giving 0xD83D and 0xDE00. Lone surrogates and values past 0x10FFFF become
    // U+FFFD.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else if (cp < 0x10000 && (cp < 0xD800 || cp > 0xDFFF)) {
      text.push_back(static_cast<char16_t>(cp));
    } else {
      text.push_back(u'\uFFFD');
    }
  }
  return text;
}

std::u16string BuildVersionStamp(std::time_t now) {
  const char* version = TNQ::GetExactApplicationVersion();
  return u"KV" + std::u16string(u" ") + qelcore::utility::UTF8ToUTF16(version ? version : "") + u" - " +
         FormatTimeStamp(now, VRT::Locale::Native());
}

void StampAndSaveProject(const BE::IProjectRef& project, const std::u16string& path, std::time_t now) {
  const std::u16string stamp = BuildVersionStamp(now);
  const BE::IPropertySetRef properties = RequirePropertySet(project);
  std::string created;
  if (const auto value = properties->GetValue(Constants::kKey_BuildVersionCreated)) value->Get(created);
  // An existing creation stamp is kept, so exporting again changes just the modified one.
  if (created.empty()) SetPropertyValueOrWarn(properties, Constants::kKey_BuildVersionCreated, stamp, true);
  SetPropertyValueOrWarn(properties, Constants::kKey_BuildVersionModified, stamp, true);
  SetPropertyValueOrWarn(properties, Constants::kKey_ProjectApplicationID, Constants::kApplicationID, true);

  VRT::InterfaceRef<VRT::IUnknown> out;
  const BE::Result result = project->SaveToPath(path, 0, &out, true, BE::SaveCompletion());
  out.Reset();
  if (result != BE::kSuccess) throw ProjectSaveError(result);
}

}  // namespace Tandrel
