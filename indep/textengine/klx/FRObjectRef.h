#pragma once
// A counted reference to a font-engine object, counted through the engine's
// "FRBaseInterface": a copy takes a count and is null when the object is no
// longer alive; destruction releases the count.
namespace KLX {

class FRObjectRef {
public:
  FRObjectRef() noexcept = default;
  /// Holds an object with the count that came with it.
  static FRObjectRef Adopt(void* object) noexcept;
  /// Takes a count of an object; null when "AddRef" answers 0.
  static FRObjectRef Share(void* object);
  FRObjectRef(const FRObjectRef& other) : FRObjectRef(Share(other.object_)) {}
  FRObjectRef(FRObjectRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  FRObjectRef& operator=(FRObjectRef other) noexcept {
    void* held = object_;
    object_ = other.object_;
    other.object_ = held;
    return *this;
  }
  ~FRObjectRef();

  void* Get() const noexcept { return object_; }
  template <class T>
  T As() const noexcept {
    return reinterpret_cast<T>(object_);
  }
  explicit operator bool() const noexcept { return object_ != nullptr; }

private:
  void* object_ = nullptr;
};

}  // namespace KLX
