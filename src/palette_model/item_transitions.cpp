/*
 * Turns the difference between two cell lists into a two-phase animation state. begin publishes a
 * merged list with arrivals at scale 0 and departures at scale 1, start flips those scales and
 * moves the layout count to its final value, and complete drops the state and compares its target
 * with the cells of that moment. generation_ rises with each cancel and each begin that sees cells
 * come or go, which is how start and complete recognise a stale call. In between, refreshCells and
 * decorateCells replace cell contents without touching scales or generation.
 */
#include "palette_model/item_transitions.h"

#include <algorithm>
#include <unordered_map>

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

constexpr Signposter transitionSignposter{Loggers::windows};

PresentationItemIDs idsOf(const ItemTransitions::Cells& cells) {
    PresentationItemIDs ids;
    for (const Cell& cell : cells) {
        ids.insert(cell.id);
    }
    return ids;
}

// Finds cells of a presentation (whose identifiers are unique) by identifier. Lists compared with
// it mostly hold the same cells in the same places, so the cell at the same index is tried first,
// then a scan; a table is made only once many cells were not where expected.
class CellLookup {
public:
    explicit CellLookup(const ItemTransitions::Cells& cells) : cells_(cells) {}

    const Cell* find(const CellID& id, std::size_t index) {
        if (index < cells_.size() && cells_[index].id == id) {
            return &cells_[index];
        }
        // The first sixteen lookups that miss their index scan the list; the seventeenth builds
        // the table, so a long list with many moved cells costs one more pass instead of a scan
        // per cell.
        if (misses_ < kScansBeforeTable) {
            ++misses_;
            const auto found = std::ranges::find(cells_, id, &Cell::id);
            return found == cells_.end() ? nullptr : &*found;
        }
        if (byID_.empty()) {
            for (const Cell& cell : cells_) {
                byID_.try_emplace(cell.id, &cell);
            }
        }
        const auto found = byID_.find(id);
        return found == byID_.end() ? nullptr : found->second;
    }

private:
    static constexpr int kScansBeforeTable = 16;

    // Borrowed: the list has to outlive the lookup and stay unchanged, because results and table
    // entries point into it.
    const ItemTransitions::Cells& cells_;
    int misses_ = 0;
    std::unordered_map<CellID, const Cell*> byID_;
};

bool sameOrder(const ItemTransitions::Cells& a, const ItemTransitions::Cells& b) {
    return std::ranges::equal(a, b, [](const Cell& x, const Cell& y) { return x.id == y.id; });
}

} // namespace

ItemTransitions::ItemTransitions(Uuid paletteID, Uuid displayRecordID, std::function<void()> onPresentationAssigned)
    : paletteID_(paletteID), displayRecordID_(displayRecordID),
      onPresentationAssigned_(std::move(onPresentationAssigned)) {}

void ItemTransitions::suppressItemTransitions(const std::set<Uuid>& itemIDs) {
    suppressedItemTransitionIDs_.insert(itemIDs.begin(), itemIDs.end());
}

void ItemTransitions::advancePresentationAnimationStep() {
    presentationAnimationStep_.setAlwaysNotify(presentationAnimationStep_.get() + 1);
}

void ItemTransitions::assign(std::optional<ItemTransitionPresentation> presentation) {
    presentation_.set(std::move(presentation));
    if (onPresentationAssigned_) {
        onPresentationAssigned_();
    }
}

void ItemTransitions::begin(const Cells& previousItems, const Cells& newItems, bool animated,
                            const std::optional<PresentationItemIDs>& limitedTo) {
    const PresentationItemIDs oldIDs = idsOf(previousItems);
    const PresentationItemIDs newIDs = idsOf(newItems);
    PresentationItemIDs changed;
    for (const CellID& id : oldIDs) {
        if (!newIDs.contains(id)) {
            changed.insert(id);
        }
    }
    for (const CellID& id : newIDs) {
        if (!oldIDs.contains(id)) {
            changed.insert(id);
        }
    }
    // With no arrivals or departures, a held transition, its generation and the suppressions stay
    // as they are.
    if (changed.empty()) {
        if (!sameOrder(previousItems, newItems) && animated && !limitedTo) {
            advancePresentationAnimationStep();
        }
        return;
    }

    PresentationItemIDs suppressed;
    for (const CellID& id : changed) {
        const auto itemID = id.paletteItemID();
        if (itemID && suppressedItemTransitionIDs_.contains(*itemID)) {
            suppressed.insert(id);
        }
    }
    // Erased in a second pass, so that the pass above still finds a suppression when two changed
    // cells lead to the same item. This also happens when `animated` is false: a suppression
    // covers one arrival or departure and does not linger for a later one.
    for (const CellID& id : changed) {
        if (const auto itemID = id.paletteItemID()) {
            suppressedItemTransitionIDs_.erase(*itemID);
        }
    }
    PresentationItemIDs animatedIDs;
    if (animated) {
        for (const CellID& id : changed) {
            if ((!limitedTo || limitedTo->contains(id)) && !suppressed.contains(id)) {
                animatedIDs.insert(id);
            }
        }
    }

    // The number rises even if nothing will animate below, so callbacks still holding the earlier
    // generation no longer match.
    ++generation_;
    arrivingItemIDs_.setAlwaysNotify({});
    assign(std::nullopt);
    if (animatedIDs.empty()) {
        return;
    }

    PresentationItemIDs arrivals;
    PresentationItemIDs departures;
    for (const CellID& id : animatedIDs) {
        (newIDs.contains(id) ? arrivals : departures).insert(id);
    }
    ItemTransitionPresentation presentation;
    presentation.generation = generation_;
    presentation.items = mergeDepartingItems(previousItems, newItems, departures);
    // All merged cells get an entry, moving or not. Arrivals are then overwritten with 0, while
    // departures keep 1 until start shrinks them.
    for (const Cell& cell : presentation.items) {
        presentation.itemScales[cell.id] = 1;
    }
    for (const CellID& id : arrivals) {
        presentation.itemScales[id] = 0;
    }
    presentation.targetItems = newItems;
    presentation.transitioningItemIDs = arrivals;
    presentation.transitioningItemIDs.insert(departures.begin(), departures.end());
    // The layout begins at the size it had before the change. With 5 cells, of which 2 leave while
    // 1 arrives, newItems holds 4 and the count is 4 - 1 + 2 = 5; start then sets it to 4. A
    // suppressed arrival is not subtracted, so its room is there at once.
    presentation.layoutItemCount = static_cast<std::int64_t>(newItems.size()) -
                                   static_cast<std::int64_t>(arrivals.size()) +
                                   static_cast<std::int64_t>(departures.size());
    // Set before the presentation is assigned, so whoever reacts to the assignment finds the
    // matching arrivals. start also relies on this set to tell growing cells from shrinking ones.
    arrivingItemIDs_.set(std::move(arrivals));
    assign(std::move(presentation));
}

void ItemTransitions::start(std::uint64_t generation, const std::function<void()>& afterStart) {
    const auto& held = presentation_.get();
    // The hasStarted test makes a repeated start of the same generation harmless: without it the
    // animation step would advance twice and afterStart would run again.
    if (!held || held->generation != generation || held->hasStarted) {
        return;
    }
    ItemTransitionPresentation started = *held;
    const PresentationItemIDs& arriving = arrivingItemIDs_.get();
    std::int64_t departing = 0;
    for (const CellID& id : started.transitioningItemIDs) {
        if (arriving.contains(id)) {
            started.itemScales[id] = 1;
        } else {
            started.itemScales[id] = 0;
            ++departing;
        }
    }
    started.layoutItemCount = static_cast<std::int64_t>(started.targetItems.size());
    started.hasStarted = true;
    // Counted before assign, whose callback may lead to changes in the observed set that
    // `arriving` refers to.
    const auto arrivals = static_cast<std::int64_t>(arriving.size());
    assign(std::move(started));
    itemTransitionAnimationStep_.setAlwaysNotify(itemTransitionAnimationStep_.get() + 1);
    transitionSignposter.emitEvent(
        "Palette transition started",
        "Palette %{public}s, display %{public}s, generation %{public}llu, arrivals %{public}ld, departures %{public}ld",
        paletteID_.uuidString(), displayRecordID_.uuidString(), static_cast<unsigned long long>(generation), arrivals,
        departing);
    if (afterStart) {
        afterStart();
    }
}

void ItemTransitions::complete(std::uint64_t generation, const Cells& currentItems, bool animated) {
    const auto& held = presentation_.get();
    if (!held || held->generation != generation) {
        return;
    }
    // Copied first, because `held` refers into the value that the next line clears.
    const Cells targetItems = held->targetItems;
    assign(std::nullopt);
    arrivingItemIDs_.setAlwaysNotify({});
    transitionSignposter.emitEvent(
        "Palette transition completed", "Palette %{public}s, display %{public}s, generation %{public}llu",
        paletteID_.uuidString(), displayRecordID_.uuidString(), static_cast<unsigned long long>(generation));
    // The target just reached is the baseline for the follow-up. If the transition ran towards A B
    // C and the cells are now A C D, begin sees B leave and D arrive; if the lists are equal, it
    // returns without holding anything.
    begin(targetItems, currentItems, animated, std::nullopt);
}

void ItemTransitions::cancel() {
    ++generation_;
    arrivingItemIDs_.setAlwaysNotify({});
    assign(std::nullopt);
}

void ItemTransitions::refreshCells(const Cells& cells) {
    const auto& held = presentation_.get();
    if (!held) {
        return;
    }
    CellLookup lookup(cells);
    // Most recomputations change nothing a transition shows; only then is it copied.
    const auto differs = [&](const Cells& list) {
        for (std::size_t index = 0; index < list.size(); ++index) {
            // A departing cell is normally missing from `cells`, so the lookup gives null and the
            // cell keeps its last look while it shrinks.
            const Cell* found = lookup.find(list[index].id, index);
            if (found && !(*found == list[index])) {
                return true;
            }
        }
        return false;
    };
    if (!differs(held->items) && !differs(held->targetItems)) {
        return;
    }
    ItemTransitionPresentation refreshed = *held;
    const auto replace = [&](Cells& list) {
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (const Cell* found = lookup.find(list[index].id, index)) {
                list[index] = *found;
            }
        }
    };
    replace(refreshed.items);
    replace(refreshed.targetItems);
    if (refreshed != *held) {
        assign(std::move(refreshed));
    }
}

void ItemTransitions::decorateCells(const std::function<Cells(const Cells&)>& decorate) {
    const auto& held = presentation_.get();
    if (!held) {
        return;
    }
    // Scales and moving identifiers are carried over as they are, so `decorate` has to keep the
    // identifiers of the cells it is given.
    ItemTransitionPresentation decorated = *held;
    decorated.items = decorate(held->items);
    decorated.targetItems = decorate(held->targetItems);
    if (decorated.items != held->items || decorated.targetItems != held->targetItems) {
        assign(std::move(decorated));
    }
}

ItemTransitions::Cells ItemTransitions::mergeDepartingItems(const Cells& previousItems, const Cells& newItems,
                                                            const PresentationItemIDs& departures) {
    // Each departing cell goes back to its old index, or to the end when the list is shorter by
    // then; built in one pass, since inserting one by one is quadratic in long lists.
    Cells result;
    result.reserve(newItems.size() + departures.size());
    auto next = newItems.begin();
    for (std::size_t index = 0; index < previousItems.size(); ++index) {
        if (!departures.contains(previousItems[index].id)) {
            continue;
        }
        // New cells fill the places before the departing cell's old index. For A B C D becoming A
        // C D E with B departing, A is taken, B lands at index 1, and C D E follow. If only A is
        // left and C and D depart, the new cells run out early and the result is A C D.
        while (result.size() < index && next != newItems.end()) {
            result.push_back(*next++);
        }
        result.push_back(previousItems[index]);
    }
    result.insert(result.end(), next, newItems.end());
    return result;
}

} // namespace zelmar
