#include "items/interaction/item_customization_popover_session.h"

namespace zelmar {

std::shared_ptr<ItemCustomizationPopoverSession> ItemCustomizationPopoverSession::make(Actions actions) {
    return std::make_shared<ItemCustomizationPopoverSession>(Private{}, std::move(actions));
}

void ItemCustomizationPopoverSession::dismiss() {
    if (isDismissed_.get()) {
        return;
    }
    isDismissed_.set(true);
    // The action may drop the last owner of this session; nothing is touched after it.
    if (const std::function<void()> action = std::move(actions_.dismiss)) {
        action();
    }
}

void ItemCustomizationPopoverSession::reloadPersistentState() {
    if (!actions_.reloadPersistentState) {
        return;
    }
    const bool wasApplying = isApplyingPersistentState_;
    isApplyingPersistentState_ = true;
    actions_.reloadPersistentState();
    isApplyingPersistentState_ = wasApplying;
}

} // namespace zelmar
