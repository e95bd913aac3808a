#pragma once
// An intrusive doubly linked list whose head can be a constant-initialised
// static, so that statics of several files may link themselves into it at
// load in any order.
#include <cstdint>

namespace KNB_T_MT {

template <class T>
struct double_linked_list_head {
  T* head = nullptr;
  int64_t count = 0;
};

/// One element: next, previous and the owning list. Parent only tells
/// element families apart.
template <class T, class Parent>
class double_linked_list_element {
public:
  double_linked_list_element() = default;
  double_linked_list_element(const double_linked_list_element&) = delete;
  double_linked_list_element& operator=(const double_linked_list_element&) = delete;

  /// Links the element at the front of a list (unlinking it first from any other).
  void LinkAtFront(double_linked_list_head<T>* list) noexcept {
    Unlink();
    T* self = static_cast<T*>(this);
    owner_ = list;
    previous_ = nullptr;
    next_ = list->head;
    if (next_) next_->previous_ = self;
    list->head = self;
    ++list->count;
  }
  /// Joins the neighbours, moves the head on when this was first and drops the count.
  void Unlink() noexcept {
    if (!owner_) return;
    if (previous_)
      previous_->next_ = next_;
    else
      owner_->head = next_;
    if (next_) next_->previous_ = previous_;
    --owner_->count;
    owner_ = nullptr;
    next_ = previous_ = nullptr;
  }
  T* Next() const noexcept { return next_; }
  bool IsLinked() const noexcept { return owner_ != nullptr; }

protected:
  ~double_linked_list_element() { Unlink(); }

private:
  T* next_ = nullptr;
  T* previous_ = nullptr;
  double_linked_list_head<T>* owner_ = nullptr;
};

}  // namespace KNB_T_MT
