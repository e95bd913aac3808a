#pragma once
// The road that the client's three singletons share: Init takes the object
// from the reference holder when another module left one there, and
// otherwise makes it and leaves it in the holder for the modules that come
// after; Terminate drops this module's reference alone.
#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "textengine/klx/ReferenceHolder.h"

namespace KLX {

template <class T, boost::any (ReferenceHolder::*Get)(), bool (ReferenceHolder::*Has)(),
          void (ReferenceHolder::*Set)(const boost::any&)>
class SingletonRoad {
public:
  /// True whenever it returns. A slot that holds another type throws
  /// boost::bad_any_cast and changes nothing. Without a holder the object
  /// is made and kept by this module alone.
  static bool Init() {
    if (boost::atomic_load(&instance_)) return true;
    boost::shared_ptr<ReferenceHolder> holder = ReferenceHolder::GetInstance();
    if (holder && ((*holder).*Has)()) {
      boost::shared_ptr<T> shared = boost::any_cast<boost::shared_ptr<T>>(((*holder).*Get)());
      boost::atomic_store(&instance_, shared);
      return true;
    }
    boost::shared_ptr<T> made(new T());
    holder = ReferenceHolder::GetInstance();
    if (holder) ((*holder).*Set)(boost::any(made));
    boost::atomic_store(&instance_, made);
    return true;
  }
  static void Terminate() {
    boost::shared_ptr<T> none;
    boost::atomic_store(&instance_, none);
  }
  static boost::shared_ptr<T> GetInstance() { return boost::atomic_load(&instance_); }

private:
  static inline boost::shared_ptr<T> instance_;
};

}  // namespace KLX
