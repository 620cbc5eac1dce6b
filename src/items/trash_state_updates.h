#pragma once

// TrashStateUpdates: what item actions tell the watcher of the Trash's full or empty state. A drop
// onto the Trash shows it full before the move happens and settles it when the move ends; emptying
// it publishes nothing itself but asks for the real state to be read again, so the icon only turns
// empty once the Trash is seen to be empty. Main thread only.

#include "foundation/error.h"
#include "foundation/uuid.h"

#include <functional>
#include <optional>

namespace zelmar {

struct TrashStateUpdates {
    // Records a drop under way and shows the Trash full; the drop's identifier.
    std::function<Uuid()> beginDrop;
    // Ends a drop: after success the state stays full and is verified, after a failure (`error`)
    // the real state is read again.
    std::function<void(const Uuid& drop, const std::optional<Error>& error)> finishDrop;
    // Reads the Trash's real state again and publishes it.
    std::function<void()> verify;
};

} // namespace zelmar
