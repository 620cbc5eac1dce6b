#pragma once

// Work split into independent parts, run by the caller and by helper threads at the same time.
//
// ParallelHelpers are `count` jobs posted to `executor`; each helper that starts while parts are
// left takes parts too. The caller takes whatever no helper took, so a busy or stopped executor
// only makes the work slower, never stuck or different. Helpers gain only when the executor runs
// its jobs at the same time (a ConcurrentQueue of `count` threads).

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/async/executors/executor.h"
#include "foundation/logging/logger.h"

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

// Fewer parts than this are not worth waking helpers for, where a part is one record's coding.
inline constexpr std::size_t kFewestRecordsWorthHelpers = 32;

// What `make` gives for each part, made on the calling thread and the helpers at the same time,
// with the lines they would log left unwritten. A part that threw or would have logged has no
// value: the caller makes it again, on its own thread and in order, so that its lines come out as
// one thread doing all of it writes them, and its failure is the caller's. `make` must not change
// anything shared.
template <typename T, typename Make>
std::vector<std::optional<T>> quietValuesInParts(std::size_t partCount, const ParallelHelpers& helpers, Make&& make) {
    std::vector<std::optional<T>> values(partCount);
    runInParts(partCount, helpers, [&]() -> PartWorker {
        return [&](std::size_t part) {
            const DivertedLogLines diverted;
            try {
                std::optional<T> value = make(part);
                if (diverted.count() == 0) {
                    values[part] = std::move(value);
                }
            } catch (...) {
                // Made again by the caller, whose failure it then is.
            }
            return true;
        };
    });
    return values;
}

} // namespace zelmar
