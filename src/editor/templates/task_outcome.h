#pragma once

// The outcome of a task that answers an Expected, with a thrown cancellation turned into the
// cancellation error, so the views' tasks handle every ending in one place.

#include "foundation/async/cancellation.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"

namespace zelmar::editor {

template <typename T> Task<Expected<T, Error>> outcomeOf(Task<Expected<T, Error>> task) {
    try {
        co_return co_await std::move(task);
    } catch (const CancellationError&) {
        co_return unexpected(Error::cancelled());
    }
}

} // namespace zelmar::editor
