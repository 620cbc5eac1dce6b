/*
 * Fills and empties the observed slots that views present from. A request gets a fresh random
 * identifier, which has to be handed back to clear it; the first-launch popover pairs its observed
 * visibility with a plain availability flag that decides whether toggling has any effect.
 */
#include "palette_model/item_requests.h"

namespace zelmar {

void ItemRequests::request(Purpose purpose, const PaletteItem& item, std::string displayName, std::string path,
                           platform::ModifierFlags modifierFlags) {
    if (itemFileSelectionRequest_.get()) {
        return;
    }
    itemFileSelectionRequest_.set(ItemFileSelectionRequest{purpose, Uuid::random(), item.id, item.kind,
                                                           std::move(displayName), std::move(path), modifierFlags});
}

void ItemRequests::clearItemFileSelectionRequest(const Uuid& id) {
    const auto& pending = itemFileSelectionRequest_.get();
    if (pending && pending->id == id) {
        itemFileSelectionRequest_.set(std::nullopt);
    }
}

void ItemRequests::dismissKeepRunningApplicationFailure(const Uuid& id) {
    const auto& failure = keepRunningApplicationFailure_.get();
    if (failure && failure->id == id) {
        keepRunningApplicationFailure_.set(std::nullopt);
    }
}

void ItemRequests::markFirstLaunchPalette() {
    // The mark is not taken back when the popover ends, so a second marking stops here and neither
    // reopens a popover the user closed nor restores availability that edit mode's end took away.
    if (isFirstLaunchPalette_.get()) {
        return;
    }
    isFirstLaunchPalette_.set(true);
    firstLaunchPopoverIsAvailable_ = true;
    showsFirstLaunchPopover_.set(true);
}

bool ItemRequests::toggleFirstLaunchPopover(bool isEditing) {
    if (!firstLaunchPopoverIsAvailable_ || !isEditing) {
        return false;
    }
    showsFirstLaunchPopover_.set(!showsFirstLaunchPopover_.get());
    return true;
}

void ItemRequests::endFirstLaunchPopover() {
    firstLaunchPopoverIsAvailable_ = false;
    showsFirstLaunchPopover_.set(false);
}

} // namespace zelmar
