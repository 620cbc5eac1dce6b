#pragma once

// Divider placement: where a divider dragged to a gap of a palette's displayed cells would leave
// the palette. Most cells move with the list, but the cells the content layout places as groups
// (running applications without a pinned item, saved applications, the Handoff item, minimized
// windows) live in the sections the configuration names for them; so the move changes those
// sections, and running or saved applications cut off from their section become pinned
// application items at the places where they are shown.
//
// The answer is the configuration after the move, the cells as the user indicated them, the
// injected cells to use with it and the applications that become pinned items; or nothing when
// the move cannot keep the indicated order and groups (not editing, a transition still showing
// older dividers, a gap out of range, a pinned item without exactly one cell, a laid-out result
// that differs). Without an item store the new items are provisional (a preview); with one they are
// made by the store, and an application it cannot make fails the placement. A conversion that
// fails is logged on the items logger.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"
#include "palette_model/item_store_access.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

struct DividerPlacementInputs {
    // The cells on screen, the divider among them.
    const std::vector<PalettePresentationItem>& displayedItems;
    bool isEditing = false;
    bool displayedDividersMatchLayout = true;
    const PaletteConfiguration& configuration;
    const PresentationItemIDs& placementExcludedItemIDs;
    const SectionItems& additionalSectionItems;
    // The content layout of a candidate configuration with its injected cells and conversions.
    std::function<PaletteContentLayout(const PaletteConfiguration&, const SectionItems&,
                                       const std::vector<DividerApplicationConversion>&)>
        layout;
    const PathDisplayName& displayName;
};

// `insertionIndex`: a gap among the displayed cells without the divider.
std::optional<DividerPlacement> dividerPlacement(const DividerPlacementInputs& inputs, const Uuid& dividerID,
                                                 std::int64_t insertionIndex, ItemStoreAccess* itemStore);

// A new pinned application item for a bundle location, every other field at its default.
PaletteItem makeApplicationItem(const Url& url);

// The resolved state of a pinned application item made for a running or saved application's cell.
ResolvedItem convertedApplicationResolvedItem(const PaletteItem& item, const Url& url, std::string bundleIdentifier,
                                              ApplicationCustomizationOverride override,
                                              const PathDisplayName& displayName);

} // namespace zelmar
