/*
 * Drives one popover view, created on first show and reused until close. Clicks arrive through a
 * local mouse-down monitor, while loss of key and ended operations arrive through the view's
 * callbacks and are judged later in tasks posted to the main executor. A posted task is not
 * withdrawn; it carries a number and does nothing once its counter has moved on. Dismissals by the
 * user go through dismiss, which relies on tearDown to reset the shared state.
 */
#include "palette/coordination/panels/item_customization_popover_panel_controller.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

constexpr platform::EventMask kMouseDowns = platform::eventMask(platform::EventType::leftMouseDown) |
                                            platform::eventMask(platform::EventType::rightMouseDown) |
                                            platform::eventMask(platform::EventType::otherMouseDown);

} // namespace

std::shared_ptr<ItemCustomizationPopoverPanelController>
ItemCustomizationPopoverPanelController::create(Services services) {
    // The constructor is private, out of reach of std::make_shared. Shared ownership is required,
    // as the callbacks rely on weak_from_this.
    return std::shared_ptr<ItemCustomizationPopoverPanelController>(
        new ItemCustomizationPopoverPanelController(std::move(services)));
}

// The monitor is registered with pointerInput, which therefore has to outlive the controller.
ItemCustomizationPopoverPanelController::~ItemCustomizationPopoverPanelController() {
    removeMonitor();
}

void ItemCustomizationPopoverPanelController::ensurePanel() {
    if (view_ || !services_.makeView) {
        return;
    }
    view_ = services_.makeView();
    // view_ stays empty after a failure, so the next show tries the factory again.
    if (!view_) {
        return;
    }
    const std::weak_ptr<ItemCustomizationPopoverPanelController> weak = weak_from_this();
    view_->onCancel = [weak] {
        if (const auto self = weak.lock(); self && self->currentSession_) {
            self->dismiss();
        }
    };
    view_->onResignKey = [weak] {
        if (const auto self = weak.lock()) {
            self->scheduleResignKeyCheck();
        }
    };
    view_->onTransientPresentationEnded = [weak] {
        if (const auto self = weak.lock()) {
            self->scheduleRestoreKeyCheck();
        }
    };
}

// Needs an existing view. Repeated values are not passed on; after close the stored edge is empty,
// so a new view's first arrow gets through.
void ItemCustomizationPopoverPanelController::setArrow(BubbleArrowEdge edge, double offset) {
    if (arrowEdge_ == edge && arrowOffset_ == offset) {
        return;
    }
    arrowEdge_ = edge;
    arrowOffset_ = offset;
    view_->setArrow(edge, offset);
}

void ItemCustomizationPopoverPanelController::show(const std::shared_ptr<ItemCustomizationPopoverSession>& session,
                                                   PaletteEdge edge, platform::OwnWindow& parent, const Rect& anchor,
                                                   const Rect& bounds) {
    if (session->isDismissed()) {
        tearDown();
        return;
    }
    ensurePanel();
    if (!view_) {
        Loggers::windows.error("Could not create the item-customization popover panel");
        return;
    }
    // One monitor serves repeated shows; hide and tearDown remove it, and the next show adds it
    // again.
    if (!mouseDownMonitor_ && services_.pointerInput) {
        const std::weak_ptr<ItemCustomizationPopoverPanelController> weak = weak_from_this();
        mouseDownMonitor_ = services_.pointerInput->addLocalMonitor(
            kMouseDowns, [weak](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
                if (const auto self = weak.lock()) {
                    self->handleMouseDown(event);
                }
                // The event is handed back unchanged, whether or not it dismissed the popover.
                return event;
            });
    }
    // A loss of key noticed before this show must not dismiss the popover afterwards. A pending
    // restore check is voided only for a new session, since it still applies to the same one.
    ++resignKeyCheck_;
    const bool isNewSession = currentSession_ != session;
    if (isNewSession) {
        ++restoreKeyCheck_;
        hasPendingAutomaticDismissal_ = false;
        currentSession_ = session;
        view_->setSession(session);
    }
    // The fitting size includes the arrow, so the edge must be known before measuring. The offset
    // follows from the placement, which needs that size, hence the second call.
    setArrow(arrowEdgeFacing(edge), 0);
    const BubblePlacement placement = popoverPlacement(edge, view_->fittingSize(), anchor, bounds);
    setArrow(placement.arrowEdge, placement.arrowOffset);

    platform::OwnWindow& window = view_->window();
    // Read before the calls below can change it.
    const bool wasVisible = window.isVisible();
    if (parent_ != &parent) {
        if (parent_) {
            parent_->removeChildWindow(window);
        }
        parent.addChildWindow(window, platform::WindowOrdering::above);
        // Kept as a bare pointer and used again on a change of parent and in tearDown, so the
        // parent window must live until then.
        parent_ = &parent;
    }
    window.setLevel(parent.level());
    window.setCollectionBehavior(parent.collectionBehavior());
    window.setFrame(placement.frame);
    // Placing a visible popover again for the same session leaves key where it is.
    if (!wasVisible || isNewSession) {
        if (services_.activateApplication) {
            services_.activateApplication();
        }
        view_->makeKeyAndOrderFront();
    } else {
        window.orderFront();
    }
}

void ItemCustomizationPopoverPanelController::cancelTasks() {
    ++resignKeyCheck_;
    ++restoreKeyCheck_;
}

void ItemCustomizationPopoverPanelController::removeMonitor() {
    if (mouseDownMonitor_ && services_.pointerInput) {
        services_.pointerInput->removeMonitor(*mouseDownMonitor_);
    }
    mouseDownMonitor_.reset();
}

// The parent link and a pending automatic dismissal are kept along with the session.
void ItemCustomizationPopoverPanelController::hide() {
    cancelTasks();
    removeMonitor();
    if (view_) {
        view_->window().orderOut();
    }
}

void ItemCustomizationPopoverPanelController::tearDown() {
    cancelTasks();
    removeMonitor();
    hasPendingAutomaticDismissal_ = false;
    currentSession_.reset();
    if (view_) {
        if (parent_) {
            parent_->removeChildWindow(view_->window());
            parent_ = nullptr;
        }
        view_->window().orderOut();
        view_->clearContent();
    }
}

void ItemCustomizationPopoverPanelController::close() {
    tearDown();
    if (view_) {
        // Cleared before the view is released, so that its destruction can't call back into the
        // controller.
        view_->onCancel = nullptr;
        view_->onResignKey = nullptr;
        view_->onTransientPresentationEnded = nullptr;
    }
    view_.reset();
    arrowEdge_.reset();
    arrowOffset_ = 0;
}

void ItemCustomizationPopoverPanelController::dismiss() {
    // Copied first, because tearDown drops the controller's own reference.
    const std::shared_ptr<ItemCustomizationPopoverSession> session = currentSession_;
    tearDown();
    if (session) {
        session->dismiss();
    }
}

bool ItemCustomizationPopoverPanelController::isShowing() const {
    return view_ && currentSession_ && view_->window().isVisible();
}

void ItemCustomizationPopoverPanelController::deferDismissal(const ItemCustomizationPopoverView::Deferral& deferral) {
    // With a file chooser up or a failure shown, the request is dropped rather than remembered. A
    // flag set earlier is left alone; scheduleRestoreKeyCheck acts on it.
    if (deferral.operationRunning && !deferral.fileImporterPresented && !deferral.failureShown) {
        hasPendingAutomaticDismissal_ = true;
    }
}

void ItemCustomizationPopoverPanelController::handleMouseDown(const platform::InputEvent& event) {
    if (!isShowing() || event.windowNumber == view_->window().windowNumber()) {
        return;
    }
    // Without the isPaletteWindow service no click dismisses the popover.
    if (!services_.isPaletteWindow || !services_.isPaletteWindow(event.windowNumber)) {
        return;
    }
    const ItemCustomizationPopoverView::Deferral deferral = view_->deferral();
    if (deferral.defers()) {
        deferDismissal(deferral);
        return;
    }
    dismiss();
}

void ItemCustomizationPopoverPanelController::scheduleResignKeyCheck() {
    // After three calls in a row only the task numbered last acts. Posting lets the check look at
    // the key window after the current call has finished, not in the middle of the change.
    const std::uint64_t check = ++resignKeyCheck_;
    services_.mainExecutor->post([weak = weak_from_this(), check] {
        const auto self = weak.lock();
        if (!self || self->resignKeyCheck_ != check || !self->isShowing() || self->view_->isKey()) {
            return;
        }
        // While another application is active the popover stays as it is.
        if (!self->services_.applicationHasKeyWindow || !self->services_.applicationHasKeyWindow()) {
            return;
        }
        const ItemCustomizationPopoverView::Deferral deferral = self->view_->deferral();
        if (deferral.defers()) {
            self->deferDismissal(deferral);
            return;
        }
        self->dismiss();
    });
}

void ItemCustomizationPopoverPanelController::scheduleRestoreKeyCheck() {
    const std::uint64_t check = ++restoreKeyCheck_;
    // The session is held weakly and compared on arrival, so an end reported for one session can't
    // affect its successor. With no current session the lock yields null and nothing happens.
    services_.mainExecutor->post([weak = weak_from_this(), check, session = std::weak_ptr(currentSession_)] {
        const auto self = weak.lock();
        const auto shown = session.lock();
        if (!self || self->restoreKeyCheck_ != check || !self->view_ || !shown || shown != self->currentSession_ ||
            shown->isDismissed() || !self->view_->window().isVisible()) {
            return;
        }
        // If an operation ends in a failure that the view now shows, deferral still holds: the
        // popover becomes key instead, and the flag waits for a later check.
        if (self->hasPendingAutomaticDismissal_ && !self->view_->deferral().defers()) {
            self->dismiss();
            return;
        }
        self->view_->makeKeyAndOrderFront();
    });
}

} // namespace zelmar
