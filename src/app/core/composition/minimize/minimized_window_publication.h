#pragma once

// MinimizedWindowPublication: writes the engine's minimized windows into the palette models. Each
// window is a cell of every palette that lists its display's minimized windows, in the engine's
// order, in the palette's minimized-window section; its artwork is hidden while the window is not
// minimized or an animation proxy covers it. The engine then hears which windows palettes show, and
// that automatic thumbnail refreshes pause while a display shows full-screen content.
// Keeps, per palette, the artwork proxies cover. Main thread only; the referenced collaborators
// outlive it.

#include "app/core/composition/minimize/minimized_window_destinations.h"

#include "store/zelmar_store.h"

#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zelmar::app {

class MinimizedWindowPublication {
public:
    MinimizedWindowPublication(const MinimizedWindowDestinations& destinations, ZelmarVekMinimizedWindows& service,
                               ZelmarStore& store)
        : destinations_(destinations), service_(service), store_(store) {}

    // The engine's windows, or `descriptors` when given.
    void publish(std::optional<std::vector<ZelmarVekMinimizedWindowDescriptor>> descriptors = {});
    // An animation proxy covers (or no longer covers) the window's artwork in the palette.
    void setArtworkHidden(const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& instance, bool hidden);
    // Forgets the covered artwork and takes every cell out of the palettes.
    void clear();

private:
    const MinimizedWindowDestinations& destinations_;
    ZelmarVekMinimizedWindows& service_;
    ZelmarStore& store_;
    std::map<PaletteInstanceID, std::unordered_set<ZelmarVekMinimizedWindowID>> proxyHiddenArtwork_;
};

} // namespace zelmar::app
