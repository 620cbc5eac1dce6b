#pragma once

// PaletteCellDecoration: what a palette model adds to the cells of its layout before it shows
// them: the stored customization and its target, the Shortcut availability and the global
// file-name extension setting. Owned by its model; reads its state and the store.
//
// - A cell the published cells showed already (same identifier, content value, fixed position and
//   claim key) keeps the customization target found for it then, so a recomputation does not
//   resolve links again; only cells published for the same palette qualify.
// - A cell whose application customization is pending has no target yet.
// Main thread only.

#include <cstddef>
#include <vector>

#include "palette_model/palette_model_state.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

class ZelmarStore;

class PaletteCellDecoration {
public:
    using Cell = PalettePresentationItem;
    using Cells = std::vector<PalettePresentationItem>;

    PaletteCellDecoration(const PaletteModelState& state, ZelmarStore& store);

    PaletteCellDecoration(const PaletteCellDecoration&) = delete;
    PaletteCellDecoration& operator=(const PaletteCellDecoration&) = delete;

    // The palette the published cells' customization targets were made for.
    void setDecoratedPaletteID(const Uuid& paletteID) { decoratedPaletteID_ = paletteID; }

    Cell decoratePresentationItem(const Cell& cell, SymbolicLinkResolution& links) const;
    Cell redecoratePresentationItem(const Cell& cell, const Cell& earlier) const;
    const Cell* earlierDecoration(const Cell& cell, const Cells& published, std::size_t& hint) const;
    Cells decoratePresentationItems(const Cells& cells, SymbolicLinkResolution& links) const;

private:
    const PaletteModelState& state_;
    ZelmarStore& store_;
    Uuid decoratedPaletteID_;
};

} // namespace zelmar
