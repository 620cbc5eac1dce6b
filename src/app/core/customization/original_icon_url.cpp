/*
 * Runs one icon lookup on a queue and checks for cancellation on both sides of it. The candidate
 * and the inspector are moved into the callable handed to the queue, which keeps the inspector
 * alive for as long as the search needs it.
 */
#include "app/core/customization/original_icon_url.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"

namespace zelmar::app {

namespace {

// Made outside the coroutine, so that the search's own copies are no frame state of it.
std::function<Expected<Url, Error>()> iconSearch(SquircleJailbreakCandidate candidate,
                                                 std::shared_ptr<const ApplicationIconInspector> inspector) {
    return [candidate = std::move(candidate), inspector = std::move(inspector)]() -> Expected<Url, Error> {
        if (!inspector) {
            return unexpected(toError(SquircleJailbreakError::iconNotFound));
        }
        return inspector->originalIconFile(candidate);
    };
}

} // namespace

Task<Expected<Url, Error>> originalIconURL(SquircleJailbreakCandidate candidate,
                                           std::shared_ptr<const ApplicationIconInspector> inspector, Executor* queue) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    Expected<Url, Error> found =
        co_await performOnQueue<Expected<Url, Error>>(queue, iconSearch(std::move(candidate), std::move(inspector)));
    // A search under way is not interrupted from here. If the task was cancelled meanwhile, the
    // answer, found or failed, gives way to the cancellation error.
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    co_return found;
}

} // namespace zelmar::app
