#include "palette/coordination/panels/first_launch_tip_panel_controller.h"

namespace zelmar {

void FirstLaunchTipPanelController::ensurePanel() {
    if (view_ || !makeView_) {
        return;
    }
    view_ = makeView_();
    measuredSize_ = view_->fittingSize();
    platform::OwnWindow& window = view_->window();
    window.setIgnoresMouseEvents(true);
    window.setFrame(Rect(window.frame().minX(), window.frame().minY(), measuredSize_->width, measuredSize_->height));
    view_->setArrow(BubbleArrowEdge::bottom, 0);
    currentArrowEdge_ = BubbleArrowEdge::bottom;
    currentArrowOffset_ = 0;
}

void FirstLaunchTipPanelController::show(const Rect& paletteFrame, const Rect& doneButtonFrame,
                                         const Rect& displayFrame, platform::OwnWindow& parent) {
    ensurePanel();
    if (!view_ || !measuredSize_) {
        return;
    }
    const BubblePlacement placement =
        firstLaunchTipPlacement(*measuredSize_, paletteFrame, doneButtonFrame, displayFrame);
    if (currentArrowEdge_ != placement.arrowEdge || currentArrowOffset_ != placement.arrowOffset) {
        view_->setArrow(placement.arrowEdge, placement.arrowOffset);
        currentArrowEdge_ = placement.arrowEdge;
        currentArrowOffset_ = placement.arrowOffset;
    }
    platform::OwnWindow& window = view_->window();
    window.setLevel(parent.level());
    window.setCollectionBehavior(parent.collectionBehavior());
    window.setFrame(placement.frame);
    window.orderFront();
}

void FirstLaunchTipPanelController::hide() {
    if (view_) {
        view_->window().orderOut();
    }
}

void FirstLaunchTipPanelController::close() {
    if (view_) {
        view_->window().orderOut();
    }
    view_.reset();
    measuredSize_.reset();
    currentArrowEdge_.reset();
    currentArrowOffset_.reset();
}

} // namespace zelmar
