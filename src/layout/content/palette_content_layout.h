#pragma once

// PaletteContentLayout: the ordered cells of one palette on one display, and `build`, the pure
// operation that makes them from the palette's configuration, the resolved state of its pinned
// items and its other sources (running and saved applications, the Handoff item, injected cells).
//
// - Sections follow the configuration's dividers, each divider getting its own cell between them.
//   A pinned folder, file, volume or application without a resolved state has no cell; spacers,
//   Shortcuts and the Trash always have one. A pinned application whose running launch it holds
//   shows as that running application.
// - The running section (the configuration's, clamped to the sections there are) also holds the
//   resolved items that are not pinned, and, with running applications included, the other
//   running applications, the claims and saved applications; then the Handoff cell; injected cells
//   end their section (before a final Trash in the last section).
// - Outside edit mode saved applications and unmounted volumes that hide themselves are laid out
//   but hidden; when that leaves the running section without a visible cell, one divider next to
//   it is hidden too.
// - Injected cells and the Handoff cell take no part in position bookkeeping.
// - Cell identifiers are unique: a repeated pinned item, resolved item or injected cell keeps
//   its first cell only.

#include <vector>

#include "layout/content/content_layout_filters.h"
#include "layout/content/palette_content_sources.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

struct PaletteContentLayout {
    // Every cell in display order, hidden ones included; divider cells between the sections.
    std::vector<PalettePresentationItem> items;
    // Cells that keep their place but are not drawn.
    PresentationItemIDs hiddenItemIDs;
    // Cells that never count when positions are computed or written back.
    PresentationItemIDs placementExcludedItemIDs;

    // With `reusable` (the palette's last layout), each cell whose content equals that of the
    // reusable cell with the same identifier shares that content instead of a copy of its own. The
    // result is equal either way; only later comparisons with the last layout's cells (and their
    // copies) become cheap, and unchanged resolutions are not copied again.
    static PaletteContentLayout build(const PaletteConfiguration& configuration,
                                      const std::vector<ResolvedItem>& resolvedItems,
                                      const PaletteContentSources& sources = {},
                                      const PaletteContentLayout* reusable = nullptr);

    bool operator==(const PaletteContentLayout&) const = default;
};

} // namespace zelmar
