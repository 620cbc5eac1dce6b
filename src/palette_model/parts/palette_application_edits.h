#pragma once

// PaletteApplicationEdits: the edits of one palette model that keep, convert and place
// applications and move dividers. Owned by its model, which delegates to it.
//
// - It reads the model's state, its shown cells and what its queries say of them, and writes
//   through PaletteEditCommit: a configuration change, or an edit of the pinned items that
//   recomputes once and flushes the store. It keeps no cells or configuration of its own.
// - Edits that show their change in their own way suppress the next animation and the transitions
//   of the items they touch.
// - A refused edit leaves the model as it was; a refused conversion or divider move is logged.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "layout/content/palette_content_placement.h"
#include "layout/content/palette_content_sources.h"
#include "palette_model/application_ownership_access.h"
#include "palette_model/item_store_access.h"
#include "palette_model/palette_model_state.h"
#include "palette_model/palette_model_values.h"
#include "palette_model/parts/palette_cell_queries.h"
#include "palette_model/parts/palette_shown_cells.h"

namespace zelmar {

class ZelmarStore;

// What the edits write and lay out through their model.
class PaletteEditCommit {
public:
    // Stores a configuration; the model's reactions run as for any assignment.
    virtual void storeConfiguration(PaletteConfiguration configuration) = 0;
    // Stores an edit of the pinned items (with the injected cells it comes with, and the resolved
    // states of new items) that recomputes once and flushes the store.
    virtual void commitPinnedItemEdit(PaletteConfiguration configuration,
                                      const std::vector<ResolvedItem>& newResolvedItems,
                                      std::optional<SectionItems> sectionItems) = 0;
    // The edit shows its change in its own way: the next animation and the transitions of
    // `itemIDs` are suppressed.
    virtual void suppressEditAnimations(const std::set<Uuid>& itemIDs) = 0;
    // The content layout of a candidate configuration, with `sectionItems` as the injected cells
    // and the applications of `conversions` shown by their new pinned items.
    virtual PaletteContentLayout
    layoutPresentationItems(const PaletteConfiguration& configuration, const std::optional<SectionItems>& sectionItems,
                            const std::vector<DividerApplicationConversion>& conversions) = 0;

protected:
    ~PaletteEditCommit() = default;
};

class PaletteApplicationEdits {
public:
    using Cell = PalettePresentationItem;
    using Cells = std::vector<PalettePresentationItem>;

    PaletteApplicationEdits(const PaletteModelState& state, const PaletteShownCells& cells,
                            const PaletteCellQueries& queries, PaletteEditCommit& commit, ZelmarStore& store,
                            std::shared_ptr<ApplicationOwnershipAccess> ownership, const PathDisplayName& displayName,
                            const PaletteContentSources& sources);

    PaletteApplicationEdits(const PaletteApplicationEdits&) = delete;
    PaletteApplicationEdits& operator=(const PaletteApplicationEdits&) = delete;

    // The first of `cells` that shows the pinned item `itemID`.
    static const Cell* cellShowingItem(const Cells& cells, const Uuid& itemID);
    // A running-application cell of `identity` that no pinned item backs.
    static bool isUnbackedRunningApplicationCell(const Cell& cell, const RunningApplicationIdentity& identity);

    bool canKeepRunningApplication(const RunningApplicationDescriptor& application) const;
    bool keepRunningApplication(const RunningApplicationDescriptor& application, const PaletteItem& item,
                                const Url& url);
    void setFixedApplicationPosition(std::optional<std::int64_t> position, const Cell& item);
    void setApplicationPosition(std::optional<std::int64_t> position, const std::string& claimKey);
    bool offersPinnedApplicationPositions(const Cell& cell);
    bool canConvertApplicationItem(const Cell& cell);
    std::optional<PaletteConfiguration>
    configurationConvertingApplicationItem(const Uuid& itemID, std::optional<std::int64_t> fixedPosition);
    bool convertApplicationItemToRunningApplication(const Uuid& itemID, std::optional<std::int64_t> fixedPosition,
                                                    ItemStoreAccess& itemStore);
    std::optional<DividerPlacement> computeDividerPlacement(const Uuid& dividerID, std::int64_t insertionIndex,
                                                            ItemStoreAccess* itemStore);
    bool moveDivider(const Uuid& dividerID, std::int64_t insertionIndex, ItemStoreAccess& itemStore);

private:
    // The resolved items of `items`, from the model's and the running applications.
    std::vector<ResolvedItem> resolvedItemsFor(const SharedVector<PaletteItem>& items) const;
    std::vector<ResolvedItem> resolvedItemsFor(const std::vector<PaletteItem>& items) const;

    const PaletteModelState& state_;
    const PaletteShownCells& cells_;
    const PaletteCellQueries& queries_;
    PaletteEditCommit& commit_;
    ZelmarStore& store_;
    std::shared_ptr<ApplicationOwnershipAccess> ownership_;
    const PathDisplayName& displayName_;
    const PaletteContentSources& sources_;
};

} // namespace zelmar
