#include "layout/content/palette_content_placement.h"

#include "model/applications/fixed_application_positions.h"

#include <algorithm>

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

const ResolvedItem* resolvedItemOf(const Cell& cell) {
    if (const auto* file = std::get_if<Cell::File>(&cell.content)) {
        return &file->resolved;
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content)) {
        return running->backingItem ? &*running->backingItem : nullptr;
    }
    return nullptr;
}

bool isDivider(const Cell& cell) {
    return std::holds_alternative<Cell::Divider>(cell.content);
}

bool sameCellOrder(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    return std::ranges::equal(a, b, [](const Cell& x, const Cell& y) { return x.id == y.id; });
}

// The cells that count for positions in one section.
std::vector<std::size_t> countedCells(const std::vector<Cell>& ordered, const std::vector<std::size_t>& section,
                                      const PaletteContentPlacement& placement) {
    std::vector<std::size_t> counted;
    for (const std::size_t index : section) {
        const Cell& cell = ordered[index];
        if (cell.id.kind == PalettePresentationItemID::Kind::handoff ||
            placement.placementExcludedItemIDs.contains(cell.id) ||
            (placement.runtimePlacementBaseline && std::holds_alternative<Cell::SavedApplication>(cell.content))) {
            continue;
        }
        counted.push_back(index);
    }
    return counted;
}

// The position an application cell at `index` of `count` counted cells takes, keeping the side of
// its stored position; nothing when the baseline shows it already stands where that names.
std::optional<std::int64_t> writtenApplicationPosition(std::int64_t stored, std::int64_t index, std::int64_t count,
                                                       bool hasBaseline) {
    if (hasBaseline) {
        const std::int64_t slot = std::min(stored >= 1 ? stored : std::max<std::int64_t>(stored + count, 0) + 1, count);
        if (slot == index + 1) {
            return std::nullopt;
        }
    }
    const std::int64_t leading = std::min(count, index + 1);
    return stored >= 1 ? leading : leading - count - 1;
}

std::vector<PaletteItem> reorderedItems(const std::vector<PaletteItem>& items, const std::vector<Cell>& ordered) {
    std::map<Uuid, const PaletteItem*> byID;
    for (const PaletteItem& item : items) {
        byID.emplace(item.id, &item);
    }
    std::set<Uuid> met;
    std::vector<const PaletteItem*> newOrder;
    for (const Cell& cell : ordered) {
        const auto item = cell.paletteItem();
        if (item && met.insert(item->id).second) {
            if (const auto found = byID.find(item->id); found != byID.end()) {
                newOrder.push_back(found->second);
            }
        }
    }
    std::vector<PaletteItem> result;
    auto next = newOrder.begin();
    for (const PaletteItem& item : items) {
        result.push_back(met.contains(item.id) && next != newOrder.end() ? **next++ : item);
    }
    return result;
}

// The claim keys of the pinned application items that have cells.
std::set<std::string> pinnedClaimKeys(const std::vector<Cell>& ordered) {
    std::set<std::string> keys;
    for (const Cell& cell : ordered) {
        if (auto key = pinnedApplicationClaimKey(cell)) {
            keys.insert(std::move(*key));
        }
    }
    return keys;
}

// The indices of the cells of each section, in order; dividers separate sections.
std::vector<std::vector<std::size_t>> sectionsOf(const std::vector<Cell>& ordered) {
    std::vector<std::vector<std::size_t>> sections(1);
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        if (isDivider(ordered[index])) {
            sections.emplace_back();
        } else {
            sections.back().push_back(index);
        }
    }
    return sections;
}

// The cell that stands for each stored claim: the last one with a fixed position, else the first.
std::map<std::string, std::size_t> representativeCells(const std::vector<Cell>& ordered,
                                                       const ApplicationPositions& positions) {
    std::map<std::string, std::size_t> representatives;
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        const Cell& cell = ordered[index];
        const auto key = cell.paletteItem() ? std::nullopt : cell.effectiveApplicationClaimKey();
        const auto stored = key ? Identifier::fixedPositionClaimKey(*key, positions) : std::nullopt;
        if (stored && (!representatives.contains(*stored) || cell.fixedApplicationPosition)) {
            representatives[*stored] = index;
        }
    }
    return representatives;
}

// The positions a write-back computes, section by section.
struct PositionWrite {
    ApplicationPositions applicationPositions;
    std::map<std::string, std::size_t> representatives;
    std::map<Uuid, std::int64_t> savedPositions;
};

// One counted cell of a section: its index among all cells and among the section's counted ones.
struct CountedCell {
    std::size_t cellIndex;
    std::int64_t index;
    std::int64_t count;
};

// A pinned item counts from the end its sign names.
void writeSavedPosition(const PaletteContentPlacement& placement, const PaletteItem& item, const CountedCell& at,
                        PositionWrite& write) {
    const auto sign = placement.savedPositionSigns.find(item.id);
    const std::int64_t side = sign != placement.savedPositionSigns.end() ? sign->second : item.savedPosition;
    write.savedPositions.emplace(item.id, side < 0 ? -(at.count - at.index) : at.index + 1);
}

// An application of the running section takes its cell's position when the cell stands for its claim.
void writeApplicationPosition(const PaletteContentPlacement& placement, const Cell& cell, const CountedCell& at,
                              PositionWrite& write) {
    const auto claimKey = cell.effectiveApplicationClaimKey();
    const auto stored =
        claimKey ? Identifier::fixedPositionClaimKey(*claimKey, write.applicationPositions) : std::nullopt;
    if (!stored || write.representatives[*stored] != at.cellIndex) {
        return;
    }
    if (const auto written = writtenApplicationPosition(write.applicationPositions.at(*stored), at.index, at.count,
                                                        placement.runtimePlacementBaseline.has_value())) {
        write.applicationPositions[*stored] = clampedApplicationPosition(*written, *stored);
    }
}

void writeSection(const PaletteContentPlacement& placement, const std::vector<std::size_t>& counted,
                  bool isRunningSection, PositionWrite& write) {
    const auto count = static_cast<std::int64_t>(counted.size());
    for (std::int64_t index = 0; index < count; ++index) {
        const CountedCell at{counted[static_cast<std::size_t>(index)], index, count};
        const Cell& cell = placement.items[at.cellIndex];
        if (const auto item = cell.paletteItem()) {
            writeSavedPosition(placement, *item, at, write);
        } else if (isRunningSection && cell.isRunningOrSavedApplication()) {
            writeApplicationPosition(placement, cell, at, write);
        }
    }
}

} // namespace

ApplicationPositions claimPositionsExcludingClaims(const ApplicationPositions& positions,
                                                   const std::set<std::string>& claimKeys) {
    ApplicationPositions kept;
    for (const auto& [key, position] : positions) {
        if (!claimKeys.contains(Identifier::normalizedClaimKey(key))) {
            kept.emplace(key, position);
        }
    }
    return kept;
}

std::optional<std::string> pinnedApplicationClaimKey(const PalettePresentationItem& cell) {
    const auto item = cell.paletteItem();
    if (!item || item->kind != PaletteItemKind::app) {
        return std::nullopt;
    }
    const ResolvedItem* resolved = resolvedItemOf(cell);
    if (!cell.applicationClaimKey && resolved && !resolved->applicationCustomizationOverride.isSettled()) {
        return std::nullopt;
    }
    const auto key = cell.effectiveApplicationClaimKey();
    return key ? std::optional(Identifier::normalizedClaimKey(*key)) : std::nullopt;
}

void PaletteContentPlacement::applyToConfiguration(PaletteConfiguration& configuration) const {
    PositionWrite write;
    write.applicationPositions =
        claimPositionsExcludingClaims(configuration.runningApplicationPositions, pinnedClaimKeys(items));
    if (runtimePlacementBaseline && savedPositionSigns.empty() && sameCellOrder(*runtimePlacementBaseline, items)) {
        configuration.runningApplicationPositions = normalizedFixedApplicationPositions(write.applicationPositions);
        return;
    }
    write.representatives = representativeCells(items, write.applicationPositions);
    for (const auto& [key, index] : write.representatives) {
        configuration.recordSavedApplication(items[index], key);
    }
    const std::vector<std::vector<std::size_t>> sections = sectionsOf(items);
    for (std::size_t number = 1; number <= sections.size(); ++number) {
        const bool isRunningSection = static_cast<std::int64_t>(number) == configuration.runningApplicationSection;
        writeSection(*this, countedCells(items, sections[number - 1], *this), isRunningSection, write);
    }
    configuration.items = reorderedItems(configuration.items, items);
    configuration.clampSectionsToItems();
    for (PaletteItem& item : configuration.items) {
        if (const auto found = write.savedPositions.find(item.id); found != write.savedPositions.end()) {
            item.savedPosition = found->second;
        }
    }
    configuration.runningApplicationPositions = normalizedFixedApplicationPositions(write.applicationPositions);
}

} // namespace zelmar
