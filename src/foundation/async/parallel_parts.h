#pragma once

// Work split into independent parts, run by the caller and by helper threads at the same time.
//
// ParallelHelpers are `count` jobs posted to `executor`; each helper that starts while parts are
// left takes parts too. The caller takes whatever no helper took, so a busy or stopped executor
// only makes the work slower, never stuck or different. Helpers gain only when the executor runs
// its jobs at the same time (a ConcurrentQueue of `count` threads).

#include <cstddef>
#include <functional>

#include "foundation/async/executors/executor.h"

namespace zelmar {

struct ParallelHelpers {
    Executor* executor = nullptr;
    std::size_t count = 0;

    bool any() const { return executor != nullptr && count > 0; }
};

// Runs parts 0 … `partCount` - 1, each once, on the calling thread and on the helpers. Every thread
// that takes part first makes its own worker with `makeWorker` and hands it part after part; a
// worker answers false to stop all of them (the remaining parts then do not run). Workers must not
// throw. Returns when every worker has stopped; answers whether every part ran and none stopped.
using PartWorker = std::function<bool(std::size_t part)>;
bool runInParts(std::size_t partCount, const ParallelHelpers& helpers, const std::function<PartWorker()>& makeWorker);

} // namespace zelmar
