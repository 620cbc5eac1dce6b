#pragma once

// ConcurrentQueue: a bounded pool, like an operation queue with a maximum number of concurrent
// operations. Jobs start in post order, at most `maxConcurrent` at a time, each on one of the
// queue's threads (started as work arrives, up to that bound); jobs running at the same time may
// finish in any order. Stopping and dropping follow PooledExecutor.

#include "foundation/async/executors/pooled_executor.h"

#include <cstddef>
#include <string>

namespace zelmar {

class ConcurrentQueue final : public detail::PooledExecutor {
public:
    ConcurrentQueue(std::string name, std::size_t maxConcurrent, QualityOfService qos = QualityOfService::standard)
        : PooledExecutor(std::move(name), maxConcurrent, qos) {}

    std::size_t maxConcurrent() const { return maxThreads(); }
};

} // namespace zelmar
