/*
 * Chooses a stored palette to introduce, and the name and places for a new one, without changing
 * the store. The candidate search keeps the attached displays that have a stored record, puts the
 * preferred ones first, then walks them until one yields a palette.
 */
#include "central/first_launch/first_launch_palette.h"

#include <algorithm>

#include "foundation/text/localized_strings.h"
#include "model/palettes/unique_palette_name.h"
#include "store/zelmar_store.h"

namespace zelmar {

std::optional<PaletteConfiguration>
firstLaunchPaletteCandidate(const ZelmarStore& store, const DisplayDirectory& displayDirectory,
                            const std::vector<platform::DisplayID>& preferredDisplayNumbers) {
    std::vector<DisplayDirectory::AttachedDisplay> eligible;
    for (const auto& display : displayDirectory.attachedDisplays()) {
        if (std::any_of(store.displayRecords().begin(), store.displayRecords().end(),
                        [&](const DisplayRecord& record) { return record.id == display.id(); })) {
            eligible.push_back(display);
        }
    }
    std::vector<DisplayDirectory::AttachedDisplay> ordered;
    // Moves the first match out of the eligible list, so a repeated number cannot list a display
    // twice and an unknown number adds nothing. With displays 1, 2, 3 and preferred numbers 3, 9,
    // 3, the final order is 3, 1, 2.
    const auto take = [&](const auto& matches) {
        const auto found = std::find_if(eligible.begin(), eligible.end(), matches);
        if (found != eligible.end()) {
            ordered.push_back(*found);
            eligible.erase(found);
        }
    };
    for (const platform::DisplayID number : preferredDisplayNumbers) {
        take([&](const auto& display) { return display.snapshot.directDisplayID == number; });
    }
    ordered.insert(ordered.end(), eligible.begin(), eligible.end());

    for (const auto& display : ordered) {
        const std::vector<PaletteConfiguration> palettes = store.palettesForDisplay(display.id());
        const ResolutionKey resolution(display.snapshot.frame.size.width, display.snapshot.frame.size.height,
                                       display.snapshot.scale);
        // A placement stored for this exact size and scale wins over the relative one. A palette
        // with neither has no anchor and so never counts as centred.
        const auto anchor = [&](const PaletteConfiguration& palette) -> std::optional<PaletteAnchor> {
            if (const auto placement = palette.placements.find(resolution); placement != palette.placements.end()) {
                return placement->second.anchor;
            }
            return palette.relativePlacement ? std::optional(palette.relativePlacement->anchor) : std::nullopt;
        };
        // The first edge with a palette settles the answer, even if a later edge has a centred
        // one. Given an uncentred palette on the left and a centred one on the right, the left one
        // is returned.
        for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right, PaletteEdge::top}) {
            std::vector<PaletteConfiguration> group;
            std::copy_if(palettes.begin(), palettes.end(), std::back_inserter(group),
                         [&](const auto& palette) { return palette.edge == edge; });
            if (group.empty()) {
                continue;
            }
            const auto centred = std::find_if(group.begin(), group.end(), [&](const auto& palette) {
                return anchor(palette) == PaletteAnchor::center;
            });
            // Without a centred palette, the group's first in store order is taken.
            return centred != group.end() ? *centred : group.front();
        }
    }
    // Reached when no attached display has a record, or none of those has a palette.
    return std::nullopt;
}

// Only names on this display count as taken, so the same name may exist on another display. The
// default is localized before it is compared.
std::string firstLaunchPaletteName(const ZelmarStore& store, const Uuid& displayRecordID, const PalettePreset& preset) {
    std::set<std::string> names;
    for (const PaletteConfiguration& palette : store.palettesForDisplay(displayRecordID)) {
        names.insert(palette.name);
    }
    return uniquePaletteName(localizedString(preset.defaultPaletteName), names);
}

std::vector<PreferredPaletteLocation> firstLaunchPaletteLocations(PaletteEdge dockEdge) {
    if (dockEdge == PaletteEdge::bottom) {
        return {{PaletteEdge::bottom, PaletteAnchor::cornerMin}, {PaletteEdge::bottom, PaletteAnchor::cornerMax}};
    }
    return {{PaletteEdge::bottom, PaletteAnchor::center}};
}

} // namespace zelmar
