/*
 * Adapts the panel controllers to the interfaces a palette window drives, mostly by forwarding
 * calls, and closes each controller when its adapter is destroyed. The folder popup does more: it
 * keeps its callbacks and makes its controller only on the first show, through a maker shared with
 * the other popups. That maker records a weak pointer to every controller it creates. Setting
 * changes and session lookups walk those records and skip popups that are gone or not open.
 */
#include "palette/coordination/panels/companion_panels.h"

#include <algorithm>
#include <utility>

namespace zelmar {

namespace {

// The controller is shared because it hands out weak pointers to itself, for the button's action
// and for work posted to the executor. The destructor closes it explicitly, so the panel goes away
// with this adapter even if something else still holds the controller for a moment.
class DoneEditingButton final : public DoneEditingButtonPanel {
public:
    explicit DoneEditingButton(std::shared_ptr<DoneEditingPanelController> controller)
        : controller_(std::move(controller)) {}
    ~DoneEditingButton() override { controller_->close(); }

    void setOnDone(std::function<void()> action) override { controller_->setOnDone(std::move(action)); }
    Size buttonSize(DoneEditingButtonTitle title) override { return controller_->buttonSize(title); }
    void show(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation, const Rect& buttonFrame,
              platform::OwnWindow& parent, std::optional<ui::Animation> animation) override {
        controller_->show(title, orientation, buttonFrame, parent, std::move(animation));
    }
    void hide() override { controller_->hide(); }
    void close() override { controller_->close(); }
    bool shouldBeVisible() const override { return controller_->shouldBeVisible(); }
    std::optional<Rect> buttonFrame() const override { return controller_->buttonFrame(); }
    std::optional<Rect> visibleFrame() const override { return controller_->visibleFrame(); }

private:
    std::shared_ptr<DoneEditingPanelController> controller_;
};

// Owns its controller by value, so the closing call in the destructor runs before the member
// itself is destroyed.
class FirstLaunchTip final : public FirstLaunchTipPanel {
public:
    explicit FirstLaunchTip(FirstLaunchTipViewFactory makeView) : controller_(std::move(makeView)) {}
    ~FirstLaunchTip() override { controller_.close(); }

    void show(const Rect& paletteFrame, const Rect& doneButtonFrame, const Rect& displayFrame,
              platform::OwnWindow& parent) override {
        controller_.show(paletteFrame, doneButtonFrame, displayFrame, parent);
    }
    void hide() override { controller_.hide(); }
    void close() override { controller_.close(); }

private:
    FirstLaunchTipPanelController controller_;
};

class ItemCustomizationPopover final : public ItemCustomizationPopoverPanel {
public:
    explicit ItemCustomizationPopover(std::shared_ptr<ItemCustomizationPopoverPanelController> controller)
        : controller_(std::move(controller)) {}
    ~ItemCustomizationPopover() override { controller_->close(); }

    void show(const std::shared_ptr<ItemCustomizationPopoverSession>& session, PaletteEdge edge,
              platform::OwnWindow& parent, const Rect& anchor, const Rect& bounds) override {
        controller_->show(session, edge, parent, anchor, bounds);
    }
    void hide() override { controller_->hide(); }
    void tearDown() override { controller_->tearDown(); }
    void close() override { controller_->close(); }

private:
    std::shared_ptr<ItemCustomizationPopoverPanelController> controller_;
};

// A popup that was never shown has no controller, so the methods here must allow for a null one.
// Holding the shared maker lets a popup create its controller even after the object that made the
// popup is gone.
class FolderContentsPopup final : public FolderContentsPopupPanel {
public:
    explicit FolderContentsPopup(std::shared_ptr<FolderContentsPopupPanels::Controllers> controllers)
        : controllers_(std::move(controllers)) {}
    ~FolderContentsPopup() override { close(); }

    void setCallbacks(Callbacks callbacks) override {
        callbacks_ = std::move(callbacks);
        // Before the first show the callbacks are only stored; afterwards a new set also replaces
        // the one the live controller uses.
        if (controller_) {
            applyCallbacks();
        }
    }
    void show(const std::shared_ptr<FolderContentsSession>& session, FolderContentsStyle style,
              platform::OwnWindow& parent, PaletteEdge edge, const Rect& anchor, const Rect& visibleFrame,
              double listMaxHeightPercent) override {
        // Runs once per popup: closing keeps the controller, so later shows reuse it. The
        // callbacks go in before it shows, so a dismissal during that very show is already
        // reported.
        if (!controller_) {
            controller_ = controllers_->make();
            applyCallbacks();
        }
        controller_->show(session, style, parent, edge, anchor, visibleFrame, listMaxHeightPercent);
    }
    void close() override {
        if (controller_) {
            controller_->close();
        }
    }

private:
    void applyCallbacks() {
        controller_->onDismiss = callbacks_.onDismiss;
        controller_->onParentMouseDown = callbacks_.onParentMouseDown;
        controller_->onFilterCaseSensitivityChanged = callbacks_.onFilterCaseSensitivityChanged;
    }

    std::shared_ptr<FolderContentsPopupPanels::Controllers> controllers_;
    Callbacks callbacks_;
    std::shared_ptr<FolderContentsPanelController> controller_;
};

} // namespace

std::unique_ptr<DoneEditingButtonPanel>
makeDoneEditingButtonPanel(Executor& mainExecutor, DoneEditingButtonViewFactory makeView, ui::Animator* animator) {
    return std::make_unique<DoneEditingButton>(
        DoneEditingPanelController::create(mainExecutor, std::move(makeView), animator));
}

std::unique_ptr<FirstLaunchTipPanel> makeFirstLaunchTipPanel(FirstLaunchTipViewFactory makeView) {
    return std::make_unique<FirstLaunchTip>(std::move(makeView));
}

std::unique_ptr<ItemCustomizationPopoverPanel>
makeItemCustomizationPopoverPanel(ItemCustomizationPopoverPanelController::Services services) {
    return std::make_unique<ItemCustomizationPopover>(
        ItemCustomizationPopoverPanelController::create(std::move(services)));
}

std::unique_ptr<FolderContentsPopupPanel> FolderContentsPopupPanels::make() {
    return std::make_unique<FolderContentsPopup>(controllers_);
}

std::shared_ptr<FolderContentsPanelController> FolderContentsPopupPanels::Controllers::make() {
    // The exchange empties the stored function as it is taken, so a second popup finds null and
    // skips the measurement. The result is written into the shared services before the controller
    // is created from them, which gives the first popup the measured grid too.
    if (const MeasureIconGrid measure = std::exchange(measureIconGrid, nullptr)) {
        services.iconGridMetrics = measure();
    }
    // Drops the records of destroyed controllers so the list doesn't grow with every popup ever
    // made: with three records, one of them expired, this call leaves two and then adds the new
    // one.
    std::erase_if(made, [](const std::weak_ptr<FolderContentsPanelController>& popup) { return popup.expired(); });
    std::shared_ptr<FolderContentsPanelController> controller = FolderContentsPanelController::create(services);
    made.push_back(controller);
    return controller;
}

void FolderContentsPopupPanels::applyFilterCaseSensitivity(bool caseSensitive) {
    for (const std::weak_ptr<FolderContentsPanelController>& made : controllers_->made) {
        // Locking keeps the popup alive for the length of the call. A closed popup is passed over,
        // although its controller still exists and may be shown again.
        if (const std::shared_ptr<FolderContentsPanelController> popup = made.lock(); popup && popup->isOpen()) {
            popup->applyFilterCaseSensitivity(caseSensitive);
        }
    }
}

std::shared_ptr<FolderContentsPanelController>
FolderContentsPopupPanels::popupShowing(const FolderContentsSession& session) const {
    for (const std::weak_ptr<FolderContentsPanelController>& made : controllers_->made) {
        const std::shared_ptr<FolderContentsPanelController> popup = made.lock();
        // Sessions are matched by address, not by content, and only against the root level, so a
        // folder opened deeper inside a popup doesn't match. The open test comes before front(),
        // which is undefined on an empty list.
        if (popup && popup->isOpen() && popup->levels().front()->navigation.rootSession().get() == &session) {
            return popup;
        }
    }
    return nullptr;
}

} // namespace zelmar
