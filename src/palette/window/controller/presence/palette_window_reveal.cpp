/*
 * Shows and hides an auto-hiding palette, either by sliding it past the screen edge or by
 * switching its alpha. The ghost window catches the pointer at the edge and passes it to the
 * auto-hide driver, whose state machine calls back into reveal and conceal. Both set the revealed
 * status first and then update the monitors, companions and ghost frame that depend on it. A
 * slide's two end frames live in transition_, made by prepareTransition and dropped by
 * finishTransition, which puts the panel back on its target frame.
 */
#include "palette/window/controller/presence/palette_window_reveal.h"

#include "layout/geometry/placement/auto_hide_state_machine.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"

#include <chrono>

namespace zelmar {

namespace {

// The end of a conceal's fade: the palette stops taking clicks once it is gone.
Task<void> finishFade(Clock& clock, double seconds, std::function<void()> completion) {
    try {
        co_await sleepFor(clock, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    } catch (const CancellationError&) {
        // A cancelled wait ends without running the completion, so the window's mouse setting
        // stays as it was.
        co_return;
    }
    completion();
}

} // namespace

PaletteWindowReveal::PaletteWindowReveal(std::shared_ptr<PaletteModel> model, PalettePanel& panel,
                                         const PaletteHostingView& hostingView, PaletteWindowStatus& status,
                                         const PaletteWindowGeometryServices& geometry, Facilities facilities,
                                         OwnerLifetime lifetime, Environment environment)
    : model_(std::move(model)), panel_(panel), hostingView_(hostingView), status_(status), geometry_(geometry),
      facilities_(facilities), lifetime_(std::move(lifetime)), environment_(std::move(environment)) {
    PaletteAutoHideDriver::Environment driver;
    driver.isAvailable = lifetime_.guard([this] { return status_.isAvailable(); });
    driver.isAutoHideActive = lifetime_.guard([this] { return status_.isAutoHideActive(); });
    driver.autoHideDelayMilliseconds =
        lifetime_.guard([this] { return static_cast<int>(model_->configuration().autoHideDelayMilliseconds); });
    driver.isRevealed = lifetime_.guard([this] { return status_.isRevealed(); });
    driver.pointerLocation = lifetime_.guard([this] { return facilities_.pointerInput.mouseLocation(); });
    // Looks the ghost window up on each call, since enableAutoHide and disableAutoHide create and
    // destroy it while the driver lives on.
    driver.ghostWindowFrame = lifetime_.guard([this]() -> std::optional<Rect> {
        if (!ghostWindow_) {
            return std::nullopt;
        }
        return ghostWindow_->frame();
    });
    driver.isInMagnificationRegion = lifetime_.guard([this](Point point) {
        return hostingView_.tracksMagnification && environment_.isInMagnificationRegion(point);
    });
    driver.reveal = lifetime_.guard([this] { reveal(); });
    driver.conceal = lifetime_.guard([this](bool animated) { conceal(animated); });
    // The machine's state helps choose the trigger area, so a state change such as entering
    // suppression has to resize the ghost window.
    driver.stateDidChange = lifetime_.guard([this] { updateGhostWindowFrame(); });
    autoHide_ = PaletteAutoHideDriver::create(std::move(driver), facilities_.mainExecutor, facilities_.clock);
}

void PaletteWindowReveal::enableAutoHide() {
    // Enabling twice keeps the window and the machine's state and only refreshes the frame.
    if (ghostWindow_) {
        updateGhostWindowFrame();
        return;
    }
    ghostWindow_ = facilities_.surfaces.makeGhostWindow();
    ghostWindow_->setLevel(facilities_.dockWindowLevel);
    ghostWindow_->setCollectionBehavior(PalettePanel::kAutoHideCollectionBehavior);
    ghostView_ = PaletteGhostView::create(*ghostWindow_, facilities_.pointerInput);
    ghostView_->onPointerEntered =
        lifetime_.guard([this](Point point, bool shiftDown) { autoHide_->pointerEntered(point, shiftDown); });
    ghostView_->onPointerExited = lifetime_.guard([this](Point point) {
        // Leaving the trigger area for the magnification region still counts as being at the
        // palette, so the driver is not told of an exit.
        if (status_.isRevealed() && hostingView_.tracksMagnification && environment_.isInMagnificationRegion(point)) {
            return;
        }
        autoHide_->pointerExited(point);
    });
    ghostView_->onDragEntered = lifetime_.guard([this] { autoHide_->dragEntered(); });
    autoHide_->resetMachine();
    status_.setRevealed(true);
    // Takes the unanimated path, which marks the palette concealed and gives the new ghost window
    // its frame before it is ordered front below. If auto-hide is not active, conceal returns at
    // once and the palette stays marked revealed.
    conceal(false);
    if (status_.isPresentable()) {
        ghostWindow_->orderFront();
    }
}

void PaletteWindowReveal::disableAutoHide() {
    autoHide_->cancelTimers();
    // Has to come before the alpha and mouse settings below: for a concealed palette it sets alpha
    // 0 and may turn mouse events off, and those lines undo both.
    finishTransition();
    orderOutGhostWindow();
    // The view was created on the ghost window, so it goes first.
    ghostView_.reset();
    ghostWindow_.reset();
    autoHide_->cancelAutoHidePoll();
    panel_.window().setIgnoresMouseEvents(false);
    panel_.window().setAlphaValue(1);
    // Also disarms a fade still waiting from conceal, whose completion acts only while the palette
    // is not revealed.
    status_.setRevealed(true);
    environment_.updatePointerMonitors();
    model_->setIsVisibleForTooltips(status_.isPresentable());
    environment_.updateSnapResistanceWindow();
}

void PaletteWindowReveal::reveal() {
    if (!status_.isPresentable()) {
        return;
    }
    const double milliseconds = static_cast<double>(model_->configuration().autoHideAnimationMilliseconds);
    const bool pinned = autoHide_->machine().state == AutoHideStateMachine::State::pinnedVisible;
    // A delay of 200 ms slides a concealed, unpinned palette in over 0.2 s; 0 ms shows it in place
    // at once. A palette already revealed does not slide again, and a slide under way goes on
    // unless the palette is pinned.
    const bool slides = !status_.isRevealed() && status_.isAutoHideActive() && !pinned && milliseconds > 0;
    if (pinned || (!status_.isRevealed() && !slides)) {
        finishTransition();
    }
    if (slides) {
        prepareTransition();
        // A slide always starts beyond the edge, also right after the record was made, or the first
        // reveal after a fade would only fade in.
        if (transition_) {
            panel_.applyTargetFrame(transition_->hiddenFrame());
        }
    }
    // Set ahead of the monitor update, which depends on the palette being revealed.
    status_.setRevealed(true);
    environment_.updatePointerMonitors();
    model_->setIsVisibleForTooltips(status_.isPresentable());
    panel_.window().setIgnoresMouseEvents(false);
    panel_.window().orderFront();
    environment_.invalidateHoverSample();
    // Comes after the frame was moved to the hidden position, so a palette about to slide does not
    // show at its target first.
    panel_.window().setAlphaValue(1);
    if (slides && transition_) {
        panel_.setTargetFrame(transition_->targetFrame, true, ui::Animation::easeOut(milliseconds / 1000));
    }
    updateGhostWindowFrame();
    environment_.updateSnapResistanceWindow();
    autoHide_->startAutoHidePoll();
    environment_.refreshPointer();
    environment_.updateCompanionsForReveal();
    environment_.exclusionFrameDidChange();
}

void PaletteWindowReveal::conceal(bool animated) {
    if (!status_.isAutoHideActive()) {
        return;
    }
    const double milliseconds = static_cast<double>(model_->configuration().autoHideAnimationMilliseconds);
    // Worked out before setRevealed(false), since it asks whether the palette is still revealed.
    // Without a solution there is no frame to slide from, so the palette fades instead.
    const bool slides = animated && status_.isRevealed() && panel_.window().isVisible() && status_.isPresentable() &&
                        milliseconds > 0 && geometry_.solution().has_value();
    status_.setRevealed(false);
    environment_.updatePointerMonitors();
    environment_.stopPassingThrough();
    environment_.clearTooltipPointer();
    environment_.clearMagnificationPointer();
    model_->setIsVisibleForTooltips(false);
    environment_.hideCompanionsForConcealment();
    autoHide_->cancelAutoHidePoll();
    if (slides) {
        prepareTransition();
        // Clicks pass through from the start of a slide, whereas the fade below goes on taking
        // them until its wait is over.
        panel_.window().setIgnoresMouseEvents(true);
        if (transition_) {
            panel_.setTargetFrame(transition_->hiddenFrame(), true, ui::Animation::easeIn(milliseconds / 1000));
        }
        environment_.exclusionFrameDidChange();
    } else {
        // The window's alpha is what the window server shows: it drops at once, and the palette
        // stops taking clicks when the fade has run.
        panel_.window().setAlphaValue(0);
        // The wait is zero if a transition record exists, so transition_ must be read before
        // finishTransition clears it. The completion checks the status again because the palette
        // may have been revealed during the wait; it then must keep taking clicks.
        spawn(facilities_.mainExecutor,
              finishFade(facilities_.clock, transition_ ? 0 : kFadeSeconds, lifetime_.guard([this] {
                  if (!status_.isRevealed() && !status_.isBeingDestroyed()) {
                      panel_.window().setIgnoresMouseEvents(true);
                      environment_.exclusionFrameDidChange();
                  }
              })));
        finishTransition();
    }
    updateGhostWindowFrame();
    environment_.updateSnapResistanceWindow();
}

void PaletteWindowReveal::prepareTransition() {
    const auto& solution = geometry_.solution();
    // An existing record is kept, so a slide reversed midway runs between the same two frames.
    if (transition_ || !solution) {
        return;
    }
    const Rect target = solution->windowFrame;
    const Rect screenFrame = geometry_.screen().frame;
    // The content rectangle is relative to the window and is moved to screen space: content at
    // (10, 5) in a window at (100, 50) becomes (110, 55).
    transition_ = AutoHideTransition{target, solution->contentRect.offsetBy(target.minX(), target.minY()), screenFrame,
                                     model_->configuration().edge};
    panel_.framePresentation()->setAutoHideTransitionScreenFrame(screenFrame);
}

void PaletteWindowReveal::finishTransition() {
    if (!transition_) {
        return;
    }
    // The alpha drops before the frame returns to its target, or a concealed palette would flash
    // up on screen.
    if (!status_.isRevealed()) {
        panel_.window().setAlphaValue(0);
    }
    panel_.applyTargetFrame(transition_->targetFrame);
    transition_.reset();
    panel_.framePresentation()->setAutoHideTransitionScreenFrame(std::nullopt);
    // While magnification is tracked, the window's mouse setting is left as it stands.
    if (!hostingView_.tracksMagnification) {
        environment_.stopPassingThrough();
        panel_.window().setIgnoresMouseEvents(!status_.isRevealed());
    }
}

void PaletteWindowReveal::updateGhostWindowFrame() {
    if (!ghostWindow_) {
        return;
    }
    // Being revealed outranks suppression; the machine's state is consulted only for a concealed
    // palette.
    const AutoHideTriggerMode mode = status_.isRevealed() ? AutoHideTriggerMode::revealed
                                     : autoHide_->machine().state == AutoHideStateMachine::State::suppressed
                                         ? AutoHideTriggerMode::suppressed
                                         : AutoHideTriggerMode::concealed;
    const Rect frame = autoHideTriggerFrame(mode, model_->configuration().edge, geometry_.screen(),
                                            geometry_.presentedFrameOrTransitionTarget());
    // An unchanged frame ends here, so the pointer's interest regions are not reported as changed
    // for nothing.
    if (frame == ghostWindow_->frame()) {
        return;
    }
    ghostWindow_->setFrame(frame);
    environment_.pointerInterestDidChange();
}

void PaletteWindowReveal::updateAutoHidePin() {
    if (status_.isEditing() || status_.openContextMenuCount() > 0 || environment_.isFolderContentsShown()) {
        autoHide_->pin();
    } else {
        // Unpinning hands over whether the pointer is inside now, as it may have moved in or out
        // while the palette was pinned.
        autoHide_->unpin(panel_.containsInteractivePoint(facilities_.pointerInput.mouseLocation()));
    }
}

void PaletteWindowReveal::leaveAutoHide(bool pointerInside) {
    // Read first, because disableAutoHide always marks the palette revealed. For the same reason
    // the reveal() below cannot slide; it orders the panel front and brings the companions back.
    const bool wasRevealed = status_.isRevealed();
    disableAutoHide();
    autoHide_->unpin(pointerInside);
    if (!wasRevealed) {
        reveal();
    }
}

void PaletteWindowReveal::stopForHiddenPresentation() {
    disableAutoHide();
    autoHide_->cancelTimers();
    autoHide_->resetMachine();
    // Comes last, since disableAutoHide leaves the status revealed.
    status_.setRevealed(false);
}

void PaletteWindowReveal::cancelPendingReveal() {
    autoHide_->cancelTimers();
    // Only a machine still waiting to show is reset; one that is pinned or suppressed keeps its
    // state.
    if (autoHide_->machine().state == AutoHideStateMachine::State::showDelay) {
        autoHide_->resetMachine();
    }
}

// Does nothing while auto-hide is off, as there is no ghost window then.
void PaletteWindowReveal::orderFrontGhostWindow() {
    if (ghostWindow_) {
        ghostWindow_->orderFront();
    }
}

// Keeps the window and its frame, so orderFrontGhostWindow can show it again.
void PaletteWindowReveal::orderOutGhostWindow() {
    if (ghostWindow_) {
        ghostWindow_->orderOut();
    }
}

} // namespace zelmar
