#pragma once

// PaletteDropState: the live drop state of one palette, shared by its drop destination (which
// writes it while something is dragged over the palette) and its views (which animate what it
// says): whether a drop session is active, the drop gap opening among the cells, the icons of items
// just dropped in, the cell a drop would land on, the item being dragged out of this palette (hidden
// meanwhile) and the cells previewed as inserted.
//
// - Each new gap state and each arrival comes under a new generation; the views animate a change
//   and clear the presentation only when its generation is still the current one.
// - Every field is observed and notifies only real changes.
// Main thread only.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "layout/geometry/presentation/gapped_layout.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

class PaletteModel;

class PaletteDropState {
public:
    struct GapPresentation {
        std::uint64_t generation = 0;
        GapState gap;
        // Drawn now, and to be reached (1 to open, 0 to close).
        double scale = 0;
        double targetScale = 0;

        bool operator==(const GapPresentation&) const = default;
    };

    struct ItemArrivalPresentation {
        std::uint64_t generation = 0;
        // The pinned items arriving.
        std::set<Uuid> itemIDs;
        double iconScale = 0;

        bool operator==(const ItemArrivalPresentation&) const = default;
    };

    bool isDropSessionActive() const { return isDropSessionActive_.get(); }
    void setIsDropSessionActive(bool active) { isDropSessionActive_.set(active); }
    const std::optional<GapPresentation>& gapPresentation() const { return gapPresentation_.get(); }
    void setGapPresentation(std::optional<GapPresentation> presentation) {
        gapPresentation_.set(std::move(presentation));
    }
    std::uint64_t gapMovementStep() const { return gapMovementStep_.get(); }
    void advanceGapMovementStep() { gapMovementStep_.set(gapMovementStep_.get() + 1); }
    const std::optional<ItemArrivalPresentation>& itemArrivalPresentation() const {
        return itemArrivalPresentation_.get();
    }
    void setItemArrivalPresentation(std::uint64_t generation, std::set<Uuid> itemIDs, double iconScale) {
        itemArrivalPresentation_.set(ItemArrivalPresentation{generation, std::move(itemIDs), iconScale});
    }
    void clearItemArrivalPresentation() { itemArrivalPresentation_.set(std::nullopt); }
    const std::optional<PalettePresentationItemID>& targetedItemID() const { return targetedItemID_.get(); }
    void setTargetedItemID(std::optional<PalettePresentationItemID> id) { targetedItemID_.set(std::move(id)); }
    const std::optional<PalettePresentationItemID>& hiddenItemID() const { return hiddenItemID_.get(); }
    void setHiddenItemID(std::optional<PalettePresentationItemID> id) { hiddenItemID_.set(std::move(id)); }
    const std::vector<PalettePresentationItem>& insertionPreviewItems() const { return insertionPreviewItems_.get(); }
    void setInsertionPreviewItems(std::vector<PalettePresentationItem> items) {
        insertionPreviewItems_.set(std::move(items));
    }

    // The model's displayed cells without the cells previewed as inserted. Observed.
    std::vector<PalettePresentationItem> excludeInsertionPreviewItems(const PaletteModel& model) const;
    // Lays the model's cells out as the drop session shows them: with the gap's cells while a gap is
    // presented, the plain cells otherwise. With `animated` the model advances its drag-gap step.
    void arrangePresentedItems(PaletteModel& model, bool animated) const;

private:
    Observed<bool> isDropSessionActive_{false};
    Observed<std::optional<GapPresentation>> gapPresentation_;
    Observed<std::uint64_t> gapMovementStep_{0};
    Observed<std::optional<ItemArrivalPresentation>> itemArrivalPresentation_;
    Observed<std::optional<PalettePresentationItemID>> targetedItemID_;
    Observed<std::optional<PalettePresentationItemID>> hiddenItemID_;
    Observed<std::vector<PalettePresentationItem>> insertionPreviewItems_;
};

} // namespace zelmar
