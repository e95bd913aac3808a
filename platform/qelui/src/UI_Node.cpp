/*
 * Implements the dialog view tree, the modal run with its process-wide driver, and the loading of
 * module resources. RunModal copies the installed driver, calls it with the dialog and settles its
 * answer against the button that Press recorded. A mutex guards the driver slot, and the run
 * counter is atomic.
 */
#include "qelui/UI_Node.h"

#include <atomic>
#include <mutex>

#include "qelui/ModalDriver.h"
#include "qelui/OS_ResourceManager.h"

namespace qelui {
namespace {

std::mutex& DriverMutex() {
  static std::mutex m;
  return m;
}
ModalDriver& Driver() {
  static ModalDriver driver;
  return driver;
}
std::atomic<uint64_t> gModalRuns{0};

}  // namespace

void UI_Node::AddChild(std::shared_ptr<UI_Node> child) {
  // Null children are dropped here because FindNode dereferences each child without a check.
  if (child) mChildren.push_back(std::move(child));
}

std::shared_ptr<UI_Node> UI_Node::FindNode(const std::string& identifier) {
  // An explicit stack: a deep tree must not exhaust the call stack.
  std::vector<UI_Node*> pending{this};
  while (!pending.empty()) {
    UI_Node* node = pending.back();
    pending.pop_back();
    // shared_from_this needs the node to be owned by a shared_ptr already.
    if (node->mIdentifier == identifier) return node->shared_from_this();
    // Pushed in reverse so that the first child is popped first, which keeps the search depth
    // first in child order.
    for (auto it = node->mChildren.rbegin(); it != node->mChildren.rend(); ++it) pending.push_back(it->get());
  }
  return nullptr;
}

bool UI_Popup::SelectItemByText(const std::u16string& text) {
  for (std::size_t i = 0; i < mItems.size(); ++i) {
    if (mItems[i] == text) {
      mValue = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

bool UI_Popup::SetValue(int32_t value) {
  // -1 passes and clears the selection; the cast is reached only for values from 0 up.
  if (value < -1 || (value >= 0 && static_cast<std::size_t>(value) >= mItems.size())) return false;
  mValue = value;
  return true;
}

void UI_Dialog::SetButtons(std::shared_ptr<UI_Button> ok, std::shared_ptr<UI_Button> cancel) {
  mOK = std::move(ok);
  mCancel = std::move(cancel);
}

void UI_Dialog::Press(const std::shared_ptr<UI_Button>& button) {
  // The null test matters when the dialog has no OK button: null would equal mOK and count as OK.
  mPressed = (button && button == mOK) ? kResultOK : kResultCancel;
}

int32_t UI_Dialog::RunModal() {
  ++gModalRuns;
  // Clears a press left from an earlier run, which could otherwise decide this one.
  mPressed = 0;
  ModalDriver driver;
  {
    // The lock covers the copy only, so the driver may itself install a driver or run another
    // dialog without deadlock.
    std::lock_guard<std::mutex> lock(DriverMutex());
    driver = Driver();
  }
  int32_t result = kResultOK;
  if (driver) result = driver(*this);
  // A driver that pressed a button and answered 0 closed the dialog through that button.
  if (result == 0 && mPressed != 0) result = mPressed;
  // Without an OK button the dialog cannot be confirmed.
  if (result == kResultOK && !mOK) result = kResultCancel;
  mResult = result;
  return mResult;
}

ModalDriver SetModalDriver(ModalDriver driver) {
  std::lock_guard<std::mutex> lock(DriverMutex());
  ModalDriver previous = std::move(Driver());
  Driver() = std::move(driver);
  return previous;
}

uint64_t ModalRunCount() { return gModalRuns.load(); }

namespace utility {

bool OS_ResourceManager::LoadResource(const std::string& type, const std::string& name, std::vector<uint8_t>& out) const {
  out.clear();
  if (!mHandle || !mLookup) return false;
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;
  if (!mLookup(mHandle, type.c_str(), name.c_str(), &bytes, &size)) return false;
  // An empty resource may come with null bytes and still succeeds; a size without bytes fails.
  if (size && !bytes) return false;
  out.assign(bytes, bytes + size);
  return true;
}

}  // namespace utility
}  // namespace qelui
