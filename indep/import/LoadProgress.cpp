#include "import/LoadProgress.h"

#include <cmath>
#include <string>

#include "host/SuiteRegistry.h"
#include "import/ImportTexts.h"
#include "import/InfoPanel.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {

BE::IProgressRef LoadProgress::Create(const SuiteRegistry* registry) {
  // The count starts at 1: that reference is the one the caller gets.
  return BE::IProgressRef::Attach(new LoadProgress(registry));
}

uint32_t LoadProgress::AddRef() { return mCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t LoadProgress::Release() {
  const uint32_t left = mCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

VRT::Result LoadProgress::QueryInterface(const VRT::IID& iid, void** out) {
  if (!out) return VRT::kErrorInterfaceNotOffered;
  if (iid == BE::IProgress::GetIID() || iid == VRT::IUnknown::GetIID()) {
    // A reference is added, so that every holder can release what it got.
    *out = static_cast<BE::IProgress*>(this);
    AddRef();
    return VRT::kSuccess;
  }
  *out = nullptr;
  return VRT::kErrorInterfaceNotOffered;
}

void LoadProgress::BeginSubTask(uint64_t parentUnits, uint64_t total) {
  Range range;
  range.total = total;
  if (!mRanges.empty()) {
    Range& parent = mRanges.back();
    const float parentTotal = static_cast<float>(parent.total);
    range.base = static_cast<float>(parent.done) / parentTotal * parent.scale + parent.base;
    range.scale = static_cast<float>(parentUnits) / parentTotal * parent.scale;
    // A parent of no units gives no share: its sub-tasks cannot move the fraction.
    if (!std::isfinite(range.base)) range.base = parent.base;
    if (!std::isfinite(range.scale)) range.scale = 0.0f;
    parent.done += parentUnits;
    if (parent.done > parent.total) parent.done = parent.total;
  }
  mRanges.push_back(range);
}

void LoadProgress::Advance(uint64_t units) {
  if (mRanges.empty()) return;
  Range& top = mRanges.back();
  top.done = (units > top.total - top.done) ? top.total : top.done + units;
  const double share = static_cast<double>(static_cast<float>(top.done) / static_cast<float>(top.total));
  float fraction = static_cast<float>(share * static_cast<double>(top.scale) + static_cast<double>(top.base));
  // A range of no units gives no fraction; nothing shows more than the whole.
  if (!std::isfinite(fraction)) return;
  if (fraction > 1.0f) fraction = 1.0f;
  if (fraction < 0.0f) fraction = 0.0f;
  const bool grew = static_cast<double>(fraction) - static_cast<double>(mLastFraction) > 0.001;
  const bool reachedEnd = fraction == 1.0f && mLastFraction != 1.0f;
  if (grew || reachedEnd) Show(fraction);
}

void LoadProgress::EndSubTask() {
  if (!mRanges.empty()) mRanges.pop_back();
}

void LoadProgress::Show(float fraction) {
  mLastFraction = fraction;
  if (!mRegistry) return;
  const int percent = static_cast<int>(fraction * 100.0f);
  try {
    ShowInfoText(*mRegistry, std::to_string(percent) + U_ZStringToMBString(ImportTexts::kLoadingProgress));
  } catch (...) {
    // The sink is called from inside the project library: a refused progress
    // line must not end the load there.
  }
}

}  // namespace Tandrel
