#include "layout/content/positions/saved_application_position_reconciliation.h"

#include <algorithm>
#include <string>

#include "layout/content/content_layout_filters.h"
#include "layout/content/positions/application_position_claims.h"
#include "model/applications/fixed_application_positions.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

bool isAnchor(const Cell& cell, const PaletteContentPlacement& placement) {
    return !cell.isSavedApplication() && !cell.isHandoff() && !placement.placementExcludedItemIDs.contains(cell.id);
}

std::optional<std::string> cellKey(const Cell& cell) {
    return cell.hasPaletteItem() ? std::nullopt : cell.effectiveApplicationClaimKey();
}

// Per normalized claim key, the clamped position its cell had before the edit.
std::unordered_map<std::string, std::int64_t> baselinePositions(const std::vector<Cell>& baseline) {
    std::unordered_map<std::string, std::int64_t> positions;
    for (const Cell& cell : baseline) {
        if (const auto key = cellKey(cell); key && cell.fixedApplicationPosition) {
            positions.insert_or_assign(Identifier::normalizedClaimKey(*key),
                                       clampedApplicationPosition(*cell.fixedApplicationPosition, {}));
        }
    }
    return positions;
}

// The stored positions of the saved applications moved by the anchors added or removed between them
// and their edge.
ApplicationPositions adjustedSavedPositions(const ApplicationPositions& stored, const std::vector<Cell>& ordered,
                                            const AnchorCounts& oldCounts, const AnchorCounts& newCounts) {
    ApplicationPositions adjusted;
    for (const Cell& cell : ordered) {
        const auto key = cell.isSavedApplication() ? cellKey(cell) : std::nullopt;
        const auto storedKey = key ? Identifier::fixedPositionClaimKey(*key, stored) : std::nullopt;
        const auto counts = newCounts.find(cell.id);
        if (!storedKey || counts == newCounts.end()) {
            continue;
        }
        const auto oldEntry = oldCounts.find(cell.id);
        const auto [before, after] = oldEntry != oldCounts.end() ? oldEntry->second : counts->second;
        const auto [newBefore, newAfter] = counts->second;
        const std::int64_t value = stored.at(*storedKey);
        adjusted.insert_or_assign(*storedKey, value > 0 ? std::max<std::int64_t>(value + newBefore - before, 1)
                                                        : std::min<std::int64_t>(value + after - newAfter, -1));
    }
    return adjusted;
}

struct SideEntry {
    std::string key;
    std::int64_t value;
    std::int64_t order;
};

void respreadSide(std::int64_t side, const ApplicationPositions& stored, const ApplicationPositions& adjusted,
                  const std::unordered_map<std::string, std::int64_t>& baseline,
                  const std::optional<std::string>& movedKey, bool hasMovedCell, ApplicationPositions& result) {
    std::vector<SideEntry> entries;
    std::set<std::int64_t> occupied;
    for (const auto& [key, value] : stored) {
        if (positionSide(value) != side) {
            continue;
        }
        const auto before = baseline.find(Identifier::normalizedClaimKey(key));
        const std::int64_t order = before != baseline.end() && positionSide(before->second) == side
                                       ? std::abs(before->second)
                                       : std::abs(value);
        entries.push_back({key, value, order});
        if (hasMovedCell && !adjusted.contains(key)) {
            occupied.insert(std::abs(value));
        }
    }
    std::ranges::sort(entries, [](const SideEntry& a, const SideEntry& b) {
        return a.order != b.order ? a.order < b.order : plainStringLess(a.key, b.key);
    });

    std::vector<std::pair<std::string, std::int64_t>> pending;
    std::int64_t next = 0;
    const auto place = [&](std::int64_t upper, SpreadEnd end) {
        std::vector<std::int64_t> magnitudes;
        for (const auto& entry : pending) {
            magnitudes.push_back(entry.second);
        }
        const auto assigned = spreadApplicationPositions(magnitudes, next, upper, end, occupied);
        for (std::size_t index = 0; index < assigned.size(); ++index) {
            result[pending[index].first] = side * assigned[index];
        }
        if (!assigned.empty()) {
            next = assigned.back();
        }
        pending.clear();
    };
    for (const SideEntry& entry : entries) {
        if (const auto found = adjusted.find(entry.key); found != adjusted.end()) {
            pending.emplace_back(entry.key, std::abs(found->second));
            continue;
        }
        std::int64_t target = std::abs(entry.value);
        if (!hasMovedCell) {
            target = std::max(target, static_cast<std::int64_t>(pending.size()) + next + 1);
        } else if (movedKey && Identifier::claimKeysAreEquivalent(*movedKey, entry.key)) {
            continue;
        }
        place(target, SpreadEnd::beforeNextClaim);
        result[entry.key] = side * target;
        next = std::max(next, target);
    }
    place(0, SpreadEnd::tail);
}

} // namespace

AnchorCounts savedApplicationAnchorCounts(const std::vector<PalettePresentationItem>& cells,
                                          const PaletteContentPlacement& placement) {
    AnchorCounts counts;
    auto start = cells.begin();
    for (;;) {
        const auto end = std::find_if(start, cells.end(), [](const Cell& cell) { return cell.isDivider(); });
        const auto anchors = std::count_if(start, end, [&](const Cell& cell) { return isAnchor(cell, placement); });
        std::int64_t before = 0;
        for (auto cell = start; cell != end; ++cell) {
            if (cell->isSavedApplication()) {
                counts.insert_or_assign(cell->id, std::pair<std::int64_t, std::int64_t>(before, anchors - before));
            } else if (isAnchor(*cell, placement)) {
                ++before;
            }
        }
        if (end == cells.end()) {
            break;
        }
        start = std::next(end);
    }
    return counts;
}

std::vector<std::int64_t> spreadApplicationPositions(const std::vector<std::int64_t>& magnitudes, std::int64_t next,
                                                     std::int64_t upper, SpreadEnd end,
                                                     const std::set<std::int64_t>& occupied) {
    std::vector<std::int64_t> freeSlots;
    if (end == SpreadEnd::beforeNextClaim) {
        for (std::int64_t candidate = upper - 1; candidate > next && freeSlots.size() < magnitudes.size();
             --candidate) {
            if (!occupied.contains(candidate)) {
                freeSlots.push_back(candidate);
            }
        }
        std::ranges::reverse(freeSlots);
    }
    std::vector<std::int64_t> assigned;
    assigned.reserve(magnitudes.size());
    std::int64_t previous = next;
    for (std::size_t index = 0; index < magnitudes.size(); ++index) {
        std::int64_t magnitude = std::max(magnitudes[index], previous + 1);
        if (index < freeSlots.size()) {
            magnitude = std::min(magnitude, freeSlots[index]);
        }
        while (occupied.contains(magnitude)) {
            ++magnitude;
        }
        assigned.push_back(magnitude);
        previous = magnitude;
    }
    return assigned;
}

ApplicationPositions reconciledApplicationPositions(const ApplicationPositions& positions,
                                                    const std::vector<PalettePresentationItem>& baseline,
                                                    const std::vector<PalettePresentationItem>& ordered,
                                                    const PaletteContentPlacement& placement) {
    const ApplicationPositions stored = normalizedFixedApplicationPositions(positions);
    ApplicationPositions result = stored;
    const ApplicationPositions adjusted =
        adjustedSavedPositions(stored, ordered, savedApplicationAnchorCounts(baseline, placement),
                               savedApplicationAnchorCounts(ordered, placement));
    const auto before = baselinePositions(baseline);

    std::optional<std::string> movedKey;
    if (placement.movedItemID) {
        const auto moved =
            std::ranges::find_if(ordered, [&](const Cell& cell) { return cell.id == *placement.movedItemID; });
        movedKey = moved != ordered.end() ? moved->effectiveApplicationClaimKey() : std::nullopt;
    }
    for (const std::int64_t side : {1, -1}) {
        if (std::ranges::any_of(adjusted, [&](const auto& entry) { return positionSide(entry.second) == side; })) {
            respreadSide(side, stored, adjusted, before, movedKey, placement.movedItemID.has_value(), result);
        }
    }
    return uniqueFixedApplicationPositions(result);
}

} // namespace zelmar
