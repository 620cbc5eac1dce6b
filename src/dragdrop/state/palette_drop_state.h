#pragma once

// PaletteDropState: the live drop state of one palette window, shared by its drop destination
// (which writes it while something is dragged over the palette), its drag sources and its item
// views (which animate what it says): the drop session with its per-session caches, the insertion
// gap and its animated presentation, the cell a drop would act on, the cell dragged away, the
// items a hovering drag would add, and the arrival of dropped items.
//
// - Each run of the gap's opening or closing, and each arrival, takes a new generation (64 bits,
//   wrapping). The item views animate a run and, when it completes, set the presentation's scale to
//   its target only while the generation is still current; they remove a presentation that has
//   closed. So a closed gap has no presentation and a gap that reopens starts from the scale shown.
// - Moving or reshaping a shown gap keeps its generation and advances `gapMovementStep`.
// - Observed fields notify only real changes; the session caches are plain storage, trusted only
//   between `beginSession` and `endSession` (their lookups answer nothing outside a session).
// - Whatever changes the layout is pushed into the palette model as transient layout kinds by
//   `arrangePresentedItems`.
// Main thread only. The drag session registry outlives the state.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "dragdrop/session/drag_session_registry.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "items/item_drop_operation.h"
#include "layout/geometry/presentation/gapped_layout.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

class PaletteModel;

// What a drop at a place would do.
struct DropMeaning {
    enum class Kind { insert, targetItem, none };

    Kind kind = Kind::none;
    // `insert`: the gap and how many items go in.
    std::int64_t index = 0;
    std::int64_t cellCount = 0;
    // `targetItem`: the cell that takes the drop.
    PalettePresentationItemID targetID;

    static DropMeaning insert(std::int64_t index, std::int64_t cellCount) {
        return {Kind::insert, index, cellCount, {}};
    }
    static DropMeaning targetItem(PalettePresentationItemID id) { return {Kind::targetItem, 0, 0, std::move(id)}; }
    static DropMeaning none() { return {}; }

    bool isInsert() const { return kind == Kind::insert; }
    bool isTarget() const { return kind == Kind::targetItem; }
    bool isNone() const { return kind == Kind::none; }
    bool operator==(const DropMeaning& other) const {
        return kind == other.kind && (kind != Kind::insert || (index == other.index && cellCount == other.cellCount)) &&
               (kind != Kind::targetItem || targetID == other.targetID);
    }
};

// One candidate cell of the gap and target computation.
struct DropZoneItem {
    PalettePresentationItemID id;
    bool isTargetable = false;
    PaletteLayoutItemKind layoutItemKind = PaletteLayoutItemKind::item();

    bool operator==(const DropZoneItem&) const = default;
};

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

    // Without a registry every drag counts as one from another application.
    explicit PaletteDropState(const DragSessionRegistry* dragSessions = nullptr) : dragSessions_(dragSessions) {}

    // Observed state.
    bool isDropSessionActive() const { return isDropSessionActive_.get(); }
    void setIsDropSessionActive(bool active) { isDropSessionActive_.set(active); }
    const std::optional<GapState>& gap() const { return gap_.get(); }
    void setGap(std::optional<GapState> gap) { gap_.set(std::move(gap)); }
    const std::optional<GapPresentation>& gapPresentation() const { return gapPresentation_.get(); }
    void setGapPresentation(std::optional<GapPresentation> presentation) {
        gapPresentation_.set(std::move(presentation));
    }
    std::uint64_t gapMovementStep() const { return gapMovementStep_.get(); }
    void setGapMovementStep(std::uint64_t step) { gapMovementStep_.set(step); }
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
    const std::optional<std::vector<PaletteItem>>& insertionPreviewItems() const {
        return insertionPreviewItems_.get();
    }
    void setInsertionPreviewItems(std::optional<std::vector<PaletteItem>> items) {
        insertionPreviewItems_.set(std::move(items));
    }

    // The session's plain storage.
    const std::vector<Url>& fileURLs() const { return fileURLs_; }
    const std::optional<std::vector<PaletteItem>>& payloadItems() const { return payloadItems_; }
    void setPayloadItems(std::optional<std::vector<PaletteItem>> items) { payloadItems_ = std::move(items); }
    // Keyed by the application URL's absolute string.
    std::map<std::string, bool>& applicationDropEligibility() { return applicationDropEligibility_; }

    // A cell of this palette starts being dragged: hidden, with its slot open at once as the gap.
    void beginItemDrag(const PalettePresentationItemID& id, PaletteModel& model);
    // As `beginItemDrag`, shaped as a divider, after the model previews the positions it changes.
    void beginDividerDrag(const Uuid& dividerID, PaletteModel& model);
    void beginSession(std::vector<Url> fileURLs);
    void endSession();
    // The first non-empty list offered in a session stays for the rest of it.
    const std::vector<Url>& sessionFileURLs(const std::vector<Url>& offered);
    std::optional<ItemDropOperation> cachedDefaultOperation(const PalettePresentationItemID& id) const;
    void cacheDefaultOperation(ItemDropOperation operation, const PalettePresentationItemID& id);
    // Whether the item's mount is to be started now: once per item and session.
    bool requestMount(const Uuid& itemID);

    void applyMeaning(const DropMeaning& meaning, PaletteModel& model,
                      const std::optional<std::vector<PaletteItem>>& payloadItems);
    void updateGap(const GapState& gap, PaletteModel& model);
    void closeGap(PaletteModel& model);
    // After a handled drop: ends the session, lets the unfilled rest of the gap collapse behind
    // the `insertedCount` new cells and presents the arrival of `arrivingItemIDs`.
    void finishDrop(std::int64_t insertedCount, const std::set<Uuid>& arrivingItemIDs, PaletteModel& model);

    // The model's displayed cells without those the insertion previews would displace. Observed.
    std::vector<PalettePresentationItem> excludeInsertionPreviewItems(const PaletteModel& model) const;
    bool itemBelongsToPalette(const PalettePresentationItemID& id, const PaletteModel& model) const;
    // Lays the model's cells out as the drop session shows them. With `animated` the model
    // advances its drag-gap step.
    void arrangePresentedItems(PaletteModel& model, bool animated) const;

    // A cell's kind in the drop gap geometry: its own, or a named item on a vertical palette that
    // shows names on two lines or more.
    static PaletteLayoutItemKind layoutItemKind(const PalettePresentationItem& cell, const PaletteModel& model);

private:
    PaletteLayoutItemKind insertionGapKind(const PaletteModel& model) const;
    // The dragged cell's slot becomes the open gap at once, shaped as the cell or as `shape`.
    void openDraggedSlot(const PalettePresentationItemID& id, const std::optional<PaletteLayoutItemKind>& shape,
                         PaletteModel& model);
    std::uint64_t nextGapGeneration() { return ++gapGeneration_; }

    const DragSessionRegistry* dragSessions_;

    Observed<bool> isDropSessionActive_{false};
    Observed<std::optional<GapState>> gap_;
    Observed<std::optional<GapPresentation>> gapPresentation_;
    Observed<std::uint64_t> gapMovementStep_{0};
    Observed<std::optional<ItemArrivalPresentation>> itemArrivalPresentation_;
    Observed<std::optional<PalettePresentationItemID>> targetedItemID_;
    Observed<std::optional<PalettePresentationItemID>> hiddenItemID_;
    std::vector<Url> fileURLs_;
    std::unordered_map<PalettePresentationItemID, ItemDropOperation> defaultTargetOperations_;
    std::map<std::string, bool> applicationDropEligibility_;
    std::optional<std::vector<PaletteItem>> payloadItems_;
    Observed<std::optional<std::vector<PaletteItem>>> insertionPreviewItems_;
    std::set<Uuid> requestedMountItemIDs_;
    std::uint64_t gapGeneration_ = 0;
    std::uint64_t itemArrivalGeneration_ = 0;
};

} // namespace zelmar
