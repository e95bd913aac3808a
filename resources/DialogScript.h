#pragma once
// The layout script of the sequence dialog (resource type "txt", name
// "TNDL_DIALOG_SCRIPT"), in the layout engine's language.
namespace TandrelResources {

// Filled in with the sequence dialog; empty until then.
inline constexpr char kDialogScript[] = "";

}  // namespace TandrelResources
