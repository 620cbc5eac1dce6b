/*
 * Keeps one button panel and moves it through being made, shown, hidden and closed. Showing makes
 * the panel if needed, updates its content, places it and attaches it below the parent window.
 * Hiding keeps the panel and its parent link for the next show, while closing drops both, so a
 * later show builds and measures a new panel. The flag for intended visibility is set before any
 * window work, and the delayed part of hiding checks it.
 */
#include "palette/coordination/panels/done_editing_panel_controller.h"

#include "foundation/text/localized_strings.h"

namespace zelmar {

namespace {

constexpr double kPanelPadding = 4;
// The panel's settings: joins every space and every application's space, leaves no trace.
constexpr std::uint64_t kCollectionBehavior = 0x40009;

// Turns a button frame into its panel's frame: 92 by 22 at (10, 10) grown by 4 becomes 100 by 30
// at (6, 6).
Rect grown(const Rect& rect, double by) {
    return {rect.minX() - by, rect.minY() - by, rect.width() + 2 * by, rect.height() + 2 * by};
}

} // namespace

std::string doneEditingButtonText(DoneEditingButtonTitle title) {
    switch (title) {
    case DoneEditingButtonTitle::doneEditing:
        return localizedString("Done Editing");
    case DoneEditingButtonTitle::done:
        return localizedString("Done");
    case DoneEditingButtonTitle::editPalette:
        return localizedString("Edit Palette");
    case DoneEditingButtonTitle::edit:
        return localizedString("Edit");
    }
    return "";
}

std::shared_ptr<DoneEditingPanelController> DoneEditingPanelController::create(Executor& mainExecutor,
                                                                               DoneEditingButtonViewFactory makeView,
                                                                               ui::Animator* animator) {
    return std::shared_ptr<DoneEditingPanelController>(
        new DoneEditingPanelController(mainExecutor, std::move(makeView), animator));
}

// The view may store this action while the controller owns the view, so a strong pointer here
// would keep both alive forever. The locked pointer also holds the controller until performDone
// returns, even if the done callback releases its owner.
std::function<void()> DoneEditingPanelController::doneAction() {
    return [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->performDone();
        }
    };
}

void DoneEditingPanelController::ensurePanel() {
    if (view_ || !makeView_) {
        return;
    }
    view_ = makeView_();
    platform::OwnWindow& window = view_->window();
    window.setCollectionBehavior(kCollectionBehavior);
    view_->setContent(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, doneAction());
    measuredPanelSizes_.clear();
    for (const DoneEditingButtonTitle title : kAllDoneEditingButtonTitles) {
        measuredPanelSizes_[title] = view_->fittingSize(title);
    }
    const Size initial = measuredPanelSizes_[DoneEditingButtonTitle::doneEditing];
    window.setFrame(Rect(window.frame().minX(), window.frame().minY(), initial.width, initial.height));
    // With no current title or orientation, the first show after the panel is made always sets the
    // content.
    currentTitle_.reset();
    currentOrientation_.reset();
}

Size DoneEditingPanelController::buttonSize(DoneEditingButtonTitle title) {
    ensurePanel();
    // Takes off the padding that show adds back: a panel measured at 100 by 30 gives a button of
    // 92 by 22.
    if (const auto found = measuredPanelSizes_.find(title); found != measuredPanelSizes_.end()) {
        return {found->second.width - 2 * kPanelPadding, found->second.height - 2 * kPanelPadding};
    }
    if (view_) {
        const Rect frame = view_->window().frame();
        return {frame.width() - 2 * kPanelPadding, frame.height() - 2 * kPanelPadding};
    }
    return {92, 22};
}

void DoneEditingPanelController::show(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation,
                                      const Rect& buttonFrame, platform::OwnWindow& parent,
                                      std::optional<ui::Animation> animation) {
    ensurePanel();
    shouldBeVisible_ = true;
    buttonFrame_ = buttonFrame;
    if (!view_) {
        return;
    }
    if (currentTitle_ != title || currentOrientation_ != orientation) {
        currentTitle_ = title;
        currentOrientation_ = orientation;
        view_->setContent(title, orientation, doneAction());
    }
    // Placed before it is attached and ordered in, so a hidden panel appears at its new frame and
    // not at the old one.
    placePanel(grown(buttonFrame, kPanelPadding), animation);
    platform::OwnWindow& window = view_->window();
    window.setLevel(parent.level());
    window.setCollectionBehavior(parent.collectionBehavior());
    attach(parent);
}

void DoneEditingPanelController::placePanel(const Rect& frame, const std::optional<ui::Animation>& animation) {
    platform::OwnWindow& window = view_->window();
    // Updates of the same pass that know of no animation leave a move to that very frame running.
    if (!animation && movingFrame_ && movingFrame_->isAnimating() && movingFrame_->target() == frame) {
        return;
    }
    // The running move is stopped before the frame is set, or its next step would overwrite it.
    // Dropping the animated value also makes the next animated move start from the window's actual
    // frame.
    if (!animation || !animator_ || !window.isVisible()) {
        stopMoving();
        window.setFrame(frame);
        return;
    }
    if (!movingFrame_) {
        movingFrame_ = std::make_unique<ui::AnimatedValue<Rect>>(*animator_, window.frame());
        movingFrameChanged_ =
            movingFrame_->changed().connect([this] { view_->window().setFrame(movingFrame_->value()); });
    }
    movingFrame_->setTarget(frame, ui::Transaction::animated(animation));
}

void DoneEditingPanelController::stopMoving() {
    movingFrameChanged_ = Connection();
    movingFrame_.reset();
}

void DoneEditingPanelController::attach(platform::OwnWindow& parent) {
    platform::OwnWindow& window = view_->window();
    // The parent is kept as a raw pointer and used again on a change of parent or on closing, so
    // it must still exist then.
    if (parent_ != &parent) {
        if (parent_) {
            parent_->removeChildWindow(window);
        }
        parent.addChildWindow(window, platform::WindowOrdering::below);
        parent_ = &parent;
    }
    // Hiding leaves the panel attached, so showing it again under the same parent needs this
    // explicit ordering.
    if (parent.isVisible() && !window.isVisible()) {
        window.order(platform::WindowOrdering::below, parent.windowNumber());
    }
}

void DoneEditingPanelController::hide() {
    shouldBeVisible_ = false;
    buttonFrame_.reset();
    if (!view_) {
        return;
    }
    stopMoving();
    view_->window().orderOut();
    // Holds the controller weakly and checks the state afresh, since by then it may have been
    // shown again, closed or destroyed.
    mainExecutor_.post([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (self && !self->shouldBeVisible_ && self->view_) {
            self->view_->window().orderOut();
        }
    });
}

void DoneEditingPanelController::close() {
    shouldBeVisible_ = false;
    buttonFrame_.reset();
    if (!view_) {
        return;
    }
    if (parent_) {
        parent_->removeChildWindow(view_->window());
        parent_ = nullptr;
    }
    // Must come before the view is released, because the move's handler reaches the window through
    // it.
    stopMoving();
    view_->window().orderOut();
    view_->clearContent();
    view_.reset();
}

void DoneEditingPanelController::performDone() {
    // Hidden first, so if the callback shows the button again, that show stands.
    hide();
    if (onDone_) {
        onDone_();
    }
}

std::optional<Rect> DoneEditingPanelController::visibleFrame() const {
    if (!shouldBeVisible_ || !view_) {
        return std::nullopt;
    }
    // During an animated move this is the frame reached so far, while buttonFrame() already gives
    // the destination.
    return view_->window().frame();
}

Size RegisteredDoneEditingButtonView::fittingSize(DoneEditingButtonTitle title) {
    // A text of 4 bytes takes 26 points, plus 20 and the panel's 8, so the panel is 54 wide and
    // the button 46.
    const double text = 6.5 * static_cast<double>(doneEditingButtonText(title).size());
    return {text + 2 * 10 + 2 * kPanelPadding, 14 + 2 * 5 + 2 * kPanelPadding};
}

} // namespace zelmar
