#pragma once

// ItemRequests: what a palette model asks its views to present to the user: a file selection for a
// pinned item (to restore access to it or to replace it), the failure of such a selection, the
// failure of keeping a running application, a failed Shortcut run, and the first-launch popover.
//
// - One file selection request at a time: while one is pending, new requests are ignored; a
//   request or failure is cleared only by its own identifier, so a late completion of an older
//   panel leaves a newer one alone.
// - The first-launch popover can be toggled only while it is available: from the first-launch
//   marking until edit mode ends.
// Writes notify only real changes. Main thread only.

#include <optional>

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

class ItemRequests {
public:
    using Purpose = ItemFileSelectionRequest::Purpose;

    const std::optional<ItemFileSelectionRequest>& itemFileSelectionRequest() const {
        return itemFileSelectionRequest_.get();
    }
    // Asks for a file for the item when no request is pending.
    void request(Purpose purpose, const PaletteItem& item, std::string displayName, std::string path,
                 platform::ModifierFlags modifierFlags);
    void clearItemFileSelectionRequest(const Uuid& id);
    const std::optional<Purpose>& itemFileSelectionFailure() const { return itemFileSelectionFailure_.get(); }
    void setItemFileSelectionFailure(std::optional<Purpose> failure) { itemFileSelectionFailure_.set(failure); }

    const std::optional<KeepRunningApplicationFailure>& keepRunningApplicationFailure() const {
        return keepRunningApplicationFailure_.get();
    }
    void setKeepRunningApplicationFailure(std::optional<KeepRunningApplicationFailure> failure) {
        keepRunningApplicationFailure_.set(std::move(failure));
    }
    void dismissKeepRunningApplicationFailure(const Uuid& id);
    const std::optional<ShortcutActionFailure>& shortcutFailure() const { return shortcutFailure_.get(); }
    void setShortcutFailure(std::optional<ShortcutActionFailure> failure) { shortcutFailure_.set(std::move(failure)); }

    bool isFirstLaunchPalette() const { return isFirstLaunchPalette_.get(); }
    bool showsFirstLaunchPopover() const { return showsFirstLaunchPopover_.get(); }
    void setShowsFirstLaunchPopover(bool shows) { showsFirstLaunchPopover_.set(shows); }
    bool firstLaunchPopoverIsAvailable() const { return firstLaunchPopoverIsAvailable_; }
    void markFirstLaunchPalette();
    // `isEditing`: an edit mode is active. True when the popover was toggled.
    bool toggleFirstLaunchPopover(bool isEditing);
    // Edit mode ended: the popover goes and cannot come back.
    void endFirstLaunchPopover();

private:
    Observed<std::optional<ItemFileSelectionRequest>> itemFileSelectionRequest_;
    Observed<std::optional<Purpose>> itemFileSelectionFailure_;
    Observed<std::optional<KeepRunningApplicationFailure>> keepRunningApplicationFailure_;
    Observed<std::optional<ShortcutActionFailure>> shortcutFailure_;
    Observed<bool> isFirstLaunchPalette_{false};
    Observed<bool> showsFirstLaunchPopover_{false};
    bool firstLaunchPopoverIsAvailable_ = false;
};

} // namespace zelmar
