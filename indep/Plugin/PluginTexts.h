#pragma once
// The texts the plug-in shell shows or hands to the host: the import
// command's label, its undo group, its open dialog and file type, the usage
// events, the messages of the command hooks and the error reporter, the
// paste's undo groups and exchange handle, and the decorated name of the
// dialog message class.
namespace Tandrel::PluginTexts {

inline constexpr const char* kImportCommand = "$$$/KV/TandrelImport/ImportProject=Nuvlar Tandrel Project...";
inline constexpr const char* kImportUndoName = "$$$/KV/TandrelImport/ImportProjectUndo=Import Tandrel Project";
inline constexpr const char* kProjectFileType = "$$$/KV/TandrelImport/TndlProjectType=Nuvlar Tandrel Project";
inline constexpr const char* kImportDialogTitle =
    "$$$/KV/TandrelImport/ImportProjectTitle=Import Nuvlar Tandrel Project";
inline constexpr const char* kUsageAction = "Menu Command";
inline constexpr const char* kUsageKindExporters = "Exporters";
inline constexpr const char* kUsageKindImporters = "Importers";
inline constexpr const char16_t* kUsageFormat = u"Nuvlar Tandrel";
inline constexpr const char* kUnsupportedVersion =
    "$$$/KV/TandrelImporter/Err/UnsupportedProjectVersion=Can#{rsquo}t load Tandrel project, this version is not "
    "supported";
inline constexpr const char* kExportSaveFailed =
    "$$$/KV/TandrelImport/Err/ExportSaveFailed=Can#{rsquo}t save the Nuvlar Tandrel project to the chosen file.";
inline constexpr const char* kExportRefused =
    "$$$/KV/TandrelImport/Err/ExportRefused=Can#{rsquo}t export the project as a Nuvlar Tandrel project: ";
inline constexpr const char* kPasteLayersUndoName = "$$$/KV/TandrelImport/PasteTandrelLayers=Paste Tandrel Layers";
inline constexpr const char* kPasteItemsUndoName = "$$$/KV/TandrelImport/PasterTandrelItems=Paste Tandrel Items";
/// The name of the memory handle that carries exchange XML.
inline constexpr const char* kExchangeHandleName = "Tandrel XML";
/// The decorated name of the message class, which senders hash the same way.
inline constexpr const char* kCreateNamedDialogTypeName = ".?AVSDKCreateNamedDialog@ML@@";

}  // namespace Tandrel::PluginTexts
