/*
 * Changes the visibility of stored palettes picked by name, and tells whether a palette that
 * reserves space is shown on one of the given displays. The first writes through the store, the
 * second only reads from it.
 */
#include "central/palette_visibility.h"

#include <algorithm>

#include "foundation/text/text.h"
#include "store/zelmar_store.h"

namespace zelmar {

std::size_t storeVisibilityOfPalettesNamed(ZelmarStore& store, PaletteVisibility visibility,
                                           const std::vector<std::string>& names) {
    // Matches are copied out first and written in a second loop, so the store's list is not
    // modified while it is being walked. A palette that matches two of the names, such as "Work"
    // and "work", is still collected once.
    std::vector<PaletteConfiguration> matching;
    for (const PaletteConfiguration& palette : store.palettes()) {
        if (std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                return localizedCaseInsensitiveCompare(palette.name, name) == std::weak_ordering::equivalent;
            })) {
            matching.push_back(palette);
        }
    }
    for (PaletteConfiguration& palette : matching) {
        palette.setVisibilityOnAllDisplays(visibility);
        store.updatePalette(std::move(palette));
    }
    // Moving the elements out leaves the vector's size as it was, so this is still the number of
    // matches.
    return matching.size();
}

bool hasSpaceReservingPalette(const ZelmarStore& store, const std::set<Uuid>& attachedDisplayRecordIDs) {
    // This check has to come first: the everyDisplay case below answers true without looking at
    // the set, which holds only when at least one display is attached.
    if (attachedDisplayRecordIDs.empty()) {
        return false;
    }
    return std::any_of(store.palettes().begin(), store.palettes().end(), [&](const PaletteConfiguration& palette) {
        if (!palette.reserveSpaceInMacOS) {
            return false;
        }
        if (palette.displayMode == PaletteDisplayMode::everyDisplay) {
            return true;
        }
        const std::set<Uuid> targets = palette.targetDisplayRecordIDs();
        return std::any_of(targets.begin(), targets.end(),
                           [&](const Uuid& target) { return attachedDisplayRecordIDs.contains(target); });
    });
}

} // namespace zelmar
