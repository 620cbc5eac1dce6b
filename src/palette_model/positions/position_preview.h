#pragma once

// PositionPreview: the application-position previews of one palette model. While a running
// application's cell, a pinned cell or a divider is dragged, or items are dropped in from outside,
// the palette shows what the drop would do: where the cells would sit and which position numbers
// the application cells would carry.
//
// - The intent names what the drag asks for; the gap is named by the displayed cells after it, so
//   it keeps its place while cells come and go. Replacing the intent with a different one
//   invalidates the preview: the memoized snapshot is dropped and the observed revision advances.
// - The calculation (the configuration the drop would store and the cells it would show) and the
//   badges are memoized per invalidation and ownership revision; a calculation that cannot be made
//   leaves the stored positions on show.
// - A running-application drag is marked by its base positions; it starts only for a cell that is
//   pinned or claimed, checks on every step that the cell still shows the same application, and
//   while it runs item drags and outside drops change nothing.
// - Refusals are silent.
//
// The part reads the model through PositionPreviewContext, passed to each call. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/observation/observed.h"
#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"
#include "palette_model/palette_model_values.h"
#include "palette_model/positions/application_position_badges.h"

namespace zelmar {

// The gap a boundary names among `ids`: before the first of its following cells that is there, else
// after the last cell.
std::int64_t boundaryInsertionIndex(const std::vector<PalettePresentationItemID>& ids,
                                    const ApplicationPreviewBoundary& boundary);

// The gap among `cells` (the displayed cells without the dragged one) where an application holding
// `position` would sit: in the configuration's running-application section, counting its cells
// without the Handoff cell and `excludedItemIDs`, from the leading end for a positive position and
// from the trailing end for a negative one (-1 is after the last). Magnitudes beyond the section
// stop at its ends; position 0 gives the end of the section; the section is clamped to those the
// cells have.
std::int64_t gapIndexForApplicationPosition(const std::vector<PalettePresentationItem>& cells,
                                            std::int64_t runningApplicationSection, std::int64_t position,
                                            const PresentationItemIDs& excludedItemIDs);

// What the previews read of their model.
class PositionPreviewContext {
public:
    virtual const PaletteConfiguration& configuration() const = 0;
    virtual bool isEditing() const = 0;
    virtual const std::vector<PalettePresentationItem>& displayedPresentationItems() const = 0;
    virtual const PaletteContentLayout& contentLayout() const = 0;
    virtual PaletteContentPlacement makeContentPlacement() const = 0;
    virtual bool displayedDividersMatchLayout() const = 0;
    virtual std::uint64_t ownershipRevision() const = 0;
    virtual const PathDisplayName& displayName() const = 0;
    // The identifiers of the cells `insertedItems` would add.
    virtual PresentationItemIDs insertedItemIDs(const std::vector<PaletteItem>& insertedItems) const = 0;
    virtual std::optional<DividerPlacement> previewDividerPlacement(const Uuid& dividerID, std::int64_t index) = 0;
    // Stores a configuration a drop made: when it differs, without animating the change.
    virtual void commitConfiguration(PaletteConfiguration configuration) = 0;

protected:
    ~PositionPreviewContext() = default;
};

class PositionPreview {
public:
    using Cell = PalettePresentationItem;
    using CellID = PalettePresentationItemID;
    using Context = PositionPreviewContext;

    // The positions shown during any position preview; absent when none runs.
    const std::optional<ApplicationPositions>& runningApplicationPositionPreview() const {
        return runningApplicationPositionPreview_.get();
    }
    std::uint64_t applicationPositionPreviewRevision() const { return applicationPositionPreviewRevision_.get(); }
    const std::optional<ApplicationPositionPreviewIntent>& intent() const { return intent_; }
    bool isRunningApplicationDragActive() const { return runningApplicationPositionPreviewBase_.has_value(); }
    const PresentationItemIDs& applicationBadgeExcludedItemIDs() const { return applicationBadgeExcludedItemIDs_; }

    // Running-application drags.
    void startRunningApplicationPositionPreview(Context& model, const std::optional<Uuid>& backingItemID,
                                                const std::optional<CellID>& itemID);
    // `derivesIndexFromPosition`: the gap is where `position` falls in the running-application
    // section (see gapIndexForApplicationPosition) instead of `index`.
    void updateRunningApplicationPositionPreview(Context& model, std::int64_t position, const std::string& claimKey,
                                                 const std::optional<CellID>& itemID, std::int64_t index,
                                                 bool derivesIndexFromPosition = false);
    // Ends the drag; with `commit` stores the calculated configuration. True when it committed one.
    bool endRunningApplicationPositionPreview(Context& model, bool commit);
    void clearRunningApplicationPositionIntent(Context& model);

    // Pinned-item drags and outside drops (edit mode, palettes that show running applications).
    void startPaletteItemApplicationPositionPreview(Context& model, const CellID& cellID);
    void updateApplicationPositionPreviewIntent(Context& model, std::int64_t gapIndex, bool clears,
                                                std::int64_t insertedCellCount,
                                                const std::optional<std::vector<PaletteItem>>& insertedItems);
    // Ends an item drag (nothing while a running-application drag runs); the positions it previewed
    // when `commit`, for the drop to store.
    std::optional<ApplicationPositions> endPaletteItemApplicationPositionPreview(Context& model, bool commit);

    void endApplicationPositionPreview();
    void invalidateApplicationPositionPreview();
    void clearDividerPlacementPreview() { cachedDividerPlacementPreview_.reset(); }

    ApplicationPreviewBoundary applicationPreviewBoundary(const Context& model, std::int64_t index,
                                                          const std::optional<CellID>& draggedItemID,
                                                          const PresentationItemIDs& excludedItemIDs) const;
    void refreshApplicationPositionPreview(Context& model);
    const ApplicationPositionPreviewSnapshot& applicationPositionPreviewSnapshot(Context& model);
    std::optional<ApplicationPositionPreviewCalculation> applicationPositionPreviewCalculation(Context& model);
    std::optional<std::int64_t> previewedApplicationPosition(Context& model, const Cell& cell);
    std::optional<std::int64_t> previewedRunningApplicationPosition(Context& model, const Cell& cell);
    PaletteContentPlacement makeDropContentPlacement(const Context& model,
                                                     const std::vector<PaletteItem>& insertedItems) const;
    std::optional<DividerPlacement> dividerPlacementPreview(Context& model, const Uuid& dividerID,
                                                            std::int64_t insertionIndex);
    ApplicationPositionBadges applicationPositionBadges(const Context& model, const std::vector<Cell>& displayedItems,
                                                        const ApplicationPositions& positions,
                                                        const std::optional<CellID>& draggedApplicationID) const;

private:
    void replaceIntent(std::optional<ApplicationPositionPreviewIntent> intent);
    void captureRunningApplicationPositionPreviewSource(const Context& model, const CellID& itemID);
    void setPreviewedPositions(std::optional<ApplicationPositions> positions) {
        runningApplicationPositionPreview_.set(std::move(positions));
    }
    // The calculation's configuration with the requested position of a running-application drag.
    std::optional<PaletteConfiguration>
    configurationWithRequestedPosition(const ApplicationPositionPreviewIntent& intent,
                                       const PaletteContentPlacement& placement, PaletteContentPlacement& moved,
                                       PaletteConfiguration configuration) const;

    std::optional<ApplicationPositions> runningApplicationPositionPreviewBase_;
    std::optional<Uuid> runningApplicationPositionPreviewBackingItemID_;
    std::optional<RunningApplicationPositionPreviewSource> runningApplicationPositionPreviewSource_;
    std::optional<CellID> paletteItemApplicationPositionPreviewItemID_;
    std::optional<CellID> runningApplicationPositionPreviewItemID_;
    PresentationItemIDs applicationBadgeExcludedItemIDs_;
    std::optional<ApplicationPositionPreviewIntent> intent_;
    Observed<std::optional<ApplicationPositions>> runningApplicationPositionPreview_;
    Observed<std::uint64_t> applicationPositionPreviewRevision_{0};
    std::optional<DividerPlacementPreview> cachedDividerPlacementPreview_;
    std::optional<ApplicationPositionPreviewSnapshot> cachedApplicationPositionPreview_;
};

} // namespace zelmar
