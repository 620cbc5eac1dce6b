/*
 * Keeps the panel's level in step with its layer, edit mode and the Dock's mask frames, then
 * derives the snap-resistance window from the result. Both setDockMaskFrames and updateWindowLevel
 * end in updateSnapResistanceWindow, which reads the level back from the panel, so the level has
 * to be set first. The two raise methods reorder the panel and reset whatever was remembered about
 * the old order.
 */
#include "palette/window/controller/presence/palette_window_ordering.h"

#include "dock/mask/dock_mask.h"

namespace zelmar {

PaletteWindowOrdering::PaletteWindowOrdering(std::shared_ptr<PaletteModel> model, PalettePanel& panel,
                                             const PaletteWindowStatus& status,
                                             const PaletteWindowGeometryServices& geometry,
                                             PaletteWindowSurfaces& surfaces, std::int32_t dockWindowLevel,
                                             Environment environment)
    : model_(std::move(model)), panel_(panel), status_(status), geometry_(geometry), surfaces_(surfaces),
      dockWindowLevel_(dockWindowLevel), environment_(std::move(environment)) {}

void PaletteWindowOrdering::setDockMaskFrames(std::vector<Rect> frames) {
    dockMaskFrames_ = std::move(frames);
    updateWindowLevel();
}

void PaletteWindowOrdering::updateWindowLevel() {
    const bool elevated = status_.isEditing() || model_->configuration().layer == PaletteLayer::floating;
    const std::int32_t level =
        ZelmarVekDockMask::paletteLevel(elevated, dockMaskFrames_, panel_.window().frame(), dockWindowLevel_);
    if (level != panel_.window().level()) {
        panel_.window().setLevel(level);
        environment_.invalidateHoverSample();
    }
    // Runs even when the level stayed the same, because the panel's frame, collection behavior or
    // revealed state may have changed.
    updateSnapResistanceWindow();
}

void PaletteWindowOrdering::updateSnapResistanceWindow() {
    const std::int32_t level = panel_.window().level();
    // Only two exact levels qualify: with a dockWindowLevel_ of 20, a panel at 20 or 22 gets the
    // window, one at 21 does not.
    const bool wanted = !status_.isBeingDestroyed() && status_.isPresentable() && status_.isRevealed() &&
                        (level == dockWindowLevel_ || level == dockWindowLevel_ + 2);
    if (!wanted) {
        orderOutSnapResistanceWindow();
        return;
    }
    if (!snapResistanceWindow_) {
        snapResistanceWindow_ = surfaces_.makeSnapResistanceWindow();
        snapResistanceWindow_->setLevel(0);
    }
    snapResistanceWindow_->setCollectionBehavior(panel_.window().collectionBehavior());
    snapResistanceWindow_->setFrame(geometry_.presentedFrameOrTransitionTarget());
    if (!snapResistanceWindow_->isVisible()) {
        snapResistanceWindow_->orderFront();
    }
}

void PaletteWindowOrdering::orderOutSnapResistanceWindow() {
    if (snapResistanceWindow_) {
        snapResistanceWindow_->orderOut();
    }
}

void PaletteWindowOrdering::raiseOnPointerEntry(Point point) {
    if (status_.isPresentable() && panel_.containsInteractivePoint(point) &&
        model_->configuration().layer == PaletteLayer::autoRaise) {
        environment_.forgetPointerEvents();
        panel_.window().orderFront();
        // Must follow orderFront: a sample refilled before it would cache the old window order.
        environment_.invalidateHoverSample();
    }
}

void PaletteWindowOrdering::raiseOnPress() {
    if (status_.isPresentable() && model_->configuration().layer == PaletteLayer::normal) {
        environment_.forgetMagnifierOrdering();
        panel_.window().orderFront();
    }
}

// A later updateSnapResistanceWindow makes a new window if one is still wanted.
void PaletteWindowOrdering::close() {
    orderOutSnapResistanceWindow();
    snapResistanceWindow_.reset();
}

} // namespace zelmar
