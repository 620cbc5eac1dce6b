#pragma once

// PaletteContentLayout: the ordered cells of one palette, built from its configuration and the
// resolved state of its pinned items.
//
// `build` is pure. Sections follow the configuration's dividers, each divider getting its own
// cell between them; a pinned folder, file, volume or application without a resolved state has
// no cell, while spacers, Shortcuts and the Trash always have one. Resolved items whose item is
// not pinned join the running section. With running applications included, every fixed
// application position that no pinned application holds shows as a saved-application cell at the
// slot its position names in the running section (leading positions from the start, trailing ones
// from the end); a custom application's claim needs its saved descriptor, a bundle claim shows
// under its bundle identifier when nothing better is saved.
//
// This is the layout as editing sees it without running applications: nothing is hidden, and no
// running-application, Handoff or injected cells are made yet.

#include <set>
#include <vector>

#include "model/items/resolved_item.h"
#include "model/palettes/palette_configuration.h"
#include "model/palettes/palette_presentation_item.h"

namespace zelmar {

struct PaletteContentLayout {
    // Every cell in display order, divider cells between the sections.
    std::vector<PalettePresentationItem> items;
    // Cells that keep their place but are not drawn.
    std::set<PalettePresentationItemID> hiddenItemIDs;
    // Cells that never count when positions are computed or written back.
    std::set<PalettePresentationItemID> placementExcludedItemIDs;

    // The first resolved item of an item identifier counts.
    static PaletteContentLayout build(const PaletteConfiguration& configuration,
                                      const std::vector<ResolvedItem>& resolvedItems);

    // The section's cells with each positioned cell put before the base cell its position names;
    // cells without a position, or at 0, are left out.
    static std::vector<PalettePresentationItem>
    insertingFixedPositionCells(const std::vector<PalettePresentationItem>& positionedCells,
                                const std::vector<PalettePresentationItem>& baseCells);

    bool operator==(const PaletteContentLayout&) const = default;
};

// Whether the palette shows the running application with this bundle identifier, by its filter
// mode and lists (letter case ignored) and the application-wide exclusions.
bool allowsRunningApplication(const PaletteConfiguration& configuration,
                              const std::optional<std::string>& bundleIdentifier,
                              const std::set<std::string>& excludedBundleIdentifiers);

} // namespace zelmar
