#pragma once
// The walk over a project's bin tree: depth first, items in bin order, a
// sub-bin's items before the items after it. An explicit stack with a bounded
// depth, so a malformed tree cannot run the walk away.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "BE/BE.h"
#include "host/HostErrorCode.h"

namespace Tandrel {

/// The deepest bin nesting the importer walks.
inline constexpr int kMaxBinDepth = 64;

/// Calls visitClip(state, clipItem) for every clip item under binItem, with
/// the state of the bin that holds it. binItem's state is topState; a sub-bin
/// gets enterBin(parentState, subBin) when the walk meets it. Items of other
/// types and null items are passed over. Throws VRT::NullInterfaceException
/// for a bin item that is no bin and kErrorProjectNotLoaded past kMaxBinDepth
/// levels.
template <typename State, typename VisitClip, typename EnterBin>
void WalkBins(const BE::IProjectItemRef& binItem, State topState, VisitClip&& visitClip, EnterBin&& enterBin) {
  struct Level {
    BE::IBinRef bin;
    State state;
    std::size_t next;
  };
  BE::IBinRef top(binItem);
  if (!top) throw VRT::NullInterfaceException();
  std::vector<Level> stack;
  stack.push_back({top, std::move(topState), 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.bin->GetItemCount()) {
      stack.pop_back();
      continue;
    }
    BE::IProjectItemRef item = level.bin->GetItem(level.next++);
    if (!item) continue;
    const int32_t type = item->GetType();
    if (type == BE::kProjectItemType_Clip) {
      visitClip(static_cast<const State&>(level.state), item);
    } else if (type == BE::kProjectItemType_Bin) {
      BE::IBinRef bin(item);
      if (!bin) throw VRT::NullInterfaceException();
      if (stack.size() >= static_cast<std::size_t>(kMaxBinDepth)) throw kErrorProjectNotLoaded;
      // The sub-bin's state is made before the push, which moves the levels.
      State inner = enterBin(static_cast<const State&>(level.state), bin);
      stack.push_back({bin, std::move(inner), 0});
    }
  }
}

/// The same walk for a visit that needs no state per bin.
template <typename VisitClip>
void WalkBins(const BE::IProjectItemRef& binItem, VisitClip&& visitClip) {
  WalkBins(
      binItem, nullptr, [&visitClip](std::nullptr_t, const BE::IProjectItemRef& item) { visitClip(item); },
      [](std::nullptr_t, const BE::IBinRef&) { return nullptr; });
}

}  // namespace Tandrel
