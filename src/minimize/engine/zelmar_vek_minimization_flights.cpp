/*
 * Keeps four maps keyed by window: the flight, the cell a minimize heads for, the frame a restore
 * lands on, and the palette whose artwork is hidden. `add` and `hideArtwork` fill them, and `end`
 * clears a window from all four. `followDestinations` compares the stored cells and frames with
 * the present ones, then either updates a flight or ends it. Since `end` erases while others
 * iterate, the loops that call it run over copies.
 */
#include "minimize/engine/zelmar_vek_minimization_flights.h"

#include <cmath>
#include <utility>
#include <vector>

namespace zelmar {

ZelmarVekMinimizationFlights::~ZelmarVekMinimizationFlights() {
    for (auto& [window, flight] : flights_) {
        flight->close();
    }
}

void ZelmarVekMinimizationFlights::add(const ZelmarVekMinimizedWindowID& window, std::shared_ptr<Flight> flight,
                                       std::optional<ZelmarVekMinimizedWindowDestination> inbound,
                                       std::optional<Rect> landing) {
    if (inbound) {
        inbound_[window] = std::move(*inbound);
    }
    if (landing) {
        outbound_[window] = *landing;
    }
    flights_[window] = std::move(flight);
}

std::shared_ptr<ZelmarVekMinimizationFlights::Flight>
ZelmarVekMinimizationFlights::flight(const ZelmarVekMinimizedWindowID& window) const {
    const auto found = flights_.find(window);
    return found == flights_.end() ? nullptr : found->second;
}

void ZelmarVekMinimizationFlights::hideArtwork(const ZelmarVekMinimizedWindowID& window,
                                               const PaletteInstanceID& palette) {
    // The palette is remembered so that `end` shows the artwork in the same palette that hid it,
    // even if the window's cell has since moved to another.
    hiddenArtwork_[window] = palette;
    if (hooks_.setArtworkHidden) {
        hooks_.setArtworkHidden(window, palette, true);
    }
}

void ZelmarVekMinimizationFlights::end(const ZelmarVekMinimizedWindowID& window) {
    inbound_.erase(window);
    outbound_.erase(window);
    if (const auto flight = flights_.find(window); flight != flights_.end()) {
        // The flight is taken out of the map before it is closed, so a nested `end` for the same
        // window finds nothing to close again. The local pointer keeps it alive through `close`.
        const std::shared_ptr<Flight> closing = std::move(flight->second);
        flights_.erase(flight);
        closing->close();
    }
    if (const auto hidden = hiddenArtwork_.find(window); hidden != hiddenArtwork_.end()) {
        const PaletteInstanceID palette = hidden->second;
        hiddenArtwork_.erase(hidden);
        if (hooks_.setArtworkHidden) {
            hooks_.setArtworkHidden(window, palette, false);
        }
    }
}

void ZelmarVekMinimizationFlights::endAll() {
    std::vector<ZelmarVekMinimizedWindowID> flying;
    for (const auto& [window, flight] : flights_) {
        flying.push_back(window);
    }
    for (const ZelmarVekMinimizedWindowID& window : flying) {
        end(window);
    }
}

void ZelmarVekMinimizationFlights::followDestinations(const Surroundings& now) {
    std::vector<ZelmarVekMinimizedWindowID> flying;
    for (const auto& [window, destination] : inbound_) {
        flying.push_back(window);
    }
    for (const ZelmarVekMinimizedWindowID& window : flying) {
        // Ending one flight calls out to the palettes, so a window copied above may have lost its
        // entry by its turn; `followInbound` needs that entry.
        if (inbound_.contains(window)) {
            followInbound(window, now);
        }
    }
    std::vector<std::pair<ZelmarVekMinimizedWindowID, Rect>> restoring(outbound_.begin(), outbound_.end());
    for (const auto& [window, landing] : restoring) {
        // Half a point is rounding; more means the window moved or resized under its image.
        const std::optional<Rect> frame = now.windowFrame ? now.windowFrame(window) : std::nullopt;
        // With a landing at x 100, a window now at 100.5 keeps its flight and one at 100.6 loses
        // it. A window without a frame loses it too.
        const auto moved = [](double a, double b) { return std::abs(a - b) > 0.5; };
        if (!frame || moved(frame->minX(), landing.minX()) || moved(frame->minY(), landing.minY()) ||
            moved(frame->width(), landing.width()) || moved(frame->height(), landing.height())) {
            end(window);
        }
    }
}

Task<void> ZelmarVekMinimizationFlights::fly(std::shared_ptr<Flight> flight, double duration) {
    // The flight is a by-value parameter, so the coroutine owns a share of it and `end` may drop
    // the map's while the animation is suspended.
    co_await flight->animate(duration);
}

void ZelmarVekMinimizationFlights::followInbound(const ZelmarVekMinimizedWindowID& window, const Surroundings& now) {
    const ZelmarVekMinimizedWindowRecord* record = state_.record(window);
    if (!record) {
        end(window);
        return;
    }
    // A copy, because the entry is overwritten or erased below.
    const ZelmarVekMinimizedWindowDestination old = inbound_.at(window);
    const std::uint32_t display = record->descriptor.displayID;
    const std::optional<ZelmarVekMinimizedWindowDestination> updated =
        hooks_.destination ? hooks_.destination(window, display) : std::nullopt;
    // Without an eligibility hook the palette counts as eligible; without a pending hook the cell
    // counts as not pending.
    const bool eligible = !hooks_.destinationIsEligible || hooks_.destinationIsEligible(old.instanceID, display);
    const bool pending = hooks_.destinationIsPending && hooks_.destinationIsPending(window, display);
    const bool sameCell = updated && updated->instanceID == old.instanceID &&
                          updated->displayFrame == old.displayFrame && updated->paletteEdge == old.paletteEdge;
    // A known cell must be the same one, that is, same palette, display frame and edge; only its
    // other values may differ. An unknown cell is tolerated while its layout is pending, and the
    // image then keeps flying to the old place. For example, a cell that moves along its palette
    // is followed, but one that changes edge ends the flight even if a layout is pending.
    if (!ZelmarVekMinimizedWindowGeometry::isAttached(old.displayFrame, now.displays) || !eligible ||
        (updated ? !sameCell : !pending)) {
        end(window);
        return;
    }
    if (updated && *updated != old) {
        inbound_[window] = *updated;
        if (const auto flight = flights_.find(window); flight != flights_.end()) {
            // The display frame is passed only when the destination is hidden.
            flight->second->update(updated->artworkFrame,
                                   updated->isHidden ? std::optional(updated->displayFrame) : std::nullopt);
        }
    }
}

} // namespace zelmar
