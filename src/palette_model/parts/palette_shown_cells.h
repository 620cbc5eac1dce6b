#pragma once

// PaletteShownCells: what the parts of a palette model read of its cells: the published cells,
// those on screen (a running transition's, else the published ones), the content layout and
// placement, and the item transitions. The model implements it; each read first does the work on
// the cells that was put off, so a part always reads them up to date. Main thread only.

#include <vector>

#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"
#include "palette_model/item_transitions.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

class PaletteShownCells {
public:
    virtual const std::vector<PalettePresentationItem>& presentationItems() const = 0;
    virtual const std::vector<PalettePresentationItem>& displayedPresentationItems() const = 0;
    virtual const PaletteContentLayout& contentLayout() const = 0;
    virtual PaletteContentPlacement makeContentPlacement() const = 0;
    virtual const ItemTransitions& itemTransitions() const = 0;

protected:
    ~PaletteShownCells() = default;
};

} // namespace zelmar
