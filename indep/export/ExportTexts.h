#pragma once
// The texts the exporter shows or writes: the save dialog's title, the
// project files' extension, and the path that marks a solid's media.
namespace Tandrel::ExportTexts {

inline constexpr const char* kExportDialogTitle =
    "$$$/KV/KVGP/TandrelImport/ExportSaveAsDialog/ExportProjectAs=Export As Nuvlar Tandrel Project";
inline constexpr const char16_t* kProjectExtension = u"tdproj";
/// The decimal text of 0x434F4C52.
inline constexpr const char16_t* kSolidPath = u"1129270354";

}  // namespace Tandrel::ExportTexts
