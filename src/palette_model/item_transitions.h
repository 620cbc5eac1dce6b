#pragma once

// ItemTransitions: the item transitions of one palette model. When the displayed cells change,
// arriving cells grow in and departing cells shrink away where they were; the model publishes that
// as a transition under a generation number, and the views animate what it publishes.
//
// - `begin` works out arrivals and departures from the cells before and after a change and holds a
//   pending transition; nothing is held when nothing animates. A change of order alone only
//   advances `presentationAnimationStep`. Every begin that sees cells arrive or leave drops the
//   transition held before and uses up the suppressions of the pinned items that arrived or left.
// - `start` and `complete` take the generation the caller observed; any other is ignored, so a late
//   start or completion of a dropped transition does nothing. `complete` begins a follow-up
//   transition for the cells published while it ran.
// - `cancel` drops the transition at once (a change that must not animate).
// Every assignment of the transition, equal or not, runs `onPresentationAssigned` (the owner drops
// its previews then). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

class ItemTransitions {
public:
    using Cells = std::vector<PalettePresentationItem>;

    // `paletteID` and `displayRecordID` name the palette in the signposts.
    ItemTransitions(Uuid paletteID, Uuid displayRecordID, std::function<void()> onPresentationAssigned);

    const std::optional<ItemTransitionPresentation>& presentation() const { return presentation_.get(); }
    const PresentationItemIDs& arrivingItemIDs() const { return arrivingItemIDs_.get(); }
    std::uint64_t itemTransitionAnimationStep() const { return itemTransitionAnimationStep_.get(); }
    std::uint64_t presentationAnimationStep() const { return presentationAnimationStep_.get(); }
    std::uint64_t generation() const { return generation_; }
    const std::set<Uuid>& suppressedItemTransitionIDs() const { return suppressedItemTransitionIDs_; }
    void suppressItemTransitions(const std::set<Uuid>& itemIDs);
    // The views animate a reorder of the cells.
    void advancePresentationAnimationStep();

    // `limitedTo`: when given, only arrivals and departures among these cells may animate.
    void begin(const Cells& previousItems, const Cells& newItems, bool animated,
               const std::optional<PresentationItemIDs>& limitedTo);
    void start(std::uint64_t generation, const std::function<void()>& afterStart);
    // `currentItems`: the cells published now; `animated`: whether the palette animates transitions.
    void complete(std::uint64_t generation, const Cells& currentItems, bool animated);
    void cancel();
    // Shows the current decoration of the given cells in the transition, without changing which
    // cells move.
    void refreshCells(const Cells& cells);
    // Passes the running transition's two cell lists through `decorate`; stores the result only
    // when either list changed.
    void decorateCells(const std::function<Cells(const Cells&)>& decorate);

    // The cells after a change with the departing earlier cells put back, each at the smaller of
    // its earlier index and the result's length at that point.
    static Cells mergeDepartingItems(const Cells& previousItems, const Cells& newItems,
                                     const PresentationItemIDs& departures);

private:
    void assign(std::optional<ItemTransitionPresentation> presentation);

    Uuid paletteID_;
    Uuid displayRecordID_;
    std::function<void()> onPresentationAssigned_;
    Observed<std::optional<ItemTransitionPresentation>> presentation_;
    Observed<PresentationItemIDs> arrivingItemIDs_;
    Observed<std::uint64_t> itemTransitionAnimationStep_{0};
    Observed<std::uint64_t> presentationAnimationStep_{0};
    std::uint64_t generation_ = 0;
    std::set<Uuid> suppressedItemTransitionIDs_;
};

} // namespace zelmar
