#include "palette/window/controller/palette_window_controller.h"

#include "palette/window/magnification/magnified_reach.h"
#include "palette/window/panel/palette_window_level.h"
#include "palette/window/pointer/pointer_event_masks.h"

#include "layout/geometry/placement/auto_hide_state_machine.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <algorithm>

namespace zelmar {

namespace {

using platform::EventType;

// Buttons released and dragged (and motion while the palette follows the pointer).
constexpr std::uint64_t kButtonTrackingMask = 0x0C0000D4;
// The same with motion: what the palette's own windows receive.
constexpr platform::EventMask kLocalPointerMask = 0x0C0000F4;

template <typename Function, typename... Args> void notify(const Function& function, Args&&... args) {
    if (function) {
        function(std::forward<Args>(args)...);
    }
}

} // namespace

std::shared_ptr<PaletteWindowController>
PaletteWindowController::create(std::shared_ptr<PaletteModel> model, DisplaySnapshot screen,
                                const PaletteWindowControllerServices& services) {
    auto controller = std::shared_ptr<PaletteWindowController>(
        new PaletteWindowController(std::move(model), std::move(screen), services));
    controller->connect();
    return controller;
}

PaletteWindowController::PaletteWindowController(std::shared_ptr<PaletteModel> model, DisplaySnapshot screen,
                                                 const PaletteWindowControllerServices& services)
    : model_(std::move(model)), screen_(std::move(screen)), services_(services),
      hoverEligibility_(model_->id(),
                        PaletteHoverEligibility::Environment{
                            [server = services.windowServer](Point point) -> std::int64_t {
                                return server ? server->windowNumberAt(point) : 0;
                            },
                            [server = services.windowServer]() -> std::optional<std::vector<std::int64_t>> {
                                if (!server) {
                                    return std::nullopt;
                                }
                                auto numbers = server->windowNumbers(platform::WindowNumberScope::allApplications);
                                if (!numbers) {
                                    return std::nullopt;
                                }
                                return std::vector<std::int64_t>(numbers->begin(), numbers->end());
                            },
                            {}}) {}

PaletteWindowController::~PaletteWindowController() {
    if (!isBeingDestroyed_) {
        destroy();
    }
}

void PaletteWindowController::connect() {
    const std::weak_ptr<PaletteWindowController> weakSelf = weak_from_this();
    const auto withSelf = [weakSelf](auto body) {
        return [weakSelf, body](auto&&... args) {
            if (const auto self = weakSelf.lock()) {
                return body(*self, std::forward<decltype(args)>(args)...);
            }
            using Result = decltype(body(std::declval<PaletteWindowController&>(), args...));
            return Result();
        };
    };
    panel_ = PalettePanel::create(*services_.mainExecutor,
                                  [this](const std::shared_ptr<PaletteWindowFramePresentation>& presentation) {
                                      return services_.surfaces->makePaletteWindow(model_, presentation);
                                  },
                                  {});
    services_.pointerInput->setWindowHandler(panel_->window().windowNumber(),
                                             [weakPanel = std::weak_ptr<PalettePanel>(panel_)](const auto& event) {
                                                 if (const auto panel = weakPanel.lock()) {
                                                     panel->sendEvent(event);
                                                 }
                                             });
    hostingView_ = PaletteHostingView::create(panel_->window(), *services_.pointerInput);

    PaletteAutoHideDriver::Environment environment;
    environment.isAvailable = withSelf([](PaletteWindowController& self) { return self.isAvailable(); });
    environment.isAutoHideActive = withSelf([](PaletteWindowController& self) { return self.isAutoHideActive(); });
    environment.autoHideDelayMilliseconds = withSelf([](PaletteWindowController& self) {
        return static_cast<int>(self.model_->configuration().autoHideDelayMilliseconds);
    });
    environment.isRevealed = withSelf([](PaletteWindowController& self) { return self.isRevealed_; });
    environment.pointerLocation = withSelf([](PaletteWindowController& self) { return self.pointerLocation(); });
    environment.ghostWindowFrame = withSelf([](PaletteWindowController& self) -> std::optional<Rect> {
        if (!self.ghostWindow_) {
            return std::nullopt;
        }
        return self.ghostWindow_->frame();
    });
    environment.isInMagnificationRegion = withSelf([](PaletteWindowController& self, Point point) {
        return self.hostingView_->tracksMagnification && self.isInMagnificationRegion(point);
    });
    environment.reveal = withSelf([](PaletteWindowController& self) { self.reveal(); });
    environment.conceal = withSelf([](PaletteWindowController& self, bool animated) { self.conceal(animated); });
    environment.stateDidChange = withSelf([](PaletteWindowController& self) { self.updateGhostWindowFrame(); });
    autoHide_ = PaletteAutoHideDriver::create(std::move(environment), *services_.mainExecutor, *services_.clock);

    tooltipPanel_ = std::make_unique<PaletteTooltipPanel>(*services_.surfaces);
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.onGeometryChanged =
        withSelf([](PaletteWindowController& self) { self.handlePresentedGeometryChange(); });
    presentation.onGeometryReported =
        withSelf([](PaletteWindowController& self, const PalettePresentedWindowGeometry& geometry) {
            self.showTooltipForCurrentRequest(geometry);
        });
    presentation.onTooltipRequestChanged =
        withSelf([](PaletteWindowController& self, const std::optional<PaletteTooltipRequest>& request) {
            self.currentTooltipRequest_ = request;
            constexpr Signposter signposter(Loggers::windows);
            signposter.emitEvent("Tooltip request", "window=%ld item=%{public}s", self.panel_->window().windowNumber(),
                                 request ? request->itemID.description() : std::string("nil"));
            self.updateTooltipPanel();
        });
    presentation.onHoveredItemChanged =
        withSelf([](PaletteWindowController& self, const std::optional<PalettePresentationItemID>& item) {
            self.updateHoveredMinimizedWindow(item);
        });
    hostingView_->pointerHoverIsEligible =
        withSelf([](PaletteWindowController& self, Point point) { return self.isPointerHoverEligible(point); });
    hostingView_->onMagnificationPointerChanged =
        withSelf([](PaletteWindowController& self, std::optional<Point> point) {
            self.updateMagnificationPointer(point, point.value_or(self.pointerLocation()));
        });
    hostingView_->onPointerInsideChanged =
        withSelf([](PaletteWindowController& self, bool inside) { self.model_->setPointerIsInsideWindow(inside); });
    panel_->onMouseDown = withSelf([](PaletteWindowController& self) {
        if (self.isAutoHideActive()) {
            self.updateAutoHidePin();
        }
    });
    panel_->onCommandShiftClick = withSelf([](PaletteWindowController& self) { notify(self.onEditPaletteRequested); });
    panel_->onEditDragMouseDown = withSelf([](PaletteWindowController& self, const platform::InputEvent& event) {
        if (!self.isEditing() || !self.onEditRingDrag) {
            return false;
        }
        self.onEditRingDrag(event);
        return true;
    });
    panel_->onPlainClick =
        withSelf([](PaletteWindowController& self) { return self.onPlainClick ? self.onPlainClick() : false; });
    hostingView_->onQuickEditRequested =
        withSelf([](PaletteWindowController& self) { notify(self.onQuickEditRequested); });

    ItemFileSelection::Environment selection;
    selection.mayPresent = withSelf([](PaletteWindowController& self) { return self.isAvailable(); });
    selection.paletteWindowLevel =
        withSelf([](PaletteWindowController& self) { return self.panel_->window().level(); });
    selection.visibleFrame = withSelf([](PaletteWindowController& self) { return self.screen_.visibleFrame; });
    selection.refreshPointerPresence = withSelf([](PaletteWindowController& self) { self.refreshPointerPresence(); });
    selection.activateApplication =
        withSelf([](PaletteWindowController& self) { notify(self.services_.activateApplication); });
    selection.canDeliver =
        withSelf([](PaletteWindowController& self) { return static_cast<bool>(self.onItemFileSelection); });
    selection.deliver = withSelf([](PaletteWindowController& self, const ItemFileSelectionRequest& request,
                                    const Url& url) { notify(self.onItemFileSelection, request, url); });
    itemFileSelection_ = ItemFileSelection::create(model_, services_.filePanels, std::move(selection));
}

void PaletteWindowController::updateItemFileSelectionPanel() {
    itemFileSelection_->update();
}

// MARK: Availability

bool PaletteWindowController::isPresentationHidden() const {
    return services_.presentation && services_.presentation->mode() == PalettePresentationMode::hidden;
}

bool PaletteWindowController::isPresentable() const {
    return !isTemporarilyOrderedOut_ && !isPresentationHidden() && !model_->isSuppressed();
}

bool PaletteWindowController::isAutoHideActive() const {
    return model_->activeDockConflictBehavior() == PaletteDockConflictBehavior::autoHide ||
           model_->effectiveVisibility() == PaletteVisibility::autoHide;
}

Point PaletteWindowController::pointerLocation() const {
    return services_.pointerInput->mouseLocation();
}

bool PaletteWindowController::isConcealed() const {
    return !(isRevealed_ && isPresentable() && panel_->window().isVisible());
}

// MARK: Lifecycle

void PaletteWindowController::destroy() {
    if (isBeingDestroyed_) {
        return;
    }
    isBeingDestroyed_ = true;
    removeLocalPointerMonitor();
    unsubscribeGlobalPointer();
    if (const auto& mode = model_->editingMode(); mode && mode->kind == EditingMode::Kind::quick) {
        model_->setEditingMode(std::nullopt);
    }
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.onGeometryChanged = {};
    presentation.onGeometryReported = {};
    presentation.onTooltipRequestChanged = {};
    presentation.onHoveredItemChanged = {};
    tooltipPanel_->close();
    notify(onParavelExclusionFrameChanged);
    hostingView_->onQuickEditRequested = {};
    hostingView_->allowsMoveModifierDrag = false;
    hostingView_->tracksPointer = false;
    hostingView_->tracksMagnification = false;
    hostingView_->refreshTrackingArea();
    autoHide_->cancelTimers();
    autoHide_->cancelAutoHidePoll();
    disableAutoHide();
    snapResistanceWindow_.reset();
    itemFileSelection_->cancel();
    model_->setIsVisibleForTooltips(false);
    services_.pointerInput->setWindowHandler(panel_->window().windowNumber(), {});
    panel_->close();
}

void PaletteWindowController::contextMenuVisibilityChanged(bool opened) {
    openContextMenuCount_ = std::max(0, openContextMenuCount_ + (opened ? 1 : -1));
    refreshPointerPresence();
    if (isAutoHideActive()) {
        updateAutoHidePin();
    }
}

void PaletteWindowController::setDoneButtonTemporarilyHidden(bool hidden) {
    isDoneButtonTemporarilyHidden_ = hidden;
}

// MARK: Update pass

void PaletteWindowController::leavePointerUpdateScope() {
    --globalPointerUpdateDepth_;
    if (globalPointerUpdateDepth_ == 0 && globalPointerUpdateIsPending_) {
        globalPointerUpdateIsPending_ = false;
        const std::optional<Point> point = pendingGlobalPointerPoint_;
        pendingGlobalPointerPoint_.reset();
        updateGlobalPointerSubscription(point);
    }
}

void PaletteWindowController::applyLayoutSolution(const PaletteFrameSolution& solution, const DisplaySnapshot& screen,
                                                  bool animated, std::optional<ui::Animation> animation) {
    enterPointerUpdateScope();
    const PaletteEdge edge = model_->configuration().edge;
    const Rect background = solution.contentRect.offsetBy(solution.windowFrame.minX(), solution.windowFrame.minY());
    if (autoHideTransition_ &&
        !(autoHideTransition_->targetFrame == solution.windowFrame &&
          autoHideTransition_->backgroundFrame == background && autoHideTransition_->screenFrame == screen.frame &&
          autoHideTransition_->edge == edge)) {
        finishAutoHideTransition();
    }
    screen_ = screen;
    currentSolution_ = solution;
    panel_->framePresentation()->setDrawingScreenFrame(screen.frame);
    if (animated && panel_->window().isVisible()) {
        const Rect current = autoHideTransition_ ? autoHideTransition_->targetFrame : panel_->presentedFrame();
        if (const auto alignment = contentLengthAlignment(edge, solution.windowFrame, current)) {
            model_->geometry().setContentLengthAlignment(*alignment);
        }
    } else {
        model_->dockConflict().setDockConflictBackgroundFrame(background);
        model_->dockConflict().updateBackgroundIntersectsDock();
    }
    if (!autoHideTransition_) {
        panel_->setTargetFrame(solution.windowFrame, animated, std::move(animation));
    }
    hostingView_->refreshTrackingArea();
    updateGhostWindowFrame();
    updateInteractionMode();
    notify(onParavelExclusionFrameChanged);
    leavePointerUpdateScope();
}

void PaletteWindowController::finishAutoHideTransition() {
    if (!autoHideTransition_) {
        return;
    }
    if (!isRevealed_) {
        panel_->window().setAlphaValue(0);
    }
    panel_->applyTargetFrame(autoHideTransition_->targetFrame);
    autoHideTransition_.reset();
    panel_->framePresentation()->setAutoHideTransitionScreenFrame(std::nullopt);
    if (!hostingView_->tracksMagnification) {
        panel_->window().setIgnoresMouseEvents(!isRevealed_);
    }
}

void PaletteWindowController::updateGhostWindowFrame() {
    if (!ghostWindow_) {
        return;
    }
    const AutoHideTriggerMode mode = isRevealed_ ? AutoHideTriggerMode::revealed
                                     : autoHide_->machine().state == AutoHideStateMachine::State::suppressed
                                         ? AutoHideTriggerMode::suppressed
                                         : AutoHideTriggerMode::concealed;
    const Rect paletteFrame = autoHideTransition_ ? autoHideTransition_->targetFrame : panel_->presentedFrame();
    const Rect frame = autoHideTriggerFrame(mode, model_->configuration().edge, screen_, paletteFrame);
    if (frame == ghostWindow_->frame()) {
        return;
    }
    ghostWindow_->setFrame(frame);
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription();
}

void PaletteWindowController::updateInteractionMode() {
    if (isBeingDestroyed_) {
        return;
    }
    enterPointerUpdateScope();
    lastJudgedEvent_.reset();
    updatePointerTracking();
    const auto& mode = model_->editingMode();
    hostingView_->isQuickMoveResize = mode && mode->kind == EditingMode::Kind::quick &&
                                      mode->quickMode == QuickEditMode::moveResize && isPresentable();
    panel_->window().setCollectionBehavior(isAutoHideActive() ? PalettePanel::kAutoHideCollectionBehavior
                                                              : PalettePanel::kCollectionBehavior);
    updateWindowLevel();
    const bool hiddenOrSuppressed = isPresentationHidden() || model_->isSuppressed();
    if (!isEditing() || hiddenOrSuppressed) {
        hostingView_->allowsMoveModifierDrag = false;
        if (hiddenOrSuppressed) {
            disableAutoHide();
            autoHide_->cancelTimers();
            autoHide_->resetMachine();
            isRevealed_ = false;
            hostingView_->tracksPointer = false;
            hostingView_->refreshTrackingArea();
            withdrawWindows();
        } else {
            if (isAutoHideActive()) {
                enableAutoHide();
                updateAutoHidePin();
            } else {
                const bool wasRevealed = isRevealed_;
                disableAutoHide();
                autoHide_->unpin(panel_->containsInteractivePoint(pointerLocation()));
                if (!wasRevealed) {
                    reveal();
                }
            }
            hostingView_->tracksPointer = isPresentable();
            hostingView_->refreshTrackingArea();
        }
    } else {
        hostingView_->allowsMoveModifierDrag = true;
        hostingView_->refreshTrackingArea();
        autoHide_->pin();
    }
    leavePointerUpdateScope();
}

void PaletteWindowController::refreshPointerPresence() {
    if (pointerGlobalMonitor_ && services_.globalPointerMonitor &&
        (!pointerHoverSample_ || !pointerHoverSample_->global)) {
        services_.globalPointerMonitor->resetPointerState(*pointerGlobalMonitor_);
    }
}

void PaletteWindowController::handlePresentedGeometryChange() {
    if (isBeingDestroyed_) {
        return;
    }
    enterPointerUpdateScope();
    lastJudgedEvent_.reset();
    if (pointerHoverSample_) {
        pointerHoverSample_->result.reset();
    }
    if (autoHideTransition_) {
        const auto& viewport = panel_->framePresentation()->viewport();
        if (viewport && !viewport->animation) {
            finishAutoHideTransition();
        }
    }
    Rect content = panel_->interactionFrame();
    if (autoHideTransition_) {
        content = content.intersection(screen_.frame);
        if (content.isNull() || content.isEmpty()) {
            content = Rect::zero();
        }
    }
    const Rect window = panel_->window().frame();
    hostingView_->presentedContentFrame = content.offsetBy(-window.minX(), -window.minY());
    hostingView_->refreshTrackingArea();
    hostingView_->refreshPointerInside(hostingView_->windowPoint(pointerLocation()));
    refreshPointerPresence();
    if (!panel_->framePresentation()->magnificationPointer().current) {
        restoreMagnificationOrdering();
    }
    const Rect frame = autoHideTransition_ ? autoHideTransition_->targetFrame : panel_->presentedFrame();
    const Rect background = autoHideTransition_ ? autoHideTransition_->backgroundFrame
                            : currentSolution_  ? currentSolution_->contentRect.offsetBy(frame.minX(), frame.minY())
                                                : frame;
    if (coordinatedFrame_ != frame || coordinatedBackgroundFrame_ != background) {
        coordinatedFrame_ = frame;
        coordinatedBackgroundFrame_ = background;
        model_->dockConflict().setDockConflictBackgroundFrame(background);
        model_->dockConflict().updateBackgroundIntersectsDock();
        updateGhostWindowFrame();
        updateSnapResistanceWindow();
        notify(onParavelExclusionFrameChanged);
    }
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription();
    leavePointerUpdateScope();
}

// MARK: Reveal, conceal, level and ordering

void PaletteWindowController::enableAutoHide() {
    if (ghostWindow_) {
        updateGhostWindowFrame();
        return;
    }
    ghostWindow_ = services_.surfaces->makeGhostWindow();
    ghostWindow_->setLevel(services_.dockWindowLevel);
    ghostWindow_->setCollectionBehavior(PalettePanel::kAutoHideCollectionBehavior);
    ghostView_ = PaletteGhostView::create(*ghostWindow_, *services_.pointerInput);
    const std::weak_ptr<PaletteWindowController> weakSelf = weak_from_this();
    ghostView_->onPointerEntered = [weakSelf](Point point, bool shiftDown) {
        if (const auto self = weakSelf.lock()) {
            self->autoHide_->pointerEntered(point, shiftDown);
        }
    };
    ghostView_->onPointerExited = [weakSelf](Point point) {
        const auto self = weakSelf.lock();
        if (!self ||
            (self->isRevealed_ && self->hostingView_->tracksMagnification && self->isInMagnificationRegion(point))) {
            return;
        }
        self->autoHide_->pointerExited(point);
    };
    ghostView_->onDragEntered = [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->autoHide_->dragEntered();
        }
    };
    autoHide_->resetMachine();
    isRevealed_ = true;
    conceal(false);
    if (isPresentable()) {
        ghostWindow_->orderFront();
    }
}

void PaletteWindowController::disableAutoHide() {
    autoHide_->cancelTimers();
    finishAutoHideTransition();
    ghostView_.reset();
    ghostWindow_.reset();
    autoHide_->cancelAutoHidePoll();
    panel_->window().setIgnoresMouseEvents(false);
    panel_->window().setAlphaValue(1);
    isRevealed_ = true;
    updatePointerMonitors();
    model_->setIsVisibleForTooltips(isPresentable());
    updateSnapResistanceWindow();
}

void PaletteWindowController::prepareAutoHideTransition() {
    if (autoHideTransition_ || !currentSolution_) {
        return;
    }
    const Rect target = currentSolution_->windowFrame;
    autoHideTransition_ =
        AutoHideTransition{target, currentSolution_->contentRect.offsetBy(target.minX(), target.minY()), screen_.frame,
                           model_->configuration().edge};
    panel_->framePresentation()->setAutoHideTransitionScreenFrame(screen_.frame);
}

void PaletteWindowController::reveal() {
    if (!isPresentable()) {
        return;
    }
    const double milliseconds = static_cast<double>(model_->configuration().autoHideAnimationMilliseconds);
    const bool pinned = autoHide_->machine().state == AutoHideStateMachine::State::pinnedVisible;
    const bool slides = !isRevealed_ && isAutoHideActive() && !pinned && milliseconds > 0;
    if (pinned || (!isRevealed_ && !slides)) {
        finishAutoHideTransition();
    }
    if (slides) {
        prepareAutoHideTransition();
        // Also right after the record is made: a slide always starts beyond the edge, or the
        // first reveal after a fade would only fade in.
        if (autoHideTransition_) {
            panel_->applyTargetFrame(autoHideTransition_->hiddenFrame());
        }
    }
    isRevealed_ = true;
    updatePointerMonitors();
    model_->setIsVisibleForTooltips(isPresentable());
    panel_->window().setIgnoresMouseEvents(false);
    panel_->window().orderFront();
    if (pointerHoverSample_) {
        pointerHoverSample_->result.reset();
    }
    panel_->window().setAlphaValue(1);
    if (slides && autoHideTransition_) {
        panel_->setTargetFrame(autoHideTransition_->targetFrame, true, ui::Animation::easeOut(milliseconds / 1000));
    }
    updateGhostWindowFrame();
    updateSnapResistanceWindow();
    autoHide_->startAutoHidePoll();
    refreshPointer("palette reveal");
    notify(onParavelExclusionFrameChanged);
}

void PaletteWindowController::conceal(bool animated) {
    if (!isAutoHideActive()) {
        return;
    }
    const double milliseconds = static_cast<double>(model_->configuration().autoHideAnimationMilliseconds);
    const bool slides = animated && isRevealed_ && panel_->window().isVisible() && isPresentable() &&
                        milliseconds > 0 && currentSolution_.has_value();
    isRevealed_ = false;
    updatePointerMonitors();
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.tooltipPointerInScreen.reset();
    presentation.tooltipPointerDidChange();
    updateMagnificationPointer(std::nullopt, pointerLocation());
    model_->setIsVisibleForTooltips(false);
    autoHide_->cancelAutoHidePoll();
    if (slides) {
        prepareAutoHideTransition();
        panel_->window().setIgnoresMouseEvents(true);
        if (autoHideTransition_) {
            panel_->setTargetFrame(autoHideTransition_->hiddenFrame(), true,
                                   ui::Animation::easeIn(milliseconds / 1000));
        }
        notify(onParavelExclusionFrameChanged);
    } else {
        // The fade is immediate here: the window's alpha is what the window server shows.
        panel_->window().setAlphaValue(0);
        panel_->window().setIgnoresMouseEvents(true);
        notify(onParavelExclusionFrameChanged);
        finishAutoHideTransition();
    }
    updateGhostWindowFrame();
    updateSnapResistanceWindow();
}

void PaletteWindowController::updateAutoHidePin() {
    if (isEditing() || openContextMenuCount_ > 0) {
        autoHide_->pin();
    } else {
        autoHide_->unpin(panel_->containsInteractivePoint(pointerLocation()));
    }
}

void PaletteWindowController::withdrawWindows() {
    autoHide_->cancelTimers();
    if (const auto& mode = model_->editingMode(); mode && mode->kind == EditingMode::Kind::quick) {
        model_->setEditingMode(std::nullopt);
    }
    hostingView_->tracksPointer = false;
    hostingView_->refreshTrackingArea();
    if (!hostingView_->hasTrackingArea()) {
        panel_->framePresentation()->tooltipPointerInScreen.reset();
    }
    removeLocalPointerMonitor();
    unsubscribeGlobalPointer();
    if (autoHide_->machine().state == AutoHideStateMachine::State::showDelay) {
        autoHide_->resetMachine();
    }
    finishAutoHideTransition();
    updateMagnificationPointer(std::nullopt, pointerLocation());
    restoreMagnificationOrdering();
    model_->setIsVisibleForTooltips(false);
    panel_->window().orderOut();
    if (ghostWindow_) {
        ghostWindow_->orderOut();
    }
    if (snapResistanceWindow_) {
        snapResistanceWindow_->orderOut();
    }
    notify(onParavelExclusionFrameChanged);
}

void PaletteWindowController::restoreWindows() {
    isTemporarilyOrderedOut_ = false;
    if (isPresentationHidden() || model_->isSuppressed()) {
        withdrawWindows();
        return;
    }
    updatePointerTracking();
    if (isAutoHideActive()) {
        updateAutoHidePin();
    }
    if (isRevealed_) {
        panel_->window().orderFront();
        model_->setIsVisibleForTooltips(panel_->window().alphaValue() > 0);
    }
    if (ghostWindow_) {
        ghostWindow_->orderFront();
    }
    updateSnapResistanceWindow();
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    const Point pointer = pointerLocation();
    const bool eligible = !hostingView_->tooltipPointerIsEligible || hostingView_->tooltipPointerIsEligible(pointer);
    presentation.tooltipPointerInScreen =
        hostingView_->tracksPointer && eligible ? std::optional<Point>(pointer) : std::nullopt;
    presentation.tooltipPointerDidChange();
    updateItemFileSelectionPanel();
    notify(onParavelExclusionFrameChanged);
}

void PaletteWindowController::setDockMaskFrames(std::vector<Rect> frames) {
    dockMaskFrames_ = std::move(frames);
    updateWindowLevel();
}

void PaletteWindowController::updateWindowLevel() {
    const bool elevated = isEditing() || model_->configuration().layer == PaletteLayer::floating;
    const auto level = static_cast<std::int32_t>(
        paletteWindowLevel(elevated, panel_->window().frame(), dockMaskFrames_, services_.dockWindowLevel));
    if (level != panel_->window().level()) {
        panel_->window().setLevel(level);
        if (pointerHoverSample_) {
            pointerHoverSample_->result.reset();
        }
    }
    updateSnapResistanceWindow();
}

void PaletteWindowController::updateSnapResistanceWindow() {
    const std::int32_t level = panel_->window().level();
    const bool wanted = !isBeingDestroyed_ && isPresentable() && isRevealed_ &&
                        (level == services_.dockWindowLevel || level == services_.dockWindowLevel + 2);
    if (!wanted) {
        if (snapResistanceWindow_) {
            snapResistanceWindow_->orderOut();
        }
        return;
    }
    if (!snapResistanceWindow_) {
        snapResistanceWindow_ = services_.surfaces->makeSnapResistanceWindow();
        snapResistanceWindow_->setLevel(0);
    }
    snapResistanceWindow_->setCollectionBehavior(panel_->window().collectionBehavior());
    snapResistanceWindow_->setFrame(autoHideTransition_ ? autoHideTransition_->targetFrame : panel_->presentedFrame());
    if (!snapResistanceWindow_->isVisible()) {
        snapResistanceWindow_->orderFront();
    }
}

void PaletteWindowController::updatePointerTracking() {
    enterPointerUpdateScope();
    hostingView_->tracksMagnification = isAvailable() && model_->configuration().appearance.magnificationEnabled;
    hostingView_->tracksPointer = isPresentable();
    hostingView_->refreshTrackingArea();
    if (!hostingView_->tracksPointer) {
        PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
        presentation.tooltipPointerInScreen.reset();
        presentation.tooltipPointerDidChange();
    }
    updatePointerMonitors();
    leavePointerUpdateScope();
}

void PaletteWindowController::updateMagnificationPointer(std::optional<Point> point, Point location) {
    if (isPointerButtonHeld()) {
        point.reset();
    }
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    const bool wasMagnifying = presentation.magnificationPointer().current.has_value();
    if (presentation.magnificationPointer().current == point) {
        return;
    }
    presentation.setMagnificationPoint(point);
    if (point && !wasMagnifying) {
        const PaletteLayer layer = model_->configuration().layer;
        if (!isEditing() && layer == PaletteLayer::autoRaise) {
            panel_->window().orderFront();
        } else if (isEditing() || layer == PaletteLayer::floating) {
            panel_->window().orderFront();
        }
        if (isAutoHideActive()) {
            autoHide_->pointerEntered(*point, false);
        }
    } else if (!point && wasMagnifying) {
        const bool inGhost = ghostWindow_ && ghostWindow_->frame().contains(location);
        const bool inRegion = hostingView_->tracksMagnification && isInMagnificationRegion(location);
        if (isAutoHideActive() && !isEditing() && !inGhost && !inRegion) {
            autoHide_->pointerExited(location);
        }
    }
}

void PaletteWindowController::restoreMagnificationOrdering() {
    magnificationOrderingSuccessor_.reset();
}

void PaletteWindowController::applyDragFrame(const Rect& windowFrame) {
    panel_->applyTargetFrame(windowFrame);
    if (!dockMaskFrames_.empty()) {
        updateWindowLevel();
    }
    if (currentSolution_) {
        const Rect content = currentSolution_->contentRect;
        model_->dockConflict().setDockConflictBackgroundFrame(content.offsetBy(windowFrame.minX(), windowFrame.minY()));
        model_->dockConflict().updateBackgroundIntersectsDock();
        currentSolution_->windowFrame = windowFrame;
    }
    notify(onParavelExclusionFrameChanged);
}

// MARK: Pointer intake

bool PaletteWindowController::wantsPointerMonitoring() const {
    if (!isAvailable() || !isRevealed_) {
        return false;
    }
    return model_->configuration().appearance.showToolTips || hostingView_->tracksMagnification || isAutoHideActive();
}

void PaletteWindowController::updatePointerMonitors() {
    if (wantsPointerMonitoring() && !pointerLocalMonitor_) {
        pointerLocalMonitor_ = services_.pointerInput->addLocalMonitor(
            kLocalPointerMask,
            [weakSelf = weak_from_this()](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
                if (const auto self = weakSelf.lock()) {
                    self->handleMonitoredPointerEvent(event, nullptr);
                }
                return event;
            });
        if (!pointerLocalMonitor_) {
            Loggers::windows.error("Unable to monitor local palette pointer events for palette %{public}s",
                                   model_->id().uuidString());
        }
    } else if (!wantsPointerMonitoring()) {
        removeLocalPointerMonitor();
    }
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription();
}

void PaletteWindowController::removeLocalPointerMonitor() {
    lastJudgedEvent_.reset();
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.tooltipPointerInScreen.reset();
    presentation.tooltipPointerDidChange();
    if (pointerLocalMonitor_) {
        services_.pointerInput->removeMonitor(*pointerLocalMonitor_);
        pointerLocalMonitor_.reset();
    }
}

void PaletteWindowController::unsubscribeGlobalPointer() {
    if (pointerGlobalMonitor_ && services_.globalPointerMonitor) {
        services_.globalPointerMonitor->unsubscribe(*pointerGlobalMonitor_);
    }
    pointerGlobalMonitor_.reset();
    globalPointerEvents_ = 0;
    cachedGlobalPointerInterestRegions_.reset();
}

std::vector<Rect> PaletteWindowController::pointerInterestRegions() const {
    PointerInterestInputs inputs;
    const auto& geometry = panel_->framePresentation()->presentedGeometry();
    inputs.paletteFrame = autoHideTransition_ ? autoHideTransition_->targetFrame : panel_->presentedFrame();
    inputs.interactionFrame = panel_->interactionFrame();
    if (geometry) {
        for (const auto& region : geometry->tooltipHitRegions) {
            inputs.tooltipFrames.push_back(region.cellFrame);
        }
    }
    inputs.tracksMagnification = hostingView_->tracksMagnification;
    inputs.backgroundFrame = coordinatedBackgroundFrame_.value_or(inputs.paletteFrame);
    inputs.edge = model_->configuration().edge;
    const double iconSize = model_->configuration().appearance.iconSize;
    inputs.reach = magnifiedReach(iconSize, model_->configuration().appearance.magnificationAmount);
    if (ghostWindow_) {
        inputs.ghostWindowFrame = ghostWindow_->frame();
    }
    return zelmar::pointerInterestRegions(inputs);
}

void PaletteWindowController::updateGlobalPointerSubscription(std::optional<Point> point) {
    if (globalPointerUpdateDepth_ > 0) {
        globalPointerUpdateIsPending_ = true;
        pendingGlobalPointerPoint_ = point                 ? point
                                     : pointerHoverSample_ ? std::optional<Point>(pointerHoverSample_->point)
                                                           : std::nullopt;
        return;
    }
    GlobalPointerMonitor* monitor = services_.globalPointerMonitor.get();
    if (isBeingDestroyed_ || monitor == nullptr || !wantsPointerMonitoring()) {
        unsubscribeGlobalPointer();
        return;
    }
    if (!cachedGlobalPointerInterestRegions_) {
        cachedGlobalPointerInterestRegions_ = pointerInterestRegions();
        if (pointerGlobalMonitor_) {
            monitor->setInterestRegions(cachedGlobalPointerInterestRegions_, *pointerGlobalMonitor_);
        }
    }
    std::uint64_t mask = kButtonTrackingMask;
    const Point judged = point ? *point : pointerHoverSample_ ? pointerHoverSample_->point : pointerLocation();
    if (pointerGlobalMonitor_ && isPointerButtonHeld()) {
        mask |= globalPointerEvents_ & motionEventMask;
    } else if (hostingView_->tracksMagnification ||
               std::any_of(cachedGlobalPointerInterestRegions_->begin(), cachedGlobalPointerInterestRegions_->end(),
                           [&](const Rect& region) { return region.contains(judged); })) {
        mask |= motionEventMask;
    }
    if (!pointerGlobalMonitor_) {
        pointerGlobalMonitor_ = monitor->subscribe(mask, model_->id(), cachedGlobalPointerInterestRegions_,
                                                   [weakSelf = weak_from_this()](GlobalPointerSample& sample) {
                                                       if (const auto self = weakSelf.lock()) {
                                                           self->handleMonitoredPointerEvent(sample.event(), &sample);
                                                       }
                                                   });
    } else if (mask != globalPointerEvents_) {
        monitor->setEvents(mask, *pointerGlobalMonitor_);
    }
    globalPointerEvents_ = mask;
}

void PaletteWindowController::handleMonitoredPointerEvent(const platform::InputEvent& event,
                                                          GlobalPointerSample* global) {
    if (isBeingDestroyed_) {
        return;
    }
    // One event can reach us by the monitor and by the window's own tracking; it is judged once.
    if (platform::isPointerMotion(event.type)) {
        const PointerEventKey key{event.eventNumber,  event.timestamp,        event.type,
                                  event.windowNumber, event.locationInWindow, event.modifierFlags.rawValue};
        if (lastJudgedEvent_ == key) {
            return;
        }
        lastJudgedEvent_ = key;
    }
    ++judgedPointerEvents_;
    const std::optional<PointerHoverSample> kept = pointerHoverSample_;
    PointerHoverSample sample;
    sample.point = global ? global->point() : pointerLocation();
    sample.eventType = event.type;
    sample.global = global;
    pointerHoverSample_ = sample;
    if (!global) {
        hostingView_->refreshPointerInside(hostingView_->windowPoint(sample.point));
    }
    handlePointerLocation(sample.point);
    if (global) {
        refreshPointerPresence();
    }
    updateGlobalPointerSubscription();
    pointerHoverSample_ = kept;
}

void PaletteWindowController::refreshPointer(const std::string&) {
    if (isBeingDestroyed_) {
        return;
    }
    const std::optional<PointerHoverSample> kept = pointerHoverSample_;
    PointerHoverSample sample;
    sample.point = pointerLocation();
    pointerHoverSample_ = sample;
    handlePointerLocation(sample.point);
    refreshPointerPresence();
    updateGlobalPointerSubscription();
    pointerHoverSample_ = kept;
}

void PaletteWindowController::setIsDraggingPalette(bool dragging) {
    if (dragging == isDraggingPalette_) {
        return;
    }
    isDraggingPalette_ = dragging;
    lastJudgedEvent_.reset();
    if (!dragging) {
        handlePointerLocation(pointerLocation());
        updateGlobalPointerSubscription();
    } else {
        updateMagnificationPointer(std::nullopt, pointerLocation());
    }
}

bool PaletteWindowController::isPointerButtonHeld() const {
    if (isDraggingPalette_) {
        return true;
    }
    const std::uint32_t buttons = pointerHoverSample_ && pointerHoverSample_->global
                                      ? pointerHoverSample_->global->pressedMouseButtons()
                                      : services_.pointerInput->pressedMouseButtons();
    if (buttons != 0) {
        return true;
    }
    if (!pointerHoverSample_ || !pointerHoverSample_->eventType) {
        return false;
    }
    const EventType type = *pointerHoverSample_->eventType;
    return type == EventType::leftMouseDragged || type == EventType::rightMouseDragged ||
           type == EventType::otherMouseDragged;
}

bool PaletteWindowController::isInMagnificationRegion(Point point) const {
    MagnificationRegionInputs inputs;
    inputs.transitionScreenFrame =
        autoHideTransition_ ? std::optional<Rect>(autoHideTransition_->screenFrame) : std::nullopt;
    inputs.backgroundFrame = coordinatedBackgroundFrame_.value_or(panel_->presentedFrame());
    inputs.marginBand = currentSolution_ ? currentSolution_->clickableMarginBand.offsetBy(
                                               panel_->presentedFrame().minX(), panel_->presentedFrame().minY())
                                         : Rect::zero();
    inputs.pointerIsMagnifying = panel_->framePresentation()->magnificationPointer().current.has_value();
    if (const auto& geometry = panel_->framePresentation()->presentedGeometry()) {
        inputs.magnifiedBackgroundFrame = geometry->magnifiedBackgroundFrame;
        inputs.magnifiedMarginFrame = geometry->magnifiedMarginFrame;
        if (isEditing()) {
            inputs.magnifiedEditFrame = geometry->magnifiedEditFrame;
        }
    }
    inputs.edge = model_->configuration().edge;
    inputs.iconSize = model_->configuration().appearance.iconSize;
    inputs.magnificationAmount = model_->configuration().appearance.magnificationAmount;
    return zelmar::isInMagnificationRegion(point, inputs);
}

void PaletteWindowController::handlePointerLocation(Point point) {
    if (!isAvailable() || !isRevealed_) {
        return;
    }
    const bool over = hostingView_->tracksMagnification
                          ? isInMagnificationRegion(point) && isPointerHoverEligible(point)
                          : panel_->containsInteractivePoint(point) && isPointerHoverEligible(point);
    updateMagnificationPointer(over ? std::optional<Point>(point) : std::nullopt, point);
}

bool PaletteWindowController::isPointerHoverEligible(Point point) {
    const std::optional<std::int64_t> ghost =
        ghostWindow_ ? std::optional<std::int64_t>(ghostWindow_->windowNumber()) : std::nullopt;
    return hoverEligibility_.isPointerHoverEligible(point, panel_->window().windowNumber(), ghost, dockMaskFrames_,
                                                    pointerHoverSample_ ? &*pointerHoverSample_ : nullptr);
}

PaletteWindowControllerFactory makePaletteWindowControllerFactory(PaletteWindowControllerServices services) {
    return [services](std::shared_ptr<PaletteModel> model, DisplaySnapshot screen) {
        return PaletteWindowController::create(std::move(model), std::move(screen), services);
    };
}

} // namespace zelmar
