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
//
// The fallback shown meanwhile is kept for the size, appearance, rendering and icon revision it was
// made for: a presentation that stays pending (an item whose file is gone) is drawn on every frame.

#include "foundation/async/spawn.h"
#include "foundation/image/image.h"
#include "model/customization/item_customization.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

    struct FallbackKey {
        double renderingSize = 0;
        ItemCustomizationAppearance appearance{};
        bool usesFastRendering = false;
        std::uint64_t iconRevision = 0;
        std::uint64_t cacheGeneration = 0;

        bool operator==(const FallbackKey&) const = default;
    };
    // The fallback for `key`, made by `make` unless the last one was made for it.
    template <typename Make> Image fallback(const FallbackKey& key, Make&& make) {
        if (!fallback_ || !(fallback_->first == key)) {
            fallback_.emplace(key, make());
        }
        return fallback_->second;
    }

private:
    struct Liveness {};
    static Task<void> deadline(std::weak_ptr<IconCacheState> state, std::weak_ptr<Liveness> record,
                               PendingPresentationIcon* pending, std::string description, std::string key);

    // What the deadline task holds weakly: alive exactly as long as this record.
    std::shared_ptr<Liveness> liveness_ = std::make_shared<Liveness>();
    std::optional<std::pair<FallbackKey, Image>> fallback_;
};

} // namespace zelmar
