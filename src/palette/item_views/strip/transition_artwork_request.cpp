/*
 * Builds the value that describes the icons a pending transition needs: the sizes and appearance
 * are filled in either way, the generation and arriving items only while it has not started.
 */
#include "palette/item_views/strip/transition_artwork_request.h"

namespace zelmar {

TransitionArtworkRequest makeTransitionArtworkRequest(const std::optional<ItemTransitionPresentation>& transition,
                                                      const PresentationItemIDs& arrivingItemIDs,
                                                      std::span<const PalettePresentationItem> displayedItems,
                                                      double renderingSize, double preparationSize, bool darkScheme) {
    TransitionArtworkRequest request;
    request.renderingSize = renderingSize;
    request.preparationSize = preparationSize;
    request.appearance = darkScheme ? ItemCustomizationAppearance::dark : ItemCustomizationAppearance::light;
    // Returns after the sizes and appearance are set, so requests without a transition still
    // differ when those change.
    if (!transition || transition->hasStarted) {
        return request;
    }
    request.generation = transition->generation;
    // Walking the displayed cells, not the ids, leaves out arriving items that are not displayed.
    for (const PalettePresentationItem& item : displayedItems) {
        if (arrivingItemIDs.contains(item.id)) {
            request.items.push_back(item);
        }
    }
    return request;
}

} // namespace zelmar
