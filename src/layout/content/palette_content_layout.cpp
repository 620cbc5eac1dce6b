#include "layout/content/palette_content_layout.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "layout/content/fresh_application_ownership.h"
#include "layout/content/pinned_application_matching.h"
#include "layout/content/pinned_item_cell.h"
#include "layout/content/running_application_section.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

// What the build works from: each pinned item and resolved item once, first occurrence kept.
struct Inputs {
    std::vector<const PaletteItem*> items;
    std::vector<const PaletteItem*> dividers;
    std::vector<const ResolvedItem*> resolvedItems;
    std::unordered_map<Uuid, const ResolvedItem*> resolvedByID;
    std::unordered_set<Uuid> configuredIDs;

    Inputs(const PaletteConfiguration& configuration, const std::vector<ResolvedItem>& resolved) {
        items.reserve(configuration.items.size());
        for (const PaletteItem& item : configuration.items) {
            if (configuredIDs.insert(item.id).second) {
                items.push_back(&item);
                if (item.kind == PaletteItemKind::divider) {
                    dividers.push_back(&item);
                }
            }
        }
        resolvedItems.reserve(resolved.size());
        for (const ResolvedItem& item : resolved) {
            if (resolvedByID.try_emplace(item.item.id, &item).second) {
                resolvedItems.push_back(&item);
            }
        }
    }

    std::size_t sectionCount() const { return dividers.size() + 1; }
};

class CellMaker {
public:
    CellMaker(const PaletteConfiguration& configuration, const PinnedApplicationMatch& match)
        : includesRunningApplications_(configuration.includesRunningApplications), match_(match) {}

    // A resolved item's cell: the running application it shows, else the file. A running cell
    // carries the item's saved position when `positioned`.
    Cell resolvedCell(const ResolvedItem& resolved, bool positioned) const {
        const CellID id = CellID::paletteItem(resolved.item.id);
        const auto owner = match_.ownerOf.find(resolved.item.id);
        if (owner == match_.ownerOf.end()) {
            return Cell{Cell::File{resolved}, id};
        }
        Cell cell{Cell::RunningApplication{*owner->second, resolved}, id};
        if (positioned && includesRunningApplications_) {
            cell.fixedApplicationPosition = resolved.item.savedPosition;
        }
        return cell;
    }

private:
    bool includesRunningApplications_;
    const PinnedApplicationMatch& match_;
};

bool isVisible(const Cell& cell, bool isEditing) {
    if (isEditing) {
        return true;
    }
    if (cell.isSavedApplication()) {
        return false;
    }
    const ResolvedItem* resolved = cell.resolvedItem();
    return !(resolved && resolved->item.kind == PaletteItemKind::volume &&
             resolved->status == ResolvedItem::Status::unmounted && resolved->item.hideWhenNotMounted);
}

void insertAdditionalCells(std::vector<std::vector<Cell>>& sections, const PaletteContentSources& sources) {
    const auto sectionCount = static_cast<std::int64_t>(sections.size());
    for (const auto& [number, cells] : sources.additionalSectionItems) {
        const std::int64_t section = std::min(sectionCount, std::max<std::int64_t>(number, 1));
        std::vector<Cell>& target = sections[static_cast<std::size_t>(section - 1)];
        auto position = target.end();
        if (section == sectionCount && !target.empty() && std::holds_alternative<Cell::Trash>(target.back().content)) {
            position = std::prev(target.end());
        }
        target.insert(position, cells.begin(), cells.end());
    }
}

// The divider hidden with a running section that shows nothing: the one after it, else the one
// before it.
const PaletteItem* hiddenDivider(const PaletteConfiguration& configuration, const Inputs& inputs,
                                 const std::vector<Cell>& runningSection, std::size_t runIndex, bool isEditing) {
    if (isEditing || !configuration.includesRunningApplications || inputs.sectionCount() < 2 ||
        std::ranges::any_of(runningSection, [](const Cell& cell) { return isVisible(cell, false); })) {
        return nullptr;
    }
    return runIndex < inputs.dividers.size() ? inputs.dividers[runIndex] : inputs.dividers[runIndex - 1];
}

} // namespace

PaletteContentLayout PaletteContentLayout::build(const PaletteConfiguration& configuration,
                                                 const std::vector<ResolvedItem>& resolvedItems,
                                                 const PaletteContentSources& sources) {
    const Inputs inputs(configuration, resolvedItems);
    const std::size_t runIndex =
        static_cast<std::size_t>(std::min(static_cast<std::int64_t>(inputs.sectionCount()),
                                          std::max<std::int64_t>(configuration.runningApplicationSection, 1)) -
                                 1);

    std::optional<PaletteApplicationOwnershipSnapshot> fresh;
    if (!sources.ownershipSnapshot) {
        fresh = freshApplicationOwnership(configuration, inputs.resolvedItems, sources.runningApplications);
    }
    const PaletteApplicationOwnershipSnapshot& snapshot = fresh ? *fresh : *sources.ownershipSnapshot;
    const PinnedApplicationMatch match =
        matchPinnedApplications(inputs.resolvedItems, sources.runningApplications, snapshot.applicationItemHolders,
                                snapshot.supersededBackgroundApplications);
    const CellMaker maker(configuration, match);

    std::vector<std::vector<Cell>> sections(inputs.sectionCount());
    std::size_t section = 0;
    for (const PaletteItem* item : inputs.items) {
        if (item->kind == PaletteItemKind::divider) {
            ++section;
        } else if (auto cell = unresolvedItemCell(*item)) {
            sections[section].push_back(std::move(*cell));
        } else if (const auto resolved = inputs.resolvedByID.find(item->id); resolved != inputs.resolvedByID.end()) {
            sections[section].push_back(maker.resolvedCell(*resolved->second, section == runIndex));
        }
    }
    // Resolved items whose item is not configured (a divider among them could only split the section).
    for (const ResolvedItem* resolved : inputs.resolvedItems) {
        if (!inputs.configuredIDs.contains(resolved->item.id) && resolved->item.kind != PaletteItemKind::divider) {
            auto cell = unresolvedItemCell(resolved->item);
            sections[runIndex].push_back(cell ? std::move(*cell) : maker.resolvedCell(*resolved, true));
        }
    }

    std::vector<const ResolvedItem*> pinnedApplications;
    std::ranges::copy_if(inputs.resolvedItems, std::back_inserter(pinnedApplications),
                         [](const ResolvedItem* resolved) { return resolved->item.kind == PaletteItemKind::app; });
    sections[runIndex] = buildRunningApplicationSection(configuration, std::move(sections[runIndex]), match.unclaimed,
                                                        sources, pinnedApplications, snapshot.customClaimHolders);
    if (configuration.showsHandoffActivities && sources.handoffActivity) {
        sections[runIndex].push_back(Cell{Cell::Handoff{*sources.handoffActivity}, CellID::handoff()});
    }
    insertAdditionalCells(sections, sources);
    const PaletteItem* hidden = hiddenDivider(configuration, inputs, sections[runIndex], runIndex, sources.isEditing);

    PaletteContentLayout layout;
    std::unordered_set<CellID> placed;
    const auto append = [&](Cell cell) {
        if (placed.insert(cell.id).second) {
            if (!isVisible(cell, sources.isEditing)) {
                layout.hiddenItemIDs.insert(cell.id);
            }
            if (cell.isHandoff()) {
                layout.placementExcludedItemIDs.insert(cell.id);
            }
            layout.items.push_back(std::move(cell));
        }
    };
    for (std::size_t index = 0; index < sections.size(); ++index) {
        if (index > 0) {
            const PaletteItem& divider = *inputs.dividers[index - 1];
            append(Cell{Cell::Divider{divider}, CellID::paletteItem(divider.id)});
        }
        for (Cell& cell : sections[index]) {
            append(std::move(cell));
        }
    }
    if (hidden) {
        layout.hiddenItemIDs.insert(CellID::paletteItem(hidden->id));
    }
    for (const auto& [number, cells] : sources.additionalSectionItems) {
        for (const Cell& cell : cells) {
            if (placed.contains(cell.id)) {
                layout.placementExcludedItemIDs.insert(cell.id);
            }
        }
    }
    return layout;
}

} // namespace zelmar
