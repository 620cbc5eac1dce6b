#pragma once

// performOnQueue: runs one blocking piece of work on a background executor and resumes the caller
// with its value; the awaiting task continues on its own executor.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <functional>

namespace zelmar {

template <typename T> Task<T> performOnQueue(Executor* queue, std::function<T()> work) {
    co_await resumeOn(*queue);
    co_return work();
}

} // namespace zelmar
