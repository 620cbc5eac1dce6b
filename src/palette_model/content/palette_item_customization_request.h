#pragma once

// PaletteItemCustomizationRequest: one request to customize a displayed cell, carried from the
// palette that raised it to the customization popover. A plain immutable value; equal when all
// six fields are equal (the anchor by value).
//
// The item or its customization may change while the popover is open, so the presenter asks
// `targetIfCurrent` before using the target: it stays current while the cell on screen still
// carries it and the pinned item either kept the target it had when the popover opened or now
// carries the request's target itself.

#include <optional>
#include <string>

#include "foundation/geometry.h"
#include "model/customization/item_customization.h"
#include "model/customization/running_application_customization_provenance.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

struct PaletteItemCustomizationRequest {
    PalettePresentationItemID itemID;
    ItemCustomizationTarget target;
    std::string itemName;
    bool supportsCustomLabel = false;
    std::optional<RunningApplicationCustomizationProvenance> runningApplicationProvenance;
    // The cell's rectangle on screen, where the popover is anchored when no frame of the item is found.
    Rect anchorRect;

    std::optional<ItemCustomizationTarget>
    targetIfCurrent(const std::optional<ItemCustomizationTarget>& expectedItemTarget,
                    const ItemCustomizationTarget& itemTarget,
                    const std::optional<ItemCustomizationTarget>& displayedTarget) const;

    bool operator==(const PaletteItemCustomizationRequest&) const = default;
};

} // namespace zelmar
