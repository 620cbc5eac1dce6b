/*
 * Completes layout cells with what the store and the model's state know of them. There are two
 * ways: a full decoration makes the customization target through `links`, while a redecoration
 * takes it from an earlier cell. A caller asks earlierDecoration first and redecorates on a match;
 * matches are found only for the palette last given to setDecoratedPaletteID.
 */
#include "palette_model/parts/palette_cell_decoration.h"

#include "store/zelmar_store.h"

namespace zelmar {

PaletteCellDecoration::PaletteCellDecoration(const PaletteModelState& state, ZelmarStore& store)
    : state_(state), store_(store) {}

PaletteCellDecoration::Cell PaletteCellDecoration::decoratePresentationItem(const Cell& cell,
                                                                            SymbolicLinkResolution& links) const {
    const auto target = cell.makeCustomizationTarget(state_.paletteID(), links);
    Cell decorated = cell.withShortcutAvailability(state_.unavailableShortcutIDs.get());
    decorated.customization = target ? store_.findItemCustomization(*target) : std::nullopt;
    // The stored customization is still shown while the override is pending; only the target is
    // withheld. Without a target the cell cannot match in earlierDecoration, so its target is made
    // anew at the next full decoration.
    decorated.customizationTarget =
        cell.customApplicationIdentifier().kind == ApplicationCustomizationOverride::Kind::pending ? std::nullopt
                                                                                                   : target;
    decorated.hideAllFileNameExtensions = store_.global().hideAllFileNameExtensions;
    return decorated;
}

// `earlier` must have a customization target, which is dereferenced unchecked; earlierDecoration
// returns only such cells. The customization itself is read from the store again, so a change to
// it shows although the target is reused.
PaletteCellDecoration::Cell PaletteCellDecoration::redecoratePresentationItem(const Cell& cell,
                                                                              const Cell& earlier) const {
    Cell decorated = cell.withShortcutAvailability(state_.unavailableShortcutIDs.get());
    decorated.customization = store_.findItemCustomization(*earlier.customizationTarget);
    decorated.customizationTarget = earlier.customizationTarget;
    decorated.hideAllFileNameExtensions = store_.global().hideAllFileNameExtensions;
    return decorated;
}

const PaletteCellDecoration::Cell* PaletteCellDecoration::earlierDecoration(const Cell& cell, const Cells& published,
                                                                            std::size_t& hint) const {
    if (decoratedPaletteID_ != state_.paletteID()) {
        return nullptr;
    }
    // Cells mostly keep their order, so the one after the last match is looked at first, then its
    // neighbours.
    const auto matches = [&](const Cell& earlier) {
        // Content is compared by address, which is cheap: equal content held in another object
        // counts as a miss and leads to a full decoration.
        return earlier.id == cell.id && &earlier.content.value() == &cell.content.value() &&
               earlier.customizationTarget && earlier.fixedApplicationPosition == cell.fixedApplicationPosition &&
               earlier.applicationClaimKey == cell.applicationClaimKey;
    };
    // With a hint of 4 the order is 4, 5, 3, 6, 2, and a match at 5 moves the hint to 6. At 0 or 1
    // the subtractions wrap round to huge unsigned values, which the bounds check drops. A miss
    // leaves the hint alone, even if the cell is published farther away.
    for (const std::size_t index : {hint, hint + 1, hint - 1, hint + 2, hint - 2}) {
        if (index < published.size() && matches(published[index])) {
            hint = index + 1;
            return &published[index];
        }
    }
    return nullptr;
}

PaletteCellDecoration::Cells PaletteCellDecoration::decoratePresentationItems(const Cells& cells,
                                                                              SymbolicLinkResolution& links) const {
    Cells decorated;
    decorated.reserve(cells.size());
    for (const Cell& cell : cells) {
        decorated.push_back(decoratePresentationItem(cell, links));
    }
    return decorated;
}

} // namespace zelmar
