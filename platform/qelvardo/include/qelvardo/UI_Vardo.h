#pragma once
// A dialog laid out by the layout engine from a layout script. A subclass
// fills its controls in OnInit, which runs once the view tree is built and
// before the dialog is shown; ParseVardoScript builds the tree, calls OnInit
// and runs the dialog modally.
//
// The script language: `layout NAME { VIEW }`, where a view is
// `[view] KIND(ARG: VALUE, ...)` followed by `{ VIEW... }` or `;`. Values are
// "texts", 'identifiers', numbers or bare words. Kinds understood:
// qel_dialog (name, identifier), column, row, qel_popup (label, identifier),
// qel_checkbox (name, identifier), qel_button (name, identifier),
// qel_static_text (name, identifier) and qel_ok_cancel_row, which makes the
// buttons 'okButton' and 'cancelButton'. Other kinds become plain containers.
// Texts of the form "$$$/key=default" show their default part.
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>

#include "qelui/UI_Node.h"

namespace qelvardo {

/// Raised for a layout script that cannot be parsed.
class ScriptError : public std::runtime_error {
public:
  explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

/// The localised form of a "$$$/key=default" text (its default part, "#{rsquo}"
/// as a right single quotation mark); other texts unchanged.
std::u16string LocalizeText(const std::string& text);

/// Parses a layout script into its dialog (without running it). ScriptError for a malformed script.
std::shared_ptr<qelui::UI_Dialog> BuildDialogFromScript(std::istream& script);

class UI_Vardo {
public:
  /// name: the dialog's name; drawingSupplier and parentWindow: the host's (either may be null).
  UI_Vardo(std::string name, void* drawingSupplier, void* parentWindow);
  virtual ~UI_Vardo();
  UI_Vardo(const UI_Vardo&) = delete;
  UI_Vardo& operator=(const UI_Vardo&) = delete;

  /// Called once the view tree is built, before the dialog runs.
  virtual void OnInit() {}
  /// Drops the view tree.
  virtual void Destruction();
  /// Prepares what runs after the dialog closed (nothing here).
  virtual void SetupPostCloseCallback() {}
  /// The script the dialog was built from, when kept (null otherwise).
  virtual std::istream* GetLayoutStream() { return mStream; }

  /// Builds the dialog from the script, calls OnInit and runs it modally;
  /// answers the result code (qelui::UI_Dialog::kResultOK for OK).
  /// ScriptError for a malformed script; exceptions of OnInit pass through.
  int32_t ParseVardoScript(std::istream& script);

  /// The dialog's view (null before ParseVardoScript).
  const std::shared_ptr<qelui::UI_Dialog>& GetDialog() const { return mDialog; }
  int32_t GetResultCode() const { return mResult; }
  const std::string& GetName() const { return mName; }
  void* GetDrawingSupplier() const { return mDrawingSupplier; }
  void* GetParentWindow() const { return mParentWindow; }

private:
  std::string mName;
  void* mDrawingSupplier;
  void* mParentWindow;
  std::istream* mStream = nullptr;
  std::shared_ptr<qelui::UI_Dialog> mDialog;
  int32_t mResult = 0;
};

}  // namespace qelvardo
