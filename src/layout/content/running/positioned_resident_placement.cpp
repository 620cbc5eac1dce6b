#include "layout/content/running/positioned_resident_placement.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>

#include "foundation/logging/loggers.h"
#include "layout/content/cell_order.h"
#include "layout/content/content_layout_filters.h"
#include "model/applications/fixed_application_positions.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

struct PositionedLayoutResident {
    const Cell* presentation = nullptr;
    std::int64_t originalIndex = 0;
    // An explicit position (never 0), or the resident's own index counted from one end.
    std::optional<std::int64_t> savedPosition;
    bool fallbackFromTrailingEdge = false;
    bool isStandaloneClaim = false;
    bool isApplicationAnchor = false;

    std::int64_t requestedPosition(std::int64_t capacity) const {
        if (savedPosition) {
            return *savedPosition;
        }
        return fallbackFromTrailingEdge ? originalIndex - capacity : originalIndex + 1;
    }
};

// A row of cells; each holds the index of its resident or nothing when free.
using Row = std::vector<std::optional<std::size_t>>;

// The 1-based place a requested position names in a row of `capacity` cells.
std::int64_t oneBasedPlace(std::int64_t requested, std::int64_t capacity) {
    return requested > 0 ? requested : std::max<std::int64_t>(requested + capacity, 0) + 1;
}

std::int64_t targetCell(std::int64_t requested, std::int64_t capacity) {
    return std::clamp<std::int64_t>(oneBasedPlace(requested, capacity), 1, capacity) - 1;
}

// Normalized claim key to the saved position of the first pinned cell that shows that application.
std::unordered_map<std::string, std::int64_t> claimOwnerPositions(const std::vector<const Cell*>& cells) {
    std::unordered_map<std::string, std::int64_t> owners;
    for (const Cell* cell : cells) {
        const ResolvedItem* resolved = cell->resolvedItem();
        if (!resolved) {
            continue;
        }
        if (const auto key = cell->effectiveApplicationClaimKey()) {
            owners.try_emplace(Identifier::normalizedClaimKey(*key), resolved->item->savedPosition);
        }
    }
    return owners;
}

PositionedLayoutResident makeResident(std::int64_t index, const Cell& cell,
                                      const std::unordered_map<std::string, std::int64_t>& owners) {
    std::optional<std::int64_t> ownerPosition;
    if (!cell.isSavedApplication()) {
        if (const auto key = cell.effectiveApplicationClaimKey()) {
            if (const auto owner = owners.find(Identifier::normalizedClaimKey(*key)); owner != owners.end()) {
                ownerPosition = owner->second;
            }
        }
    }
    const PaletteItem* item = cell.pinnedItem();
    const std::optional<std::int64_t> fixed =
        !item && !ownerPosition ? cell.fixedApplicationPosition : std::optional<std::int64_t>();

    PositionedLayoutResident resident;
    resident.presentation = &cell;
    resident.originalIndex = index;
    resident.isStandaloneClaim = !item && fixed && *fixed != 0;
    resident.isApplicationAnchor = item ? item->kind == PaletteItemKind::app : resident.isStandaloneClaim;
    if (!item && !fixed) {
        resident.fallbackFromTrailingEdge = ownerPosition && *ownerPosition < 0;
        return resident;
    }
    const std::int64_t position = item ? item->savedPosition : *fixed;
    if (position != 0) {
        resident.savedPosition = position;
    } else {
        Loggers::items.error(
            "Invalid zero position for palette resident %{public}s, using fallback position %{public}ld",
            cell.id.description(), index + 1);
    }
    return resident;
}

// The order within one side: nearer the side's edge first, a standalone claim before other residents
// at the same place, then the resident list's order (reversed on the trailing side). Each key is
// clamped once, so an out-of-range position is logged once per placement.
std::vector<std::size_t> sortedSide(const std::vector<PositionedLayoutResident>& residents,
                                    const std::vector<std::size_t>& side, std::int64_t capacity, std::int64_t sign) {
    struct Keyed {
        std::size_t resident;
        std::uint64_t magnitude;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(side.size());
    for (const std::size_t index : side) {
        keyed.push_back(
            {index, positionMagnitude(clampedApplicationPosition(residents[index].requestedPosition(capacity), {}))});
    }
    std::ranges::sort(keyed, [&](const Keyed& a, const Keyed& b) {
        if (a.magnitude != b.magnitude) {
            return a.magnitude < b.magnitude;
        }
        const bool claimA = residents[a.resident].isStandaloneClaim;
        const bool claimB = residents[b.resident].isStandaloneClaim;
        if (claimA != claimB) {
            return claimA;
        }
        const std::int64_t indexA = residents[a.resident].originalIndex;
        const std::int64_t indexB = residents[b.resident].originalIndex;
        return sign > 0 ? indexA < indexB : indexA > indexB;
    });
    std::vector<std::size_t> sorted;
    sorted.reserve(keyed.size());
    for (const Keyed& entry : keyed) {
        sorted.push_back(entry.resident);
    }
    return sorted;
}

// Nearest-free-cell placement of one side's residents, in their sorted order. Each choice leaves
// enough free cells behind it for the residents still to come.
void placeResidentsFromEdge(const std::vector<PositionedLayoutResident>& residents,
                            const std::vector<std::size_t>& sorted, bool fromLeadingEdge, Row& row) {
    const auto capacity = static_cast<std::int64_t>(row.size());
    std::vector<std::int64_t> freeCells;
    for (std::size_t cell = 0; cell < row.size(); ++cell) {
        if (!row[cell]) {
            freeCells.push_back(static_cast<std::int64_t>(cell));
        }
    }
    if (!fromLeadingEdge) {
        std::ranges::reverse(freeCells);
    }
    const auto freeCount = static_cast<std::int64_t>(freeCells.size());
    const auto count = static_cast<std::int64_t>(sorted.size());
    std::int64_t start = 0;
    for (std::int64_t number = 0; number < count; ++number) {
        const PositionedLayoutResident& resident = residents[sorted[static_cast<std::size_t>(number)]];
        const std::int64_t requested = resident.requestedPosition(capacity);
        const std::int64_t target = targetCell(requested, capacity);
        const std::int64_t remaining = count - number;
        const std::int64_t windowEnd = freeCount - remaining;
        if (windowEnd < start) {
            Loggers::items.error("Could not place palette resident %{public}s, requested position %{public}ld, "
                                 "capacity %{public}ld, available cells %{public}ld, starting candidate %{public}ld, "
                                 "remaining residents %{public}ld",
                                 resident.presentation->id.description(), requested, capacity, freeCount, start,
                                 remaining);
            continue;
        }
        std::int64_t best = start;
        for (std::int64_t candidate = start + 1; candidate <= windowEnd; ++candidate) {
            const std::int64_t cell = freeCells[static_cast<std::size_t>(candidate)];
            const std::int64_t bestCell = freeCells[static_cast<std::size_t>(best)];
            const std::int64_t distance = std::abs(cell - target);
            const std::int64_t bestDistance = std::abs(bestCell - target);
            if (distance < bestDistance ||
                (distance == bestDistance && (requested >= 0 ? cell > bestCell : cell < bestCell))) {
                best = candidate;
            } else if (distance > bestDistance) {
                // The free list is monotonic, so the distance only grows from here.
                break;
            }
        }
        row[static_cast<std::size_t>(freeCells[static_cast<std::size_t>(best)])] =
            sorted[static_cast<std::size_t>(number)];
        start = best + 1;
    }
}

// Closes the gaps between the application anchors of each side, keeping every resident's order.
void collapseApplicationAnchorGaps(const std::vector<PositionedLayoutResident>& residents, Row& row) {
    const auto capacity = static_cast<std::int64_t>(row.size());
    for (const std::int64_t side : {1, -1}) {
        std::vector<std::size_t> anchors;
        for (std::size_t cell = 0; cell < row.size(); ++cell) {
            if (row[cell] && residents[*row[cell]].isApplicationAnchor &&
                positionSide(residents[*row[cell]].requestedPosition(capacity)) == side) {
                anchors.push_back(cell);
            }
        }
        if (anchors.size() < 2) {
            continue;
        }
        const std::size_t first = anchors.front();
        const std::size_t last = anchors.back();
        std::vector<std::size_t> inRange;
        for (std::size_t cell = first; cell <= last; ++cell) {
            if (row[cell]) {
                inRange.push_back(*row[cell]);
            }
        }
        if (inRange.size() == last - first + 1) {
            continue;
        }
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(first), row.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  std::nullopt);
        const std::size_t start = side > 0 ? first : last + 1 - inRange.size();
        for (std::size_t offset = 0; offset < inRange.size(); ++offset) {
            row[start + offset] = inRange[offset];
        }
    }
}

} // namespace

void placePositionedResidents(std::vector<PendingApplicationLayoutGroup> ungroupedGroups,
                              std::int64_t layoutStartPosition, bool collapsesGaps,
                              std::vector<PalettePresentationItem>& cells) {
    // Residents are numbered as the cells they come from; the fill-ins follow them in `cells`.
    const std::size_t residentCount = cells.size();
    std::size_t fillInCount = 0;
    for (const PendingApplicationLayoutGroup& group : ungroupedGroups) {
        fillInCount += group.presentations.size();
    }
    if (residentCount + fillInCount == 0) {
        return;
    }
    std::vector<const Cell*> residentCells;
    residentCells.reserve(residentCount);
    for (const Cell& cell : cells) {
        residentCells.push_back(&cell);
    }
    const auto owners = claimOwnerPositions(residentCells);
    std::vector<PositionedLayoutResident> residents;
    residents.reserve(residentCount);
    for (std::size_t index = 0; index < residentCount; ++index) {
        residents.push_back(makeResident(static_cast<std::int64_t>(index), *residentCells[index], owners));
    }

    Row row(residentCount + fillInCount);
    const auto capacity = static_cast<std::int64_t>(row.size());
    for (const std::int64_t side : {1, -1}) {
        std::vector<std::size_t> ofSide;
        for (std::size_t index = 0; index < residents.size(); ++index) {
            if (positionSide(residents[index].requestedPosition(capacity)) == side) {
                ofSide.push_back(index);
            }
        }
        placeResidentsFromEdge(residents, sortedSide(residents, ofSide, capacity, side), side > 0, row);
    }
    if (collapsesGaps) {
        collapseApplicationAnchorGaps(residents, row);
    }

    std::vector<std::size_t> gaps;
    for (std::size_t cell = 0; cell < row.size(); ++cell) {
        if (!row[cell]) {
            gaps.push_back(cell);
        }
    }
    if (layoutStartPosition <= 0) {
        std::ranges::reverse(gaps);
    }
    cells.reserve(residentCount + fillInCount);
    for (PendingApplicationLayoutGroup& group : ungroupedGroups) {
        std::ranges::move(group.presentations, std::back_inserter(cells));
    }
    for (std::size_t number = 0; number < std::min(gaps.size(), fillInCount); ++number) {
        row[gaps[number]] = residentCount + number;
    }
    std::vector<std::size_t> order;
    order.reserve(row.size());
    for (const auto& placed : row) {
        if (placed) {
            order.push_back(*placed);
        }
    }
    keepCellsInOrder(cells, order);
}

} // namespace zelmar
