#pragma once

// PaletteItemStripView::TransitionArtworkRequest: what a pending item transition waits for before
// it starts: the arriving cells' icons, ready at the sizes and appearance they will be drawn at.
// Equal field by field (a NaN size never equals anything). Pure.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/customization/item_customization.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

struct TransitionArtworkRequest {
    std::optional<std::uint64_t> generation;
    std::vector<PalettePresentationItem> items;
    double renderingSize = 0;
    double preparationSize = 0;
    ItemCustomizationAppearance appearance = ItemCustomizationAppearance::light;

    bool operator==(const TransitionArtworkRequest&) const = default;
};

// Nothing to wait for (no generation, no items) unless a transition is pending and not started;
// then the displayed cells that arrive, in order.
TransitionArtworkRequest makeTransitionArtworkRequest(const std::optional<ItemTransitionPresentation>& transition,
                                                      const PresentationItemIDs& arrivingItemIDs,
                                                      std::span<const PalettePresentationItem> displayedItems,
                                                      double renderingSize, double preparationSize, bool darkScheme);

} // namespace zelmar
