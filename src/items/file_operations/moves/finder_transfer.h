#pragma once

// The Finder side of folder transfers: `makeFinderTransfer` builds the facade's
// `transferItemsInFinder`.
//
// - A move is 'core'/'move' to "com.apple.finder" with the sources as the direct parameter and the
//   folder under 'insh', sent through the shared FinderMoveRequest with a queued reply (options 2)
//   and awaited until the Finder's answer, its time-out, its quitting or cancellation. Its failures
//   are FinderMoveFailure values (or the cancellation error).
// - A copy is 'core'/'clon', sent without a reply; its failure is the sending error.
// With no items nothing is sent and the transfer succeeds. An item that cannot be named in an event
// fails the request before anything is sent.

#include "foundation/async/task.h"
#include "foundation/url.h"
#include "items/file_operations/file_operations.h"
#include "items/file_operations/moves/finder_move_request.h"
#include "platform/system/apple_events.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

std::function<Task<Expected<void, FinderTransferFailure>>(std::vector<Url>, Url, ItemDropOperation)>
makeFinderTransfer(std::shared_ptr<FinderMoveRequest> request, std::shared_ptr<platform::AppleEvents> appleEvents);

} // namespace zelmar
