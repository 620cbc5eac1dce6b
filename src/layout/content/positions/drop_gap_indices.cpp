/*
 * Finds drop gaps by scanning the cells once for items, narrowing that set to one section for
 * applications, and trying a divider section assignment at each gap for dividers.
 */
#include "layout/content/positions/drop_gap_indices.h"

#include <algorithm>

#include "layout/content/positions/divider_section_assignment.h"

namespace zelmar {

GapIndices insertableGapIndices(const std::vector<PalettePresentationItem>& cells) {
    GapIndices gaps{0};
    bool open = true;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        // A window closes the section until the next divider, so app, window, window, divider, app
        // yields gaps 0, 1, 4 and 5.
        if (cells[index].isMinimizedWindow()) {
            open = false;
            continue;
        }
        if (cells[index].isDivider()) {
            open = true;
        }
        if (open) {
            gaps.insert(static_cast<std::int64_t>(index) + 1);
        }
    }
    return gaps;
}

GapIndices sectionGapIndices(std::int64_t section, const std::vector<PalettePresentationItem>& cells) {
    const auto count = static_cast<std::int64_t>(cells.size());
    const std::int64_t sections =
        1 + std::ranges::count_if(cells, [](const PalettePresentationItem& cell) { return cell.isDivider(); });
    const std::int64_t target = std::clamp<std::int64_t>(section, 1, sections);
    std::int64_t current = 1;
    std::int64_t first = 0;
    for (std::int64_t index = 0; index < count && current < target; ++index) {
        if (cells[static_cast<std::size_t>(index)].isDivider()) {
            ++current;
            first = index + 1;
        }
    }
    std::int64_t last = first;
    // Stopping at the Handoff cell keeps the gap before it but drops the one after: A, divider, B,
    // Handoff with section 2 gives first 2, last 3 and gaps 2 and 3.
    while (last < count && !cells[static_cast<std::size_t>(last)].isDivider() &&
           !cells[static_cast<std::size_t>(last)].isHandoff()) {
        ++last;
    }
    GapIndices gaps;
    for (const std::int64_t gap : insertableGapIndices(cells)) {
        if (gap >= first && gap <= last) {
            gaps.insert(gap);
        }
    }
    return gaps;
}

GapIndices dividerGapIndices(const std::vector<PalettePresentationItem>& cells,
                             std::int64_t runningApplicationSection) {
    GapIndices gaps;
    // The range includes the gap after the last cell, and the whole row is cut afresh for each
    // gap.
    for (std::int64_t gap = 0; gap <= static_cast<std::int64_t>(cells.size()); ++gap) {
        if (dividerSectionAssignment(gap, cells, runningApplicationSection)) {
            gaps.insert(gap);
        }
    }
    return gaps;
}

} // namespace zelmar
