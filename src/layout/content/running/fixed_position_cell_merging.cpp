#include "layout/content/running/fixed_position_cell_merging.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <string>

#include "layout/content/cell_order.h"
#include "layout/content/content_layout_filters.h"
#include "layout/content/running/positioned_resident_placement.h"
#include "model/applications/fixed_application_positions.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;

std::int64_t rawSlot(std::int64_t position, std::int64_t count) {
    return position > 0 ? position - 1 : count + position + 1;
}

std::string nameKey(const Cell& cell) {
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
        return running->application->id.bundleIdentifier.value_or("");
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&cell.content.value())) {
        return saved->descriptor.bundleIdentifier;
    }
    return {};
}

bool fixedPositionCellPrecedes(const Cell& a, const Cell& b, std::int64_t count) {
    const std::int64_t positionA = a.fixedApplicationPosition.value_or(0);
    const std::int64_t positionB = b.fixedApplicationPosition.value_or(0);
    const std::int64_t slotA = rawSlot(positionA, count);
    const std::int64_t slotB = rawSlot(positionB, count);
    if (slotA != slotB) {
        return slotA < slotB;
    }
    if (positionSide(positionA) != positionSide(positionB)) {
        return positionB < positionA;
    }
    return plainStringLess(nameKey(a), nameKey(b));
}

} // namespace

void mergeApplicationGroups(std::vector<PendingApplicationLayoutGroup> groups, std::int64_t layoutStartPosition,
                            bool collapsesGaps, std::vector<PalettePresentationItem>& cells) {
    struct Positioned {
        PendingApplicationLayoutGroup* group;
        // Leading groups first, then those at 0, then trailing ones; then nearer their edge.
        std::int64_t sideRank;
        std::uint64_t magnitude;
    };
    std::vector<Positioned> positioned;
    std::vector<PendingApplicationLayoutGroup> ungrouped;
    for (PendingApplicationLayoutGroup& group : groups) {
        if (!group.fixedPosition) {
            ungrouped.push_back(std::move(group));
            continue;
        }
        const std::int64_t position = *group.fixedPosition;
        positioned.push_back(
            {&group, -positionSide(position), positionMagnitude(clampedApplicationPosition(position, {}))});
    }
    std::ranges::stable_sort(positioned, [](const Positioned& a, const Positioned& b) {
        return a.sideRank != b.sideRank ? a.sideRank < b.sideRank : a.magnitude < b.magnitude;
    });
    for (const Positioned& entry : positioned) {
        auto& presentations = entry.group->presentations;
        if (*entry.group->fixedPosition > 0) {
            std::ranges::move(presentations, std::back_inserter(cells));
        } else {
            std::move(presentations.rbegin(), presentations.rend(), std::back_inserter(cells));
        }
    }
    placePositionedResidents(std::move(ungrouped), layoutStartPosition, collapsesGaps, cells);
}

std::vector<PalettePresentationItem> insertingFixedPositionCells(std::vector<PalettePresentationItem> positionedCells,
                                                                 std::vector<PalettePresentationItem> baseCells) {
    if (positionedCells.empty()) {
        return baseCells;
    }
    const std::size_t baseCount = baseCells.size();
    const auto count = static_cast<std::int64_t>(baseCount);
    std::vector<std::vector<std::size_t>> buckets(baseCount + 1);
    std::ranges::move(positionedCells, std::back_inserter(baseCells));
    for (std::size_t index = baseCount; index < baseCells.size(); ++index) {
        const std::int64_t position = baseCells[index].fixedApplicationPosition.value_or(0);
        if (position == 0) {
            continue;
        }
        const std::int64_t bucket =
            position > 0 ? std::min(position - 1, count) : std::max<std::int64_t>(count + position + 1, 0);
        buckets[static_cast<std::size_t>(bucket)].push_back(index);
    }
    std::vector<std::size_t> order;
    order.reserve(baseCells.size());
    for (std::size_t slot = 0; slot <= baseCount; ++slot) {
        std::ranges::stable_sort(buckets[slot], [&](std::size_t a, std::size_t b) {
            return fixedPositionCellPrecedes(baseCells[a], baseCells[b], count);
        });
        order.insert(order.end(), buckets[slot].begin(), buckets[slot].end());
        if (slot < baseCount) {
            order.push_back(slot);
        }
    }
    keepCellsInOrder(baseCells, order);
    return baseCells;
}

} // namespace zelmar
