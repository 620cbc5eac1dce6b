/*
 * Builds the palette's flat list of cells from the configuration, the resolved items and the
 * running applications, and records which cells are hidden or excluded from placement. `build`
 * removes duplicate inputs, matches pinned items to running applications, and prepares the running
 * section ahead of the others. It then appends the sections from first to last with a divider
 * between neighbours. Content equal to the last layout's is taken from there. The lookup tables
 * point into the arguments, including `reusable`, so these must stay alive and unchanged until the
 * build returns.
 */
#include "layout/content/palette_content_layout.h"

#include <algorithm>
#include <memory_resource>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "layout/content/pinned_item_cell.h"
#include "layout/content/running/fresh_application_ownership.h"
#include "layout/content/running/pinned_application_matching.h"
#include "layout/content/running/running_application_section.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

// The build's lookup tables take their nodes from one block that is released with the build: a
// build fills several tables of a few hundred entries and only looks them up.
constexpr std::size_t kTableBlockBytes = 96 * 1024;

// What the build works from: each pinned item and resolved item once, first occurrence kept. The
// items are shares of the configuration's list, so that their cells copy none.
struct Inputs {
    std::vector<SharedPaletteItem> items;
    // Into `items`, which is reserved in full first.
    std::vector<const SharedPaletteItem*> dividers;
    // These pointers, like those in `resolvedByID`, lead into the caller's list of resolved items;
    // nothing is copied.
    std::vector<const ResolvedItem*> resolvedItems;
    std::pmr::unordered_map<Uuid, const ResolvedItem*> resolvedByID;
    std::pmr::unordered_set<Uuid> configuredIDs;

    Inputs(const PaletteConfiguration& configuration, const std::vector<ResolvedItem>& resolved,
           std::pmr::memory_resource& tables)
        : resolvedByID(&tables), configuredIDs(&tables) {
        configuredIDs.reserve(configuration.items.size());
        resolvedByID.reserve(resolved.size());
        items.reserve(configuration.items.size());
        for (std::size_t index = 0; index < configuration.items.size(); ++index) {
            const PaletteItem& item = configuration.items[index];
            if (configuredIDs.insert(item.id).second) {
                items.push_back(SharedPaletteItem::inList(configuration.items, index));
                if (item.kind == PaletteItemKind::divider) {
                    dividers.push_back(&items.back());
                }
            }
        }
        resolvedItems.reserve(resolved.size());
        for (const ResolvedItem& item : resolved) {
            if (resolvedByID.try_emplace(item.item->id, &item).second) {
                resolvedItems.push_back(&item);
            }
        }
    }

    // Dividers separate sections, so two of them make three sections. Without dividers there is
    // still one, which gives the clamping of section numbers a valid range.
    std::size_t sectionCount() const { return dividers.size() + 1; }
};

// The cells of the last layout by identifier, whose contents equal new ones may share.
class ReusableCells {
public:
    ReusableCells(const PaletteContentLayout* layout, std::pmr::memory_resource& tables) : byID_(&tables) {
        // Without a last layout the table stays empty, every `find` misses and all contents are
        // made new.
        if (!layout) {
            return;
        }
        byID_.reserve(layout->items.size());
        for (const Cell& cell : layout->items) {
            byID_.try_emplace(&cell.id, &cell);
        }
    }

    const Cell* find(const CellID& id) const {
        const auto found = byID_.find(&id);
        return found == byID_.end() ? nullptr : found->second;
    }

    // `cell`'s content is the reusable cell's when the two are equal.
    void share(Cell& cell) const {
        if (const Cell* reusable = find(cell.id); reusable && cell.content == reusable->content) {
            cell.content = reusable->content;
        }
    }

private:
    // Keyed by the identifiers in the last layout, which outlives the build, so none is copied.
    struct IDHash {
        // Hash and equality look through the pointer. Comparing addresses instead would never
        // match a new cell's identifier with the equal one in the last layout.
        std::size_t operator()(const CellID* id) const { return id->hash(); }
    };
    struct IDEqual {
        bool operator()(const CellID* a, const CellID* b) const { return *a == *b; }
    };
    std::pmr::unordered_map<const CellID*, const Cell*, IDHash, IDEqual> byID_;
};

// Makes the cells of resolved items. It keeps references to the match and the reusable cells, so
// both must outlive it.
class CellMaker {
public:
    CellMaker(const PaletteConfiguration& configuration, const PinnedApplicationMatch& match,
              const ReusableCells& reusable)
        : includesRunningApplications_(configuration.includesRunningApplications), match_(match), reusable_(reusable) {}

    // A resolved item's cell: the running application it shows, else the file. A running cell
    // carries the item's saved position when `positioned`. An unchanged content is taken from the
    // reusable cell before a copy of the resolution is made.
    Cell resolvedCell(const ResolvedItem& resolved, bool positioned) const {
        CellID id = CellID::paletteItem(resolved.item->id);
        const Cell* reusable = reusable_.find(id);
        const auto owner = match_.ownerOf.find(resolved.item->id);
        if (owner == match_.ownerOf.end()) {
            const auto* file = reusable ? std::get_if<Cell::File>(&reusable->content.value()) : nullptr;
            return file && file->resolved == resolved ? Cell{reusable->content, std::move(id)}
                                                      : Cell{Cell::File{resolved}, std::move(id)};
        }
        const auto* running = reusable ? std::get_if<Cell::RunningApplication>(&reusable->content.value()) : nullptr;
        // Both the application and the resolution must be unchanged for the old content to serve;
        // a difference in either one makes a new content.
        Cell cell = running && *running->application == *owner->second && running->backingItem == resolved
                        ? Cell{reusable->content, std::move(id)}
                        : Cell{Cell::RunningApplication{*owner->second, resolved}, std::move(id)};
        // The position belongs to the cell and not to its content, so it is set on reused and new
        // contents alike. It stays unset when the palette does not include running applications.
        if (positioned && includesRunningApplications_) {
            cell.fixedApplicationPosition = resolved.item->savedPosition;
        }
        return cell;
    }

private:
    bool includesRunningApplications_;
    const PinnedApplicationMatch& match_;
    const ReusableCells& reusable_;
};

// Editing shows everything. Otherwise saved applications are hidden, and so are unmounted volumes
// whose item asks for it. A cell without a resolved item passes the volume test and stays visible.
bool isVisible(const Cell& cell, bool isEditing) {
    if (isEditing) {
        return true;
    }
    if (cell.isSavedApplication()) {
        return false;
    }
    const ResolvedItem* resolved = cell.resolvedItem();
    return !(resolved && resolved->item->kind == PaletteItemKind::volume &&
             resolved->status == ResolvedItem::Status::unmounted && resolved->item->hideWhenNotMounted);
}

// The injected cells of each section, the section numbers clamped, in ascending order of number.
std::vector<std::vector<const Cell*>> additionalCells(const PaletteContentSources& sources, std::size_t sectionCount) {
    std::vector<std::vector<const Cell*>> sections(sectionCount);
    for (const auto& [number, cells] : sources.additionalSectionItems) {
        // With three sections, numbers -4 and 0 land in section 1 and number 9 in section 3, so no
        // injected cell is lost to a number out of range.
        const std::int64_t section =
            std::min(static_cast<std::int64_t>(sectionCount), std::max<std::int64_t>(number, 1));
        for (const Cell& cell : cells) {
            sections[static_cast<std::size_t>(section - 1)].push_back(&cell);
        }
    }
    return sections;
}

// Collects the palette's cells in order, each identifier once, with the hidden and excluded ones.
class LayoutAssembly {
public:
    LayoutAssembly(std::size_t capacity, bool isEditing, const ReusableCells& reusable,
                   std::pmr::memory_resource& tables)
        : isEditing_(isEditing), reusable_(reusable), placed_(&tables) {
        layout_.items.reserve(capacity);
        placed_.reserve(capacity);
    }

    void append(Cell cell, bool excluded = false) {
        // The first cell with an identifier wins, and a later one is dropped before it can touch
        // the hidden or excluded sets. Since sections are appended in order, an injected cell can
        // displace a pinned cell of a later section.
        if (!placed_.insert(cell.id).second) {
            return;
        }
        reusable_.share(cell);
        if (!isVisible(cell, isEditing_)) {
            layout_.hiddenItemIDs.insert(cell.id);
        }
        if (excluded || cell.isHandoff()) {
            layout_.placementExcludedItemIDs.insert(cell.id);
        }
        layout_.items.push_back(std::move(cell));
    }

    // Injected cells end their section, before a Trash that ends the last section.
    void appendInjected(const std::vector<const Cell*>& cells, std::size_t sectionStart, bool isLastSection) {
        std::optional<Cell> trash;
        auto& items = layout_.items;
        // The size test limits the search to this section: if it is empty, a Trash that ended the
        // section before it stays where it is.
        if (isLastSection && items.size() > sectionStart &&
            std::holds_alternative<Cell::Trash>(items.back().content.value())) {
            trash = std::move(items.back());
            items.pop_back();
        }
        for (const Cell* cell : cells) {
            append(*cell, true);
        }
        // The Trash goes back directly, not through `append`, which would drop it because its
        // identifier is already in `placed_`. A section of a and Trash with x injected becomes a,
        // x, Trash.
        if (trash) {
            items.push_back(std::move(*trash));
        }
    }

    std::size_t size() const { return layout_.items.size(); }
    // The span views the list itself, so it must be used before the next append.
    std::span<const Cell> cellsFrom(std::size_t start) const { return std::span(layout_.items).subspan(start); }
    PaletteContentLayout take(const SharedPaletteItem* hiddenDivider) {
        // The divider keeps its cell in the list and is only marked as hidden.
        if (hiddenDivider) {
            layout_.hiddenItemIDs.insert(CellID::paletteItem((*hiddenDivider)->id));
        }
        return std::move(layout_);
    }

private:
    bool isEditing_;
    const ReusableCells& reusable_;
    PaletteContentLayout layout_;
    std::pmr::unordered_set<CellID> placed_;
};

// The divider hidden with a running section that shows nothing: the one after it, else the one
// before it.
const SharedPaletteItem* hiddenDivider(const PaletteConfiguration& configuration, const Inputs& inputs,
                                       std::span<const Cell> runningSection, std::size_t runIndex, bool isEditing) {
    // Fewer than two sections means there is no divider to hide. An empty running section counts
    // as showing nothing, because `any_of` is false for an empty range.
    if (isEditing || !configuration.includesRunningApplications || inputs.sectionCount() < 2 ||
        std::ranges::any_of(runningSection, [](const Cell& cell) { return isVisible(cell, false); })) {
        return nullptr;
    }
    // With two dividers, running index 0 hides divider 0 and index 1 hides divider 1. Index 2, the
    // last section, has none after it and hides divider 1 as well.
    return runIndex < inputs.dividers.size() ? inputs.dividers[runIndex] : inputs.dividers[runIndex - 1];
}

} // namespace

PaletteContentLayout PaletteContentLayout::build(const PaletteConfiguration& configuration,
                                                 const std::vector<ResolvedItem>& resolvedItems,
                                                 const PaletteContentSources& sources,
                                                 const PaletteContentLayout* reusable) {
    // Declared ahead of the tables that allocate from it, so it is destroyed after them. It gives
    // memory back only at its own end, and takes further blocks if the first one fills up.
    std::pmr::monotonic_buffer_resource tables(kTableBlockBytes);
    const Inputs inputs(configuration, resolvedItems, tables);
    const ReusableCells reusableCells(reusable, tables);
    // The configured section counts from 1 and is clamped: with three sections, 0 gives index 0, 2
    // gives index 1 and 7 gives index 2.
    const std::size_t runIndex =
        static_cast<std::size_t>(std::min(static_cast<std::int64_t>(inputs.sectionCount()),
                                          std::max<std::int64_t>(configuration.runningApplicationSection, 1)) -
                                 1);

    std::optional<PaletteApplicationOwnershipSnapshot> fresh;
    if (!sources.ownershipSnapshot) {
        fresh = freshApplicationOwnership(configuration, inputs.resolvedItems, sources.runningApplications);
    }
    // The reference leads to either the caller's snapshot or the local `fresh`, which lives until
    // the build ends.
    const PaletteApplicationOwnershipSnapshot& snapshot = fresh ? *fresh : *sources.ownershipSnapshot;
    const PinnedApplicationMatch match =
        matchPinnedApplications(inputs.resolvedItems, sources.runningApplications, snapshot.applicationItemHolders,
                                snapshot.supersededBackgroundApplications);
    const CellMaker maker(configuration, match, reusableCells);

    // The running section is built first; the other sections go straight into the result.
    std::vector<std::vector<const SharedPaletteItem*>> sectionItems(inputs.sectionCount());
    // Counts the dividers passed so far. `inputs.items` and `inputs.dividers` hold the same
    // distinct dividers, so the index stays below `sectionCount()`.
    std::size_t section = 0;
    for (const SharedPaletteItem& item : inputs.items) {
        if (item->kind == PaletteItemKind::divider) {
            ++section;
        } else {
            sectionItems[section].push_back(&item);
        }
    }
    // The resolution is looked up only when `unresolvedItemCell` makes no cell. An item that has
    // neither is left out of the layout.
    const auto pinnedCell = [&](const SharedPaletteItem& item, bool positioned) -> std::optional<Cell> {
        if (auto cell = unresolvedItemCell(item)) {
            return cell;
        }
        const auto resolved = inputs.resolvedByID.find(item->id);
        return resolved != inputs.resolvedByID.end() ? std::optional(maker.resolvedCell(*resolved->second, positioned))
                                                     : std::nullopt;
    };

    std::vector<Cell> running;
    running.reserve(sectionItems[runIndex].size() + inputs.resolvedItems.size() + sources.runningApplications.size() +
                    configuration.runningApplicationPositions.size() + 1);
    for (const SharedPaletteItem* item : sectionItems[runIndex]) {
        if (auto cell = pinnedCell(*item, true)) {
            running.push_back(std::move(*cell));
        }
    }
    // Resolved items whose item is not configured (a divider among them could only split the section).
    for (const ResolvedItem* resolved : inputs.resolvedItems) {
        if (!inputs.configuredIDs.contains(resolved->item->id) && resolved->item->kind != PaletteItemKind::divider) {
            auto cell = unresolvedItemCell(resolved->item);
            running.push_back(cell ? std::move(*cell) : maker.resolvedCell(*resolved, true));
        }
    }
    // Gathered from all resolved items, not only those in the running section.
    std::vector<const ResolvedItem*> pinnedApplications;
    std::ranges::copy_if(inputs.resolvedItems, std::back_inserter(pinnedApplications),
                         [](const ResolvedItem* resolved) { return resolved->item->kind == PaletteItemKind::app; });
    running = buildRunningApplicationSection(configuration, std::move(running), match.unclaimed, sources,
                                             pinnedApplications, snapshot.customClaimHolders);
    // Added after the section is built, so it follows all of that section's cells and precedes the
    // injected ones.
    if (configuration.showsHandoffActivities && sources.handoffActivity) {
        running.push_back(Cell{Cell::Handoff{*sources.handoffActivity}, CellID::handoff()});
    }

    const auto injected = additionalCells(sources, inputs.sectionCount());
    // An upper bound, since duplicates and items without a cell only lower the count. The running
    // section's pinned items are already counted in `running`.
    std::size_t capacity = inputs.dividers.size() + running.size();
    for (std::size_t index = 0; index < sectionItems.size(); ++index) {
        capacity += injected[index].size() + (index == runIndex ? 0 : sectionItems[index].size());
    }
    LayoutAssembly assembly(capacity, sources.isEditing, reusableCells, tables);
    const SharedPaletteItem* hidden = nullptr;
    for (std::size_t index = 0; index < sectionItems.size(); ++index) {
        if (index > 0) {
            const SharedPaletteItem& divider = *inputs.dividers[index - 1];
            assembly.append(Cell{Cell::Divider{divider}, CellID::paletteItem(divider->id)});
        }
        // Taken after the divider is appended, so that the Trash and visibility tests see only
        // this section's own cells.
        const std::size_t start = assembly.size();
        if (index == runIndex) {
            for (Cell& cell : running) {
                assembly.append(std::move(cell));
            }
        } else {
            for (const SharedPaletteItem* item : sectionItems[index]) {
                if (auto cell = pinnedCell(*item, false)) {
                    assembly.append(std::move(*cell));
                }
            }
        }
        assembly.appendInjected(injected[index], start, index + 1 == sectionItems.size());
        if (index == runIndex) {
            // Asked once the injected cells are in place: a single visible one among them keeps
            // the divider shown.
            hidden = hiddenDivider(configuration, inputs, assembly.cellsFrom(start), runIndex, sources.isEditing);
        }
    }
    return assembly.take(hidden);
}

} // namespace zelmar
