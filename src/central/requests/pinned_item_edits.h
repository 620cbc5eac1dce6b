#pragma once

// PinnedItemEdits: removing one pinned item from a palette, and keeping a running application that
// a palette shows without a pinned item as a new application item where its cell stands.
//
// - `removeItem` forgets the item's failed mount, removes it through the item store (ordered by
//   the palette model's placement when there is a model), synchronizes the palette models and
//   resolves the palette's items again, also when no palette model exists.
// - `keepRunningApplication` does nothing when the palette model is gone, the application has no
//   bundle or the palette no longer shows it unpinned. When no item can be made for its bundle the
//   palette model publishes a keep failure naming the application; the stored palette is left
//   alone. A kept application starts a refresh of the palette's items only when the palette had
//   not finished its first resolution yet; otherwise the palette model brings its items up to date.
// Main thread only.

#include <optional>

#include "foundation/uuid.h"
#include "model/applications/running_application_descriptor.h"

namespace zelmar {

class ZelmarModel;

struct PinnedItemEdits {
    static void removeItem(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                           const std::optional<Uuid>& displayRecordID);
    static void keepRunningApplication(ZelmarModel& model, const RunningApplicationDescriptor& application,
                                       const Uuid& paletteID, const std::optional<Uuid>& displayRecordID);
};

} // namespace zelmar
