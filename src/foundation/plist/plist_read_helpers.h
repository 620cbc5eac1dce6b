#pragma once

// PlistReadHelpers: threads that may read parts of a large binary property list while the caller
// reads the rest, as `count` jobs posted to `executor`. The caller reads whatever no helper has
// taken, so a busy or stopped executor only makes the reading slower; what is read, and every
// error, is the same with helpers or without. Helpers gain only when the executor runs its jobs
// at the same time, and only for files of at least kMinimumBytes.

#include <cstddef>

#include "foundation/async/executors/executor.h"

namespace zelmar {

struct PlistReadHelpers {
    static constexpr std::size_t kMinimumBytes = 1024 * 1024;

    Executor* executor = nullptr;
    std::size_t count = 0;
};

} // namespace zelmar
