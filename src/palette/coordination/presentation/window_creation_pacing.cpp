/*
 * Keeps a queue of windows to make, ordered by a number given out at each instance's first offer,
 * next to a map from instance to that number. Each method changes both maps together, so an
 * instance stands in one exactly when it stands in the other.
 */
#include "palette/coordination/presentation/window_creation_pacing.h"

#include <utility>

namespace zelmar {

void WindowCreationPacing::offer(const PaletteWindowPlacement& placement, const DisplaySnapshot& screen) {
    // Offers of A, B and A again give A number 0 and B number 1; the last one finds 0 and replaces
    // only the contents.
    const auto [place, added] = places_.try_emplace(placement.instance, nextPlace_);
    if (added) {
        ++nextPlace_;
    }
    queue_.insert_or_assign(place->second, Pending{placement, screen});
}

void WindowCreationPacing::keepOnly(const std::set<PaletteInstanceID>& active) {
    for (auto entry = queue_.begin(); entry != queue_.end();) {
        if (active.contains(entry->second.placement.instance)) {
            ++entry;
            continue;
        }
        // Must come before the queue erase, as the key is read from the entry.
        places_.erase(entry->second.placement.instance);
        entry = queue_.erase(entry);
    }
}

void WindowCreationPacing::clear() {
    queue_.clear();
    places_.clear();
}

std::size_t WindowCreationPacing::makeDue(TurnShare* share, const std::function<void(const Pending&)>& make) {
    // Asked first, so the share counts this work from its start.
    if (share) {
        (void)share->isSpent();
    }
    std::size_t made = 0;
    while (!queue_.empty() && made < kWindowsPerTurn && (made == 0 || !share || !share->isSpent())) {
        // Taken out first: making a window may offer or drop others.
        Pending pending = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        places_.erase(pending.placement.instance);
        make(pending);
        ++made;
    }
    return made;
}

} // namespace zelmar
