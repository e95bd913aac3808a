#pragma once
// The nodes of a dialog's view tree: containers, popups, checkboxes, buttons
// and the dialog itself. Nothing is drawn: a modal run hands the dialog to
// the installed modal driver (qelui/ModalDriver.h), which plays the user.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelui {

/// The text of the toolkit's conversion error.
inline constexpr const char* kInvalidTypeConversionText =
    "$$$/qelcore/utility/Error/InvalidTypeConversion=Invalid type conversion.";

/// Raised when a node is asked for as a type it is not.
class InvalidTypeConversion : public std::runtime_error {
public:
  InvalidTypeConversion() : std::runtime_error(kInvalidTypeConversionText) {}
};

/// What a node is.
enum class NodeKind { Container, Dialog, Popup, Checkbox, Button, Text };

class UI_Node : public std::enable_shared_from_this<UI_Node> {
public:
  UI_Node(NodeKind kind, std::string identifier) : mKind(kind), mIdentifier(std::move(identifier)) {}
  virtual ~UI_Node() = default;
  UI_Node(const UI_Node&) = delete;
  UI_Node& operator=(const UI_Node&) = delete;

  NodeKind GetKind() const { return mKind; }
  const std::string& GetIdentifier() const { return mIdentifier; }
  /// The view's name or label (localised UTF-16).
  const std::u16string& GetName() const { return mName; }
  void SetName(std::u16string name) { mName = std::move(name); }

  /// Appends a child (the node owns it).
  void AddChild(std::shared_ptr<UI_Node> child);
  const std::vector<std::shared_ptr<UI_Node>>& GetChildren() const { return mChildren; }
  /// The first node in this subtree (depth first, this node included) with the identifier; null when none.
  std::shared_ptr<UI_Node> FindNode(const std::string& identifier);

private:
  NodeKind mKind;
  std::string mIdentifier;
  std::u16string mName;
  std::vector<std::shared_ptr<UI_Node>> mChildren;
};

/// A popup menu. Its value is the position of the selected item from 0, -1 when none is selected.
class UI_Popup : public UI_Node {
public:
  static constexpr NodeKind kKind = NodeKind::Popup;
  explicit UI_Popup(std::string identifier) : UI_Node(kKind, std::move(identifier)) {}
  void AddItem(std::u16string text) { mItems.push_back(std::move(text)); }
  const std::vector<std::u16string>& GetItems() const { return mItems; }
  /// Selects the first item with the text; false (selection unchanged) when there is none.
  bool SelectItemByText(const std::u16string& text);
  int32_t GetValue() const { return mValue; }
  /// Sets the value; a value outside -1..count-1 is refused (false).
  bool SetValue(int32_t value);

private:
  std::vector<std::u16string> mItems;
  int32_t mValue = -1;
};

/// A checkbox. Its value is 1 when checked, 0 when not.
class UI_Checkbox : public UI_Node {
public:
  static constexpr NodeKind kKind = NodeKind::Checkbox;
  explicit UI_Checkbox(std::string identifier) : UI_Node(kKind, std::move(identifier)) {}
  int32_t GetValue() const { return mValue; }
  void SetValue(int32_t value) { mValue = value ? 1 : 0; }

private:
  int32_t mValue = 0;
};

/// A push button.
class UI_Button : public UI_Node {
public:
  static constexpr NodeKind kKind = NodeKind::Button;
  explicit UI_Button(std::string identifier) : UI_Node(kKind, std::move(identifier)) {}
};

/// A modal dialog: the root of a view tree, with its OK and Cancel buttons and its result code.
class UI_Dialog : public UI_Node {
public:
  static constexpr NodeKind kKind = NodeKind::Dialog;
  /// The result code of a dialog closed with its OK button.
  static constexpr int32_t kResultOK = 1;
  /// The result code of a dialog cancelled or closed otherwise.
  static constexpr int32_t kResultCancel = 2;

  explicit UI_Dialog(std::string identifier) : UI_Node(kKind, std::move(identifier)) {}
  /// Makes the buttons the dialog's OK and Cancel buttons (either may be null).
  void SetButtons(std::shared_ptr<UI_Button> ok, std::shared_ptr<UI_Button> cancel);
  const std::shared_ptr<UI_Button>& GetOKButton() const { return mOK; }
  const std::shared_ptr<UI_Button>& GetCancelButton() const { return mCancel; }

  /// The platform parent (an interface node of the host's window; may be null).
  void SetParent(void* parent) { mParent = parent; }
  void* GetParent() const { return mParent; }

  /// Runs the dialog modally through the modal driver and answers its result code.
  int32_t RunModal();
  /// What the last modal run answered (0 before any).
  int32_t GetResultCode() const { return mResult; }
  /// Pressing a button: the OK button closes with kResultOK, any other with kResultCancel.
  void Press(const std::shared_ptr<UI_Button>& button);

private:
  std::shared_ptr<UI_Button> mOK;
  std::shared_ptr<UI_Button> mCancel;
  void* mParent = nullptr;
  int32_t mResult = 0;
  int32_t mPressed = 0;
};

/// The node as type T; null for a null node; InvalidTypeConversion when it is of another type.
template <class T>
std::shared_ptr<T> NodeCast(const std::shared_ptr<UI_Node>& node) {
  if (!node) return nullptr;
  if (node->GetKind() != T::kKind) throw InvalidTypeConversion();
  return std::static_pointer_cast<T>(node);
}

}  // namespace qelui
