#pragma once
// The progress sink of a project load. The project library opens nested
// sub-tasks and advances them; each sub-task covers a share of its parent's
// range, and the fraction of the whole load shows in the host's info panel as
// "NN % done." whenever it grows by more than a thousandth (and once at 100).
#include <atomic>
#include <cstdint>
#include <deque>

#include "BE/Backend.h"

class SuiteRegistry;

namespace Tandrel {

class LoadProgress final : public BE::IProgress {
public:
  /// One open sub-task: it covers [base, base + scale] of the whole load and has
  /// advanced done of total units.
  struct Range {
    uint64_t total = 0;
    uint64_t done = 0;
    float base = 0.0f;
    float scale = 1.0f;
  };

  /// A sink with a count of 1, owned by the reference that Attach takes.
  /// Texts go to the info panel through the registry (none when it is null).
  static BE::IProgressRef Create(const SuiteRegistry* registry);

  uint32_t AddRef() override;
  uint32_t Release() override;
  /// Answers the sink itself for BE::IProgress and IUnknown.
  VRT::Result QueryInterface(const VRT::IID& iid, void** out) override;
  /// The object itself, without a reference.
  VRT::IUnknown* GetUnknown() { return this; }
  /// The object itself with a reference added.
  void GetRef(VRT::InterfaceRef<VRT::IUnknown>& out) { out = VRT::InterfaceRef<VRT::IUnknown>(GetUnknown()); }

  void BeginSubTask(uint64_t parentUnits, uint64_t total) override;
  void Advance(uint64_t units) override;
  void EndSubTask() override;

  /// The open ranges, outermost first.
  const std::deque<Range>& GetRanges() const { return mRanges; }
  /// The fraction last shown (0 before any).
  float GetLastFraction() const { return mLastFraction; }

private:
  explicit LoadProgress(const SuiteRegistry* registry) : mRegistry(registry) {}
  ~LoadProgress() override = default;
  void Show(float fraction);

  std::atomic<uint32_t> mCount{1};
  std::deque<Range> mRanges;
  float mLastFraction = 0.0f;
  const SuiteRegistry* mRegistry;
};

}  // namespace Tandrel
