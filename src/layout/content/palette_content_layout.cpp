#include "layout/content/palette_content_layout.h"

#include "foundation/text/text.h"
#include "model/items/palette_item_list.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;
using Identifier = ApplicationGroupingIdentifier;

bool isSpacerKind(const PaletteItemKind& kind) {
    return kind == PaletteItemKind::spacer || kind == PaletteItemKind::smallSpacer ||
           kind == PaletteItemKind::flexibleSpacer;
}

bool makesCellWithoutResolution(const PaletteItemKind& kind) {
    return isSpacerKind(kind) || kind == PaletteItemKind::shortcut || kind == PaletteItemKind::trash ||
           kind == PaletteItemKind::divider;
}

std::optional<Cell> pinnedCell(const PaletteItem& item, const std::map<Uuid, const ResolvedItem*>& resolved) {
    const CellID id = CellID::paletteItem(item.id);
    if (isSpacerKind(item.kind)) {
        return Cell{Cell::Spacer{item}, id};
    }
    if (item.kind == PaletteItemKind::shortcut) {
        return Cell{Cell::Shortcut{item}, id};
    }
    if (item.kind == PaletteItemKind::trash) {
        return Cell{Cell::Trash{item}, id};
    }
    const auto found = resolved.find(item.id);
    return found == resolved.end() ? std::nullopt : std::optional(Cell{Cell::File{*found->second}, id});
}

bool matchesBundleIdentifier(std::string_view a, std::string_view b) {
    return a == b || lowercased(a) == lowercased(b);
}

bool listMatches(const std::vector<std::string>& list, std::string_view bundleIdentifier) {
    return std::ranges::any_of(
        list, [&](const std::string& entry) { return matchesBundleIdentifier(entry, bundleIdentifier); });
}

// Saved-application cells for the fixed positions that no pinned application holds.
std::vector<Cell> claimCells(const PaletteConfiguration& configuration,
                             const std::vector<ResolvedItem>& resolvedItems) {
    std::unordered_set<Identifier> pinned;
    for (const ResolvedItem& resolved : resolvedItems) {
        if (resolved.item.kind != PaletteItemKind::app) {
            continue;
        }
        if (auto identity =
                Identifier::make(resolved.applicationBundleIdentifier, resolved.applicationCustomizationOverride)) {
            pinned.insert(std::move(*identity));
        }
    }
    std::vector<std::string> keys;
    for (const auto& [key, position] : configuration.runningApplicationPositions) {
        if (!pinned.contains(Identifier::fromClaimKey(key))) {
            keys.push_back(key);
        }
    }
    std::ranges::stable_sort(keys, plainStringLess);

    std::vector<Cell> cells;
    for (const std::string& key : keys) {
        const auto position = Identifier::fixedPosition(key, configuration.runningApplicationPositions);
        const Identifier identifier = Identifier::fromClaimKey(key);
        const auto saved = configuration.savedApplicationDescriptor(key);
        if (!position || (identifier.isCustom() && !saved)) {
            continue;
        }
        const std::string bundleIdentifier = identifier.isCustom() ? saved->bundleIdentifier : key;
        if (bundleIdentifier.empty() || !allowsRunningApplication(configuration, bundleIdentifier, {})) {
            continue;
        }
        Cell cell{Cell::SavedApplication{
                      saved.value_or(SavedApplicationDescriptor{bundleIdentifier, bundleIdentifier, std::nullopt})},
                  identifier.isCustom() ? CellID::customApplication(identifier.text())
                                        : CellID::applicationBundle(lowercased(key))};
        cell.fixedApplicationPosition = position;
        cell.applicationClaimKey = key;
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::int64_t rawSlot(const Cell& cell, std::int64_t count) {
    const std::int64_t position = cell.fixedApplicationPosition.value_or(0);
    return position > 0 ? position - 1 : count + position + 1;
}

std::string nameKey(const Cell& cell) {
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content)) {
        return running->application.id.bundleIdentifier.value_or("");
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&cell.content)) {
        return saved->descriptor.bundleIdentifier;
    }
    return {};
}

bool fixedPositionCellPrecedes(const Cell& a, const Cell& b, std::int64_t count) {
    const std::int64_t slotA = rawSlot(a, count);
    const std::int64_t slotB = rawSlot(b, count);
    if (slotA != slotB) {
        return slotA < slotB;
    }
    const std::int64_t positionA = a.fixedApplicationPosition.value_or(0);
    const std::int64_t positionB = b.fixedApplicationPosition.value_or(0);
    if ((positionA > 0) != (positionB > 0)) {
        return positionB < positionA;
    }
    return plainStringLess(nameKey(a), nameKey(b));
}

} // namespace

bool allowsRunningApplication(const PaletteConfiguration& configuration,
                              const std::optional<std::string>& bundleIdentifier,
                              const std::set<std::string>& excludedBundleIdentifiers) {
    const bool excludeMode = configuration.runningApplicationFilterMode == RunningApplicationFilterMode::exclude;
    if (!bundleIdentifier) {
        return excludeMode;
    }
    if (std::ranges::any_of(excludedBundleIdentifiers, [&](const std::string& entry) {
            return matchesBundleIdentifier(entry, *bundleIdentifier);
        })) {
        return false;
    }
    return excludeMode ? !listMatches(configuration.excludedRunningApplicationBundleIdentifiers, *bundleIdentifier)
                       : listMatches(configuration.includedRunningApplicationBundleIdentifiers, *bundleIdentifier);
}

std::vector<PalettePresentationItem>
PaletteContentLayout::insertingFixedPositionCells(const std::vector<PalettePresentationItem>& positionedCells,
                                                  const std::vector<PalettePresentationItem>& baseCells) {
    if (positionedCells.empty()) {
        return baseCells;
    }
    const auto count = static_cast<std::int64_t>(baseCells.size());
    std::vector<std::vector<Cell>> buckets(baseCells.size() + 1);
    for (const Cell& cell : positionedCells) {
        const std::int64_t position = cell.fixedApplicationPosition.value_or(0);
        if (position == 0) {
            continue;
        }
        const std::int64_t bucket =
            position > 0 ? std::min(position - 1, count) : std::max<std::int64_t>(count + position + 1, 0);
        buckets[static_cast<std::size_t>(bucket)].push_back(cell);
    }
    std::vector<Cell> result;
    for (std::size_t slot = 0; slot < buckets.size(); ++slot) {
        std::ranges::stable_sort(buckets[slot],
                                 [&](const Cell& a, const Cell& b) { return fixedPositionCellPrecedes(a, b, count); });
        result.insert(result.end(), buckets[slot].begin(), buckets[slot].end());
        if (slot < baseCells.size()) {
            result.push_back(baseCells[slot]);
        }
    }
    return result;
}

PaletteContentLayout PaletteContentLayout::build(const PaletteConfiguration& configuration,
                                                 const std::vector<ResolvedItem>& resolvedItems) {
    const std::int64_t sectionCount = paletteSectionCount(configuration.items);
    const auto runIndex = static_cast<std::size_t>(
        std::min(sectionCount, std::max<std::int64_t>(configuration.runningApplicationSection, 1)) - 1);
    std::map<Uuid, const ResolvedItem*> resolved;
    for (const ResolvedItem& item : resolvedItems) {
        resolved.emplace(item.item.id, &item);
    }

    std::vector<std::vector<Cell>> sections(static_cast<std::size_t>(sectionCount));
    std::vector<const PaletteItem*> dividers;
    std::set<Uuid> pinnedResolvable;
    for (const PaletteItem& item : configuration.items) {
        if (item.kind == PaletteItemKind::divider) {
            dividers.push_back(&item);
            continue;
        }
        if (!makesCellWithoutResolution(item.kind)) {
            pinnedResolvable.insert(item.id);
        }
        if (auto cell = pinnedCell(item, resolved)) {
            sections[dividers.size()].push_back(std::move(*cell));
        }
    }
    for (const ResolvedItem& item : resolvedItems) {
        if (!pinnedResolvable.contains(item.item.id)) {
            Cell cell{Cell::File{item}, CellID::paletteItem(item.item.id)};
            if (configuration.includesRunningApplications) {
                cell.fixedApplicationPosition = item.item.savedPosition;
            }
            sections[runIndex].push_back(std::move(cell));
        }
    }
    if (configuration.includesRunningApplications) {
        sections[runIndex] = insertingFixedPositionCells(claimCells(configuration, resolvedItems), sections[runIndex]);
    }

    PaletteContentLayout layout;
    for (std::size_t index = 0; index < sections.size(); ++index) {
        if (index > 0) {
            const PaletteItem& divider = *dividers[index - 1];
            layout.items.push_back(Cell{Cell::Divider{divider}, CellID::paletteItem(divider.id)});
        }
        layout.items.insert(layout.items.end(), sections[index].begin(), sections[index].end());
    }
    return layout;
}

} // namespace zelmar
