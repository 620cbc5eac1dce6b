#pragma once

// SerialQueue: a background queue that runs one job at a time, in post order, on a thread of its
// own (started with the first job). For work that must stay off the main thread and in sequence.
// Stopping and dropping follow PooledExecutor.

#include "foundation/async/executors/pooled_executor.h"

#include <string>

namespace zelmar {

class SerialQueue final : public detail::PooledExecutor {
public:
    explicit SerialQueue(std::string name, QualityOfService qos = QualityOfService::standard,
                         DueTimerJobs dueTimerJobs = DueTimerJobs::posted)
        : PooledExecutor(std::move(name), 1, qos, dueTimerJobs) {}
};

} // namespace zelmar
