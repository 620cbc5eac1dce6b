#pragma once

// Divider section assignment: whether a divider may stand at a gap of a palette's cells, and what
// the palette's sections then become.
//
// `dividerSectionAssignment` cuts the cells into sections at every divider cell and at the gap. The
// minimized windows must form one run that ends one section (in the last section only the Trash may
// follow them), and a Handoff cell must end its section. Running and saved applications without a
// pinned item must stay in one section unless they can become pinned items (a running application
// with a bundle identifier and a file bundle location, a saved application with a file bundle
// location); the running-application section is the one that holds those that cannot, else the
// configured one (clamped), unless it holds none of them while another section does. The cells of
// the other sections must become pinned items. No assignment is the answer for a gap where the
// divider cannot go.
//
// `applyDividerSectionAssignment` writes an assignment into a configuration whose items already
// hold the divider at its new place: the sections are set (clamped), and every cell that becomes a
// pinned item gives up its fixed position, claim metadata and deferred exclusions.
//
// Pure value code.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

struct DividerSectionAssignment {
    // 1-based.
    std::int64_t runningApplicationSection = 1;
    // Cells without a pinned item outside that section, in palette order.
    std::vector<PalettePresentationItem> itemsToPin;
    // 1-based; none when there are no minimized-window cells.
    std::optional<std::int64_t> minimizedWindowSection;

    bool operator==(const DividerSectionAssignment&) const = default;
};

std::optional<DividerSectionAssignment> dividerSectionAssignment(std::int64_t gapIndex,
                                                                 const std::vector<PalettePresentationItem>& cells,
                                                                 std::int64_t runningApplicationSection);

void applyDividerSectionAssignment(PaletteConfiguration& configuration, std::int64_t runningApplicationSection,
                                   const std::vector<PalettePresentationItem>& itemsToPin,
                                   std::optional<std::int64_t> minimizedWindowSection);

// A cell without a pinned item that can become one: a running application with a bundle identifier
// and a file bundle location, or a saved application with a file bundle location.
bool isPinnableRuntimeCell(const PalettePresentationItem& cell);

} // namespace zelmar
