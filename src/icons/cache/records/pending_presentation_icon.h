#pragma once

// PendingPresentationIcon: a presentation whose preferred icon is not ready yet, and its deadline.
// Main thread only.
//
// The deadline task waits the cache's `iconPreparationTimeout` through its sleep operation, then
// allows the fallback: it sets `allowsFallback`, logs "Preferred icon for %{public}s is still
// pending after %{public}s. Allowing the best available fallback while loading continues", bumps
// the revision of every presentation record of its key and the cache's generation. A sleep that
// fails with anything but cancellation logs "Icon preparation deadline failed for %{public}s:
// %{public}s" and allows the fallback at once; a cancellation ends it silently. It holds the cache
// state and the record weakly, so a task that outlives either does nothing. Releasing the record
// cancels a deadline still running.

#include "foundation/async/spawn.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class IconCacheState;

class PendingPresentationIcon {
public:
    // Registers `key` in `state` with a running deadline.
    static PendingPresentationIcon& registerNew(IconCacheState& state, const std::string& key,
                                                std::string itemDescription);
    ~PendingPresentationIcon();

    std::string itemDescription;
    bool allowsFallback = false;
    std::optional<TaskHandle<void>> timeoutTask;

    // Allows the fallback now, ending the deadline without a log line.
    void forceFallback();

private:
    struct Liveness {};
    static Task<void> deadline(std::weak_ptr<IconCacheState> state, std::weak_ptr<Liveness> record,
                               PendingPresentationIcon* pending, std::string description, std::string key);

    // What the deadline task holds weakly: alive exactly as long as this record.
    std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
};

} // namespace zelmar
