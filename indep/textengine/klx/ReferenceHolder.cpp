/*
 * Owns three untyped slots in which modules leave their shared singletons for one another. The
 * holder is published through an atomically read pointer, and the singleton road fills and reads
 * its slots. The slots themselves have no lock.
 */
#include "textengine/klx/ReferenceHolder.h"

#include <boost/shared_ptr.hpp>

namespace KLX {
namespace {

boost::shared_ptr<ReferenceHolder> g_holder;

void Store(boost::any& slot, const boost::any& value) {
  // Copied before the slot is touched, so a copy that throws leaves the old value in place.
  boost::any copy(value);
  slot.swap(copy);  // the previous value goes with the copy
}

}  // namespace

ReferenceHolder::ReferenceHolder() = default;

ReferenceHolder::~ReferenceHolder() {
  // Emptied in a fixed order, font server first; an object that others still reference survives.
  fontServer_ = boost::any();
  mruTextStyle_ = boost::any();
  mruShapeStyle_ = boost::any();
}

boost::shared_ptr<ReferenceHolder> ReferenceHolder::GetInstance() { return boost::atomic_load(&g_holder); }

bool ReferenceHolder::CreateInstance() {
  if (boost::atomic_load(&g_holder)) return true;
  boost::shared_ptr<ReferenceHolder> holder(new ReferenceHolder());
  boost::atomic_store(&g_holder, holder);
  return true;
}

void ReferenceHolder::DestroyInstance() {
  boost::shared_ptr<ReferenceHolder> none;
  // Callers that still have a reference keep the holder and its slots alive.
  boost::atomic_store(&g_holder, none);
}

boost::any ReferenceHolder::GetFontServer() { return fontServer_; }
boost::any ReferenceHolder::GetMRUTextStyle() { return mruTextStyle_; }
boost::any ReferenceHolder::GetMRUShapeStyle() { return mruShapeStyle_; }
bool ReferenceHolder::HasFontServer() { return !fontServer_.empty(); }
bool ReferenceHolder::HasMRUTextStyle() { return !mruTextStyle_.empty(); }
bool ReferenceHolder::HasMRUShapeStyle() { return !mruShapeStyle_.empty(); }
void ReferenceHolder::SetFontServer(const boost::any& value) { Store(fontServer_, value); }
void ReferenceHolder::SetMRUTextStyle(const boost::any& value) { Store(mruTextStyle_, value); }
void ReferenceHolder::SetMRUShapeStyle(const boost::any& value) { Store(mruShapeStyle_, value); }

}  // namespace KLX
