#pragma once

// ItemCustomizationPopoverSession: the state of one item-customization popover, shared by whoever
// asked for it (it made the session with its actions), the palette window that presents it and the
// popover panel that shows it.
//
// - `dismiss` acts once: it marks the session dismissed (observed), then calls the dismiss action.
//   Later calls do nothing, so every party may end a presentation without asking the others.
// - `reloadPersistentState` re-reads the stored customization through the reload action while
//   `isApplyingPersistentState` holds, so the popover's editors do not write it straight back.
// Main thread only.

#include "foundation/observation/observed.h"

#include <functional>
#include <memory>

namespace zelmar {

class ItemCustomizationPopoverSession {
    struct Private {};

public:
    struct Actions {
        // Told once, when the session is dismissed.
        std::function<void()> dismiss;
        std::function<void()> reloadPersistentState;
    };

    static std::shared_ptr<ItemCustomizationPopoverSession> make(Actions actions);
    ItemCustomizationPopoverSession(Private, Actions actions) : actions_(std::move(actions)) {}

    bool isDismissed() const { return isDismissed_.get(); }
    void dismiss();
    void reloadPersistentState();
    bool isApplyingPersistentState() const { return isApplyingPersistentState_; }

private:
    Actions actions_;
    Observed<bool> isDismissed_{false};
    bool isApplyingPersistentState_ = false;
};

} // namespace zelmar
