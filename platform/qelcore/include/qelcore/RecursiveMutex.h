#pragma once
// The family's recursive mutex and its scope lock.
#include <mutex>

namespace qelcore {

using RecursiveMutex = std::recursive_mutex;
using RecursiveMutexLock = std::lock_guard<std::recursive_mutex>;

}  // namespace qelcore
