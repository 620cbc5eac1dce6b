#pragma once

// Keeping a running application: the running-application cell without a pinned item becomes a
// pinned application item at the very place where it is displayed. The new item's position counts
// from the end of the running-application section when the cell's own fixed position (else the
// section's layout start) is negative, else from its start; it goes into that section at that place,
// the application's claim is released (unless its identity is not settled and it has no explicit
// claim key), and the displayed arrangement with the new cell in place of the running one is
// written back, so that every other cell keeps its place. Pure value code.

#include <optional>
#include <vector>

#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"

namespace zelmar {

struct KeptRunningApplication {
    PaletteConfiguration configuration;
    // The new item's resolved state, with the item as the configuration stores it.
    ResolvedItem resolvedItem;
};

struct RunningApplicationKeepingInputs {
    const PaletteConfiguration& configuration;
    const PaletteContentLayout& contentLayout;
    // The model's current placement.
    const PaletteContentPlacement& placement;
    // The cells of the running-application section that take part in placement, in layout order.
    const std::vector<PalettePresentationItem>& candidates;
    bool isEditing = false;
    const PathDisplayName& displayName;
};

// None when no candidate shows the application without a pinned item.
std::optional<KeptRunningApplication> keepingRunningApplication(const RunningApplicationKeepingInputs& inputs,
                                                                const RunningApplicationDescriptor& application,
                                                                PaletteItem item, const Url& url);

} // namespace zelmar
