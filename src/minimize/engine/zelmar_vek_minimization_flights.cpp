#include "minimize/engine/zelmar_vek_minimization_flights.h"

#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include <utility>
#include <vector>

namespace zelmar {

ZelmarVekMinimizationFlights::~ZelmarVekMinimizationFlights() {
    for (auto& [window, flight] : flights_) {
        flight->close();
    }
}

void ZelmarVekMinimizationFlights::add(const ZelmarVekMinimizedWindowID& window, std::shared_ptr<Flight> flight,
                                       std::optional<ZelmarVekMinimizedWindowDestination> inbound) {
    if (inbound) {
        inbound_[window] = std::move(*inbound);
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
    hiddenArtwork_[window] = palette;
    if (engine_.setArtworkHidden) {
        engine_.setArtworkHidden(window, palette, true);
    }
}

void ZelmarVekMinimizationFlights::end(const ZelmarVekMinimizedWindowID& window) {
    inbound_.erase(window);
    if (const auto flight = flights_.find(window); flight != flights_.end()) {
        const std::shared_ptr<Flight> closing = std::move(flight->second);
        flights_.erase(flight);
        closing->close();
    }
    if (const auto hidden = hiddenArtwork_.find(window); hidden != hiddenArtwork_.end()) {
        const PaletteInstanceID palette = hidden->second;
        hiddenArtwork_.erase(hidden);
        if (engine_.setArtworkHidden) {
            engine_.setArtworkHidden(window, palette, false);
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

void ZelmarVekMinimizationFlights::followDestinations() {
    std::vector<ZelmarVekMinimizedWindowID> flying;
    for (const auto& [window, destination] : inbound_) {
        flying.push_back(window);
    }
    for (const ZelmarVekMinimizedWindowID& window : flying) {
        const ZelmarVekMinimizedWindowDestination old = inbound_.at(window);
        const ZelmarVekMinimizedWindowRecord* record = engine_.record(window);
        const std::uint32_t display = record ? record->descriptor.displayID : 0;
        const bool eligible = engine_.destinationIsEligible && engine_.destinationIsEligible(old.instanceID, display);
        const std::optional<ZelmarVekMinimizedWindowDestination> updated =
            engine_.destination ? engine_.destination(window, display) : std::nullopt;
        if (!eligible ||
            (updated && (updated->instanceID != old.instanceID || updated->displayFrame != old.displayFrame ||
                         updated->paletteEdge != old.paletteEdge))) {
            end(window);
            continue;
        }
        if (updated && *updated != old) {
            inbound_[window] = *updated;
            if (const auto flight = flights_.find(window); flight != flights_.end()) {
                flight->second->update(updated->artworkFrame,
                                       updated->isHidden ? std::optional(updated->displayFrame) : std::nullopt);
            }
        }
    }
}

} // namespace zelmar
