#pragma once
// Counted interfaces of the family's framework. Every interface derives from
// IUnknown and names its 16-byte identifier with VRT_INTERFACE_ID; another
// interface of an object is asked for with QueryInterface. InterfaceRef is the
// counted reference that every user holds.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "qelcore/Guid.h"

namespace VRT {

using IID = qelcore::Guid;
using ClassID = qelcore::Guid;
using Result = int32_t;

inline constexpr Result kSuccess = 0;
/// The answer of QueryInterface for an interface that the object does not offer.
inline constexpr Result kErrorInterfaceNotOffered = static_cast<Result>(0xA00A0001u);

/// Declares `static const VRT::IID& GetIID()` inside an interface.
#define VRT_INTERFACE_ID(text)                                          \
  static const ::VRT::IID& GetIID() {                                   \
    static const ::VRT::IID id = ::qelcore::Guid::FromString(text);     \
    return id;                                                          \
  }

struct IUnknown {
  VRT_INTERFACE_ID("00000000-0000-0000-C000-000000000046")
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  /// On success stores an added reference in *out and answers 0; otherwise
  /// stores null and answers kErrorInterfaceNotOffered.
  virtual Result QueryInterface(const IID& iid, void** out) = 0;

protected:
  virtual ~IUnknown() = default;
};

/// Thrown when an empty reference is used.
class NullInterfaceException : public std::runtime_error {
public:
  NullInterfaceException() : std::runtime_error("A NULL interface pointer has been dereferenced.") {}
};

template <class T>
class InterfaceRef {
public:
  InterfaceRef() = default;
  InterfaceRef(std::nullptr_t) {}
  /// Takes an added reference of p.
  explicit InterfaceRef(T* p) : mPtr(p) {
    if (mPtr) mPtr->AddRef();
  }
  InterfaceRef(const InterfaceRef& o) : InterfaceRef(o.mPtr) {}
  InterfaceRef(InterfaceRef&& o) noexcept : mPtr(std::exchange(o.mPtr, nullptr)) {}
  /// A reference to a base interface shares the object without a query.
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  InterfaceRef(const InterfaceRef<U>& o) : InterfaceRef(static_cast<T*>(o.Get())) {}
  /// Asks the object for interface T; empty when it is not offered.
  template <class U, class = std::enable_if_t<!std::is_base_of_v<T, U>>, class = void>
  explicit InterfaceRef(const InterfaceRef<U>& o) {
    if (o.Get()) {
      void* out = nullptr;
      if (o.Get()->QueryInterface(T::GetIID(), &out) == kSuccess) mPtr = static_cast<T*>(out);
    }
  }
  ~InterfaceRef() { Reset(); }

  InterfaceRef& operator=(InterfaceRef o) noexcept {
    std::swap(mPtr, o.mPtr);
    return *this;
  }

  /// Adopts a reference that the caller already added.
  static InterfaceRef Attach(T* p) {
    InterfaceRef r;
    r.mPtr = p;
    return r;
  }
  /// Gives up the reference without releasing it.
  T* Detach() { return std::exchange(mPtr, nullptr); }

  void Reset() {
    if (T* p = std::exchange(mPtr, nullptr)) p->Release();
  }

  T* Get() const { return mPtr; }
  /// Throws NullInterfaceException when empty.
  T* operator->() const {
    if (!mPtr) throw NullInterfaceException();
    return mPtr;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return mPtr != nullptr; }
  bool IsEmpty() const { return mPtr == nullptr; }

  friend bool operator==(const InterfaceRef& a, const InterfaceRef& b) { return a.mPtr == b.mPtr; }
  friend bool operator!=(const InterfaceRef& a, const InterfaceRef& b) { return a.mPtr != b.mPtr; }
  friend bool operator<(const InterfaceRef& a, const InterfaceRef& b) { return a.mPtr < b.mPtr; }

private:
  T* mPtr = nullptr;
};

using VRTUnknown = InterfaceRef<IUnknown>;

/// Identity of an object whatever interface it is reached by: the IUnknown
/// pointer that QueryInterface answers (stable for the object's life).
template <class T>
const void* ObjectIdentity(const InterfaceRef<T>& ref) {
  if (!ref) return nullptr;
  void* out = nullptr;
  if (ref.Get()->QueryInterface(IUnknown::GetIID(), &out) != kSuccess || !out) return ref.Get();
  static_cast<IUnknown*>(out)->Release();
  return out;
}

namespace detail {
template <class First, class... Rest>
struct FirstOf {
  using type = First;
};
}  // namespace detail

/// Implements IUnknown for an object that offers the listed interfaces (and
/// every interface they derive from that is listed too). The count is atomic.
template <class... Interfaces>
class Object : public Interfaces... {
public:
  using PrimaryInterface = typename detail::FirstOf<Interfaces...>::type;

  uint32_t AddRef() override { return mCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    const uint32_t left = mCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  Result QueryInterface(const IID& iid, void** out) override {
    if (!out) return kErrorInterfaceNotOffered;
    *out = nullptr;
    if (iid == IUnknown::GetIID()) {
      *out = static_cast<IUnknown*>(static_cast<PrimaryInterface*>(this));
    } else {
      (void)((iid == Interfaces::GetIID() ? (*out = static_cast<Interfaces*>(this), true) : false) || ...);
      if (!*out) *out = QueryExtraInterface(iid);
    }
    if (!*out) return kErrorInterfaceNotOffered;
    AddRef();
    return kSuccess;
  }

protected:
  Object() = default;
  ~Object() override = default;
  /// Offers further interfaces (base interfaces of the listed ones, say); null when none.
  virtual void* QueryExtraInterface(const IID&) { return nullptr; }

private:
  std::atomic<uint32_t> mCount{0};
};

/// Makes an object and answers its first interface.
template <class Impl, class... Args>
InterfaceRef<typename Impl::PrimaryInterface> MakeObject(Args&&... args) {
  return InterfaceRef<typename Impl::PrimaryInterface>(new Impl(std::forward<Args>(args)...));
}

/// Makes an object and answers the reference to the object itself (for the
/// stand-ins that keep their concrete type).
template <class Impl, class... Args>
InterfaceRef<Impl> MakeObjectRef(Args&&... args) {
  return InterfaceRef<Impl>(new Impl(std::forward<Args>(args)...));
}

}  // namespace VRT
