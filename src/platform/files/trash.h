#pragma once

// Trash: the user's Trash folder and the workspace's move of items into it.
//
// - `trashDirectory` is nothing when the user's home directory is unknown.
// - `recycle` moves what it can and calls its completion exactly once, on whichever thread the
//   system chooses, with each moved item's URL as it was requested mapped to its new URL in the
//   Trash, and an error when any item was left behind. A request the user cancelled fails with an
//   error that `isCancellation` reads as cancellation. Moved items stay moved whatever the error.
// - Emptying the Trash is the Finder's work (an Apple event), not this facility's.

#include "foundation/error.h"
#include "foundation/url.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar::platform {

using TrashRecycleCompletion = std::function<void(std::vector<std::pair<Url, Url>> moved, std::optional<Error> error)>;

class Trash {
public:
    virtual ~Trash() = default;

    virtual std::optional<Url> trashDirectory() const = 0;
    virtual void recycle(std::vector<Url> urls, TrashRecycleCompletion completion) = 0;
};

} // namespace zelmar::platform
