#pragma once

// PlistReadHelpers: threads that read parts of a large binary property list while the caller
// reads the rest (parallel_parts.h). What is read, and every error, is the same with helpers or
// without. Files smaller than kPlistBytesReadInParts are read by the caller alone.

#include <cstddef>

#include "foundation/async/parallel_parts.h"

namespace zelmar {

using PlistReadHelpers = ParallelHelpers;

inline constexpr std::size_t kPlistBytesReadInParts = 1024 * 1024;

} // namespace zelmar
