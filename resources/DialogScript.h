#pragma once
// The layout script of the sequence dialog (resource type "txt", name
// "TNDL_DIALOG_SCRIPT"), in the layout engine's language: a popup of the
// sequences, the audio checkbox, and the OK and Cancel buttons. Lines end in
// CR LF; the last line has no line end and the text no terminating zero.
namespace TandrelResources {

inline constexpr char kDialogScript[] =
    "layout my_dialog\r\n"
    "{\t\r\n"
    "\tview qel_dialog(name: \"$$$/KV/TandrelImport/ImportDialog=Tandrel Importer\", identifier:'TndlProImport', spacing: 10, child_horizontal: align_right, child_vertical: align_top)\r\n"
    "\t{\r\n"
    "\t\tcolumn(child_horizontal: align_left)\r\n"
    "\t\t{\r\n"
    "\t\t\tqel_popup(label: \"$$$/KV/TandrelImport/SequencePopup=Select Sequence:\", identifier:'sequencePopup', minWidth:180);\r\n"
    "\t\t\tqel_checkbox(name: \"$$$/KV/TandrelImport/AudioCheckbox=Import Audio\", identifier:'audioCheckbox');\r\n"
    "\t\t}\r\n"
    "\t\tqel_ok_cancel_row(minWidth: 80);\r\n"
    "\t}\r\n"
    "} ";

/// The script's length in bytes.
inline constexpr unsigned kDialogScriptSize = sizeof(kDialogScript) - 1;

}  // namespace TandrelResources
