/*
 * Runs the search for an application's original icon on the queue the caller gives and answers it
 * as a task. The candidate and the examiner move into a closure that performOnQueue carries over
 * to that queue. Cancellation is tested on both sides of the hop, so a task cancelled during the
 * search reports cancellation even when a file was found.
 */
#include "app/core/customization/application_icon_examiner.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"

namespace zelmar::app {

namespace {

// Made outside the coroutine, so that the search's own copies are no frame state of it.
std::function<Expected<Url, Error>()> iconSearch(SquircleJailbreakCandidate candidate,
                                                 std::shared_ptr<const ApplicationIconExaminer> examiner) {
    return [candidate = std::move(candidate), examiner = std::move(examiner)]() -> Expected<Url, Error> {
        // A null examiner ends as iconNotFound, like an unsuccessful search, so it is never
        // dereferenced.
        if (!examiner) {
            return unexpected(toError(SquircleJailbreakError::iconNotFound));
        }
        return examiner->originalIconFile(candidate);
    };
}

} // namespace

Task<Expected<Url, Error>> originalIconURL(SquircleJailbreakCandidate candidate,
                                           std::shared_ptr<const ApplicationIconExaminer> examiner, Executor* queue) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    Expected<Url, Error> found =
        co_await performOnQueue<Expected<Url, Error>>(queue, iconSearch(std::move(candidate), std::move(examiner)));
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    co_return found;
}

} // namespace zelmar::app
