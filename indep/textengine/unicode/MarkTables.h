#pragma once
// The range tables from which the two mark sets are built.
#include <cstdint>

namespace TextUnicode {

/// An inclusive range of code points.
struct CodePointRange {
  uint32_t first;
  uint32_t last;
};

/// The combining marks (non-spacing, spacing and enclosing), ascending and disjoint.
const CodePointRange* CombiningMarkRanges(int32_t& count) noexcept;
/// The non-spacing and enclosing marks, ascending and disjoint.
const CodePointRange* NonSpacingMarkRanges(int32_t& count) noexcept;

}  // namespace TextUnicode
