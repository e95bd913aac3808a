/*
 * Carries errors across the border between broker handles and C++ exceptions, in both directions.
 * A handle answered by a broker call goes through ThrowKNBError and becomes std::bad_alloc or a
 * CKNBError; on the way out, CurrentExceptionToKNBError turns the exception being handled back
 * into a counted handle. Copies of a CKNBError share one State, which releases the handle when the
 * last copy goes. Errors made from texts keep those texts, so they stay readable with a null
 * handle, while adopted handles fetch their message on first use.
 */
#include "textengine/knb/CKNBError.h"

#include <cstring>
#include <mutex>
#include <new>

#include "textengine/knb/CoreInterfaces.h"
#include "textengine/knb/KNBClient.h"
#include "textengine/knb/StringAtomRef.h"

namespace KNB_T_MT {

// A State holds a non-null handle, kept texts or both. Only without kept texts is message used,
// and messageOnce guards the single time it is filled.
struct CKNBError::State {
  KNBError handle = nullptr;
  std::string keptMessage;
  std::string keptComponent;
  bool textsKept = false;
  std::once_flag messageOnce;
  std::string message;
  ~State() { ReleaseErrorHandle(handle); }
};

namespace {

// A new error handle through "NewError", or null when the error interface
// is not there. Never recursive: a strict reload of the error table that
// fails while an error is made yields an error that keeps its own texts.
KNBError TryNewErrorHandle(const char* message, const char* component, uint32_t v1, uint32_t v2,
                           uint32_t v3) noexcept {
  // The depth is per thread, so an error being made on one thread does not make another thread's
  // attempt answer null.
  static thread_local int depth = 0;
  if (depth > 0) return nullptr;
  ++depth;
  KNBError handle = nullptr;
  try {
    GlobalInterface& errors = ErrorInterface();
    if (errors.TryLoad())
      if (auto newError = errors.Proc<KNBNewErrorProcType>(kErrorNewError))
        handle = newError(message, component, v1, v2, v3);
  } catch (...) {
  }
  // Reached after a failure too, since the catch above swallows everything. Otherwise the thread
  // could make no more handles.
  --depth;
  return handle;
}

}  // namespace

CKNBError::CKNBError(KNBError adopted) {
  if (!adopted) return;
  try {
    state_ = std::make_shared<State>();
  } catch (...) {
    // The count belongs to this constructor from the start. Without a State there is no destructor
    // to release it, so it is released here.
    ReleaseErrorHandle(adopted);
    throw;
  }
  state_->handle = adopted;
}

CKNBError::CKNBError(const std::exception& caught) : CKNBError(ExceptionToKNBError(caught)) {}

CKNBError::CKNBError(const char* message, const char* component, uint32_t v1, uint32_t v2, uint32_t v3) {
  // A null handle is accepted here: the error then lives on its kept texts alone.
  KNBError handle = TryNewErrorHandle(message, component, v1, v2, v3);
  try {
    // The texts are kept beside the handle, so that they can be read without the broker.
    state_ = std::make_shared<State>();
    state_->keptMessage = message ? message : "";
    state_->keptComponent = component ? component : "";
    state_->textsKept = true;
  } catch (...) {
    ReleaseErrorHandle(handle);
    throw;
  }
  // Stored last, so that a failure above releases the handle once, in the catch, and not again
  // through the State.
  state_->handle = handle;
}

CKNBError CKNBError::Core(uint32_t code) {
  // No texts are kept on this path, so what() asks the broker for the message.
  return CKNBError(CallProc<KNBGetCoreErrorProcType>(ErrorInterface(), kErrorGetCoreError, code));
}

const char* CKNBError::what() const noexcept {
  if (!state_) return kInvalidErrorText;
  if (state_->textsKept) return state_->keptMessage.c_str();
  State& s = *state_;
  try {
    // Copies on several threads may ask at once, but one fetch serves them all. A failed fetch
    // counts as done: the message stays empty and is not tried again. The returned pointer is
    // valid for as long as a copy of the error lives.
    std::call_once(s.messageOnce, [&s] {
      try {
        StringAtomRef message(
            CallProc<KNBErrorGetMessageProcType>(ErrorInterface(), kErrorGetErrorMessage, s.handle), true);
        s.message = message.CString();
      } catch (...) {
        s.message.clear();
      }
    });
  } catch (...) {
    return kInvalidErrorText;
  }
  return s.message.c_str();
}

KNBError CKNBError::Handle() const noexcept { return state_ ? state_->handle : nullptr; }

KNBError CKNBError::CountedHandle() const {
  KNBError handle = Handle();
  if (handle) CallProc<KNBErrorAddRefProcType>(ErrorInterface(), kErrorAddRef, handle);
  return handle;
}

bool CKNBError::HasKeptTexts() const noexcept { return state_ && state_->textsKept; }

const std::string& CKNBError::KeptComponent() const noexcept {
  // The function answers a reference, so an error without a State needs a string that outlives the
  // call.
  static const std::string empty;
  return state_ ? state_->keptComponent : empty;
}

void ThrowKNBError(KNBError handle) {
  // The holder owns the count before anything can throw, so each way out, std::bad_alloc included,
  // releases it.
  CKNBError holder(handle);
  if (!handle) throw holder;
  StringAtomRef component = GetErrorComponent(holder);
  // Both must match: identifier 1 from another component stays a CKNBError.
  if (std::strcmp(component.CString(), "QOR") == 0 &&
      CallProc<KNBErrorGetIDProcType>(ErrorInterface(), kErrorGetID, handle) == 1)
    throw std::bad_alloc();
  holder.what();  // fetches the message now, while the broker is surely there
  throw holder;
}

KNBError ExceptionToKNBError(const std::exception& caught) {
  // This test comes first so that a broker error goes back as the same handle and is not rebuilt
  // from its text.
  if (auto* error = dynamic_cast<const CKNBError*>(&caught)) {
    if (error->Handle()) return error->CountedHandle();
    // An error that the broker could not make when it was raised is made now,
    // so that it does not read as success.
    if (error->IsValid()) return TryNewErrorHandle(error->what(), error->KeptComponent().c_str(), 0, 0, 0);
    // Only an error without a State gets here; CurrentExceptionToKNBError replaces this null with
    // core error 0.
    return nullptr;
  }
  if (dynamic_cast<const std::bad_alloc*>(&caught))
    return CallProc<KNBGetCoreErrorProcType>(ErrorInterface(), kErrorGetCoreError, 1u);
  return CallProc<KNBNewErrorProcType>(ErrorInterface(), kErrorNewError, caught.what(), "QOR", 0u, 0u, 0u);
}

// Call this only from within a catch block: the bare throw ends the program when no exception is
// being handled.
KNBError CurrentExceptionToKNBError() noexcept {
  KNBError handle = nullptr;
  try {
    throw;
  } catch (const std::exception& caught) {
    // The conversion calls the broker and can throw in turn; that counts as no handle and leads to
    // the fallback.
    try {
      handle = ExceptionToKNBError(caught);
    } catch (...) {
      handle = nullptr;
    }
  } catch (...) {
  }
  // Null at this point means an exception of a foreign type, an empty CKNBError or a failed
  // conversion.
  if (handle) return handle;
  try {
    // The cached error keeps its own count, so the caller is given another. The broker is asked
    // directly only when the cache has no handle.
    handle = CachedCoreError(0).CountedHandle();
    if (!handle) handle = CallProc<KNBGetCoreErrorProcType>(ErrorInterface(), kErrorGetCoreError, 0u);
  } catch (...) {
    handle = nullptr;
  }
  return handle;
}

StringAtomRef GetErrorComponent(const CKNBError& error) {
  // Kept texts come first, which spares a broker call for the component even when there is a
  // handle.
  if (error.HasKeptTexts()) return StringAtomRef(error.KeptComponent().c_str());
  if (KNBError handle = error.Handle())
    return StringAtomRef(CallProc<KNBErrorGetComponentProcType>(ErrorInterface(), kErrorGetComponent, handle),
                         true);
  return StringAtomRef(error.KeptComponent().c_str());
}

StringAtomRef GetErrorMessageAtom(const CKNBError& error) {
  if (error.HasKeptTexts()) return StringAtomRef(error.what());
  if (KNBError handle = error.Handle())
    return StringAtomRef(CallProc<KNBErrorGetMessageProcType>(ErrorInterface(), kErrorGetErrorMessage, handle),
                         true);
  return StringAtomRef(error.what());
}

// Usable even when the error interface itself is the missing one, because the constructor then
// keeps the texts and goes without a handle.
void ThrowMissingInterface() { throw CKNBError("Missing Interface", "KNB"); }
void ThrowInvalidContainer() { throw CKNBError("invalid container", ""); }
void ThrowCouldNotGetSignature() { throw CKNBError("couldn't get signature", ""); }
void ThrowCouldNotCreateCacheID() { throw CKNBError("couldn't create cacheID", ""); }
void ThrowCouldNotConstructProgress() { throw CKNBError("couldn't construct CKNBProgress", ""); }
void ThrowBadAlloc() { throw std::bad_alloc(); }
void ThrowNewError(const char* message, const char* component) { throw CKNBError(message, component); }
void ThrowCoreError(uint32_t code) { throw CKNBError::Core(code); }

}  // namespace KNB_T_MT
