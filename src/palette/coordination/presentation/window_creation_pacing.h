#pragma once

// WindowCreationPacing: the palette windows a layout refresh finds ready to be made, made a few at
// a time, one share per turn of the main thread, so that a start with a thousand palettes shows
// its first windows at once and answers input while the others come.
//
// - A refresh offers every window it would make; an instance offered again keeps its place in the
//   queue and takes the newer placement. `keepOnly` drops the instances a refresh no longer lays
//   out.
// - `makeDue` makes windows in the order they were offered: at most `kWindowsPerTurn`, and no more
//   once the turn's share of the main executor is spent (TurnShare; at least one). Its caller makes
//   the next share in a later turn while `hasQueued` holds. One a turn: what a window costs comes
//   mostly after it is made, in the turn that shows it (its first frame, and the X server's answers
//   to what Qt asks of a window it maps, a dozen round trips that take a millisecond each while a
//   compositing manager keeps the server busy), beyond what the share can see.
// Pure bookkeeping: the owner makes each window and decides when the next share runs. Main thread
// only.

#include "palette/coordination/layout/display_layout_pass.h"

#include "display/display_identity.h"

#include "foundation/async/executors/turn_share.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace zelmar {

class WindowCreationPacing {
public:
    static constexpr std::size_t kWindowsPerTurn = 1;

    struct Pending {
        PaletteWindowPlacement placement;
        DisplaySnapshot screen;
    };

    void offer(const PaletteWindowPlacement& placement, const DisplaySnapshot& screen);
    void keepOnly(const std::set<PaletteInstanceID>& active);
    void clear();
    // Makes the due windows with `make`; `share` bounds them in time (none: by count alone).
    // Answers how many it made.
    std::size_t makeDue(TurnShare* share, const std::function<void(const Pending&)>& make);

    bool hasQueued() const { return !queue_.empty(); }
    bool isQueued(const PaletteInstanceID& instance) const { return places_.contains(instance); }
    std::size_t queuedCount() const { return queue_.size(); }

private:
    // By the order of their first offer.
    std::map<std::uint64_t, Pending> queue_;
    std::unordered_map<PaletteInstanceID, std::uint64_t> places_;
    std::uint64_t nextPlace_ = 0;
};

} // namespace zelmar
