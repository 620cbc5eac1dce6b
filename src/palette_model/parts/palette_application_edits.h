#pragma once

// PaletteApplicationEdits: the edits of one palette model that keep, convert and place
// applications and move dividers. Owned by its model, which delegates to it.
//
// - It reads the model's cells, content layout and configuration and writes through the model:
//   a configuration change, or an edit of the pinned items that recomputes once and flushes the
//   store. It keeps no cells or configuration of its own.
// - Edits that show their change in their own way suppress the next animation and the transitions
//   of the items they touch.
// - A refused edit leaves the model as it was; a refused conversion or divider move is logged.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "layout/content/palette_content_placement.h"
#include "layout/content/palette_content_sources.h"
#include "palette_model/application_ownership_access.h"
#include "palette_model/item_store_access.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

class PaletteModel;
class ZelmarStore;

// What the edits write through besides the model's own setters: an edit of the pinned items (with
// the injected cells it comes with, and the resolved states of new items) that recomputes once and
// flushes the store.
class PinnedItemEditCommit {
public:
    virtual void commitPinnedItemEdit(PaletteConfiguration configuration,
                                      const std::vector<ResolvedItem>& newResolvedItems,
                                      std::optional<SectionItems> sectionItems) = 0;

protected:
    ~PinnedItemEditCommit() = default;
};

class PaletteApplicationEdits {
public:
    using Cell = PalettePresentationItem;
    using Cells = std::vector<PalettePresentationItem>;

    PaletteApplicationEdits(PaletteModel& model, PinnedItemEditCommit& commit, ZelmarStore& store,
                            std::shared_ptr<ApplicationOwnershipAccess> ownership, const PathDisplayName& displayName,
                            const PaletteContentSources& sources);

    PaletteApplicationEdits(const PaletteApplicationEdits&) = delete;
    PaletteApplicationEdits& operator=(const PaletteApplicationEdits&) = delete;

    // The first of `cells` that shows the pinned item `itemID`.
    static const Cell* cellShowingItem(const Cells& cells, const Uuid& itemID);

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
    PaletteModel& model_;
    PinnedItemEditCommit& commit_;
    ZelmarStore& store_;
    std::shared_ptr<ApplicationOwnershipAccess> ownership_;
    const PathDisplayName& displayName_;
    const PaletteContentSources& sources_;
};

} // namespace zelmar
