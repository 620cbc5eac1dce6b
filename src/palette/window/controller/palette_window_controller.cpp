// The palette window controller's life, its callbacks, what it shows and where: creation and
// destruction, reveal and withdrawal, level and ordering, edit-mode chrome, the update pass and the
// presented-geometry pass. Pointer intake and auto-hide concealment are in
// palette_window_pointer.cpp, the geometry services and the tooltip in
// palette_window_geometry_services.cpp.

#include "palette/window/controller/palette_window_controller.h"

#include "palette/window/edit/done_button_placement.h"
#include "palette/window/panel/palette_window_level.h"

#include "layout/geometry/placement/auto_hide_state_machine.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <algorithm>

namespace zelmar {

namespace {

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

// MARK: Creation

namespace {

// Wraps a body taking the controller into a closure that holds it weakly and, once it is gone,
// does nothing and answers a default value.
template <typename Body> auto whileAlive(const std::weak_ptr<PaletteWindowController>& weakSelf, Body body) {
    return [weakSelf, body](auto&&... args) {
        if (const auto self = weakSelf.lock()) {
            return body(*self, std::forward<decltype(args)>(args)...);
        }
        using Result = decltype(body(std::declval<PaletteWindowController&>(), args...));
        return Result();
    };
}

} // namespace

void PaletteWindowController::connect() {
    const std::weak_ptr<PaletteWindowController> weakSelf = weak_from_this();
    PaletteCompanionPanels panels = PaletteCompanionPanels::make(services_.companionPanels);
    doneButton_ = std::move(panels.doneButton);
    tooltipPanel_ = std::make_unique<PaletteTooltipPanel>(*services_.surfaces);
    popovers_ = std::make_unique<PalettePopovers>(model_, std::move(panels), popoverEnvironment());

    panel_ = PalettePanel::create(
        *services_.mainExecutor,
        [this](const std::shared_ptr<PaletteWindowFramePresentation>& presentation) {
            return services_.surfaces->makePaletteWindow(model_, presentation);
        },
        services_.restoreMoveWindows);
    services_.pointerInput->setWindowHandler(panel_->window().windowNumber(),
                                             [weakPanel = std::weak_ptr<PalettePanel>(panel_)](const auto& event) {
                                                 if (const auto panel = weakPanel.lock()) {
                                                     panel->sendEvent(event);
                                                 }
                                             });
    hostingView_ = PaletteHostingView::create(panel_->window(), *services_.pointerInput, panel_->framePresentation());

    PaletteAutoHideDriver::Environment environment;
    environment.isAvailable = whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isAvailable(); });
    environment.isAutoHideActive =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isAutoHideActive(); });
    environment.autoHideDelayMilliseconds = whileAlive(weakSelf, [](PaletteWindowController& self) {
        return static_cast<int>(self.model_->configuration().autoHideDelayMilliseconds);
    });
    environment.isRevealed = whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isRevealed_; });
    environment.pointerLocation =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.pointerLocation(); });
    environment.ghostWindowFrame = whileAlive(weakSelf, [](PaletteWindowController& self) -> std::optional<Rect> {
        if (!self.ghostWindow_) {
            return std::nullopt;
        }
        return self.ghostWindow_->frame();
    });
    environment.isInMagnificationRegion = whileAlive(weakSelf, [](PaletteWindowController& self, Point point) {
        return self.hostingView_->tracksMagnification && self.isInMagnificationRegion(point);
    });
    environment.reveal = whileAlive(weakSelf, [](PaletteWindowController& self) { self.reveal(); });
    environment.conceal =
        whileAlive(weakSelf, [](PaletteWindowController& self, bool animated) { self.conceal(animated); });
    environment.stateDidChange =
        whileAlive(weakSelf, [](PaletteWindowController& self) { self.updateGhostWindowFrame(); });
    autoHide_ = PaletteAutoHideDriver::create(std::move(environment), *services_.mainExecutor, *services_.clock);

    PaletteQuickEdit::Environment quickEdit;
    quickEdit.paletteID = model_->id();
    quickEdit.isQuickEdit = whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isQuickEdit(); });
    quickEdit.isPresentable = whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isPresentable(); });
    quickEdit.isBeingDestroyed =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isBeingDestroyed_; });
    quickEdit.isHeldOpen =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isQuickEditHeldOpen(); });
    quickEdit.isDragSessionActive = services_.isDragSessionActive;
    quickEdit.refreshPointerPresence =
        whileAlive(weakSelf, [](PaletteWindowController& self) { self.refreshPointerPresence(); });
    quickEdit.updateGlobalPointerSubscription =
        whileAlive(weakSelf, [](PaletteWindowController& self) { self.updateGlobalPointerSubscription(); });
    quickEdit.endQuickEdit = whileAlive(weakSelf, [](PaletteWindowController& self) { self.endQuickEdit(); });
    quickEdit_ = PaletteQuickEdit::create(std::move(quickEdit), *services_.mainExecutor, *services_.clock,
                                          *services_.pointerInput);

    PaletteNameShadeSampling::Environment shade;
    shade.sampleLuminance = services_.sampleWallpaperLuminance;
    shade.currentAppearance =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.model_->configuration().appearance; });
    shade.currentFrame = whileAlive(weakSelf, [](PaletteWindowController& self) {
        const auto& viewport = self.panel_->framePresentation()->viewport();
        return viewport ? viewport->targetFrame : self.presentedFrameOrTransitionTarget();
    });
    shade.currentDisplayID =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.screen_.directDisplayID; });
    shade.apply = whileAlive(
        weakSelf, [](PaletteWindowController& self, const PaletteAppearance& appearance, bool dark,
                     std::optional<double> luminance) { self.applyNameTextShade(appearance, dark, luminance); });
    nameShadeSampling_ = PaletteNameShadeSampling::create(std::move(shade), *services_.mainExecutor);

    connectFramePresentation();
    connectHostingView();
    connectPanel();
    doneButton_->setOnDone(whileAlive(weakSelf, [](PaletteWindowController& self) { self.performDone(); }));

    ItemFileSelection::Environment selection;
    selection.mayPresent = whileAlive(weakSelf, [](PaletteWindowController& self) { return self.isAvailable(); });
    selection.paletteWindowLevel =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.panel_->window().level(); });
    selection.visibleFrame =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return self.screen_.visibleFrame; });
    selection.refreshPointerPresence =
        whileAlive(weakSelf, [](PaletteWindowController& self) { self.refreshPointerPresence(); });
    selection.activateApplication =
        whileAlive(weakSelf, [](PaletteWindowController& self) { notify(self.services_.activateApplication); });
    selection.canDeliver =
        whileAlive(weakSelf, [](PaletteWindowController& self) { return static_cast<bool>(self.onItemFileSelection); });
    selection.deliver = whileAlive(weakSelf, [](PaletteWindowController& self, const ItemFileSelectionRequest& request,
                                                const Url& url) { notify(self.onItemFileSelection, request, url); });
    itemFileSelection_ = ItemFileSelection::create(model_, services_.filePanels, std::move(selection));
}

PalettePopovers::Environment PaletteWindowController::popoverEnvironment() {
    // The popovers are owned by this controller and never outlive it.
    PalettePopovers::Environment environment;
    environment.windowState = [this] { return popoverWindowState(); };
    environment.parentWindow = [this]() -> platform::OwnWindow& { return panel_->window(); };
    environment.itemFrame = [this](const PalettePresentationItemID& item, bool requireCurrentItems,
                                   const Rect& fallback) { return itemFrame(item, requireCurrentItems, fallback); };
    environment.backgroundScreenFrame = [this] { return backgroundScreenFrame(); };
    environment.doneButtonFrame = [this] { return doneButton_->buttonFrame(); };
    environment.updateAutoHidePin = [this] { updateAutoHidePin(); };
    environment.orderOutTooltip = [this] { tooltipPanel_->orderOut(); };
    environment.refreshPointerPresence = [this] { refreshPointerPresence(); };
    return environment;
}

PalettePopovers::WindowState PaletteWindowController::popoverWindowState() const {
    PalettePopovers::WindowState state;
    state.isEditing = isEditing();
    state.isPresentable = isAvailable();
    state.isBeingDestroyed = isBeingDestroyed_;
    state.isRevealed = isRevealed_;
    state.isPanelVisible = panel_ && panel_->window().isVisible();
    state.hasLayoutSolution = currentSolution_.has_value();
    state.isAutoHideActive = isAutoHideActive();
    state.edge = model_->configuration().edge;
    state.panelFrame = panel_ ? panel_->window().frame() : Rect();
    state.displayFrame = screen_.frame;
    state.visibleFrame = screen_.visibleFrame;
    return state;
}

void PaletteWindowController::connectFramePresentation() {
    const std::weak_ptr<PaletteWindowController> weakSelf = weak_from_this();
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.onTooltipRequestChanged =
        whileAlive(weakSelf, [](PaletteWindowController& self, const std::optional<PaletteTooltipRequest>& request) {
            self.currentTooltipRequest_ = request;
            constexpr Signposter signposter(Loggers::windows);
            signposter.emitEvent("Tooltip request", "window=%ld item=%{public}s", self.panel_->window().windowNumber(),
                                 request ? request->itemID.description() : std::string("nil"));
            self.updateTooltipPanel();
        });
    presentation.onGeometryReported =
        whileAlive(weakSelf, [](PaletteWindowController& self, const PalettePresentedWindowGeometry& geometry) {
            self.showTooltipForCurrentRequest(geometry);
        });
    presentation.onGeometryChanged =
        whileAlive(weakSelf, [](PaletteWindowController& self) { self.handlePresentedGeometryChange(); });
    presentation.onHoveredItemChanged =
        whileAlive(weakSelf, [](PaletteWindowController& self, const std::optional<PalettePresentationItemID>& item) {
            self.updateHoveredMinimizedWindow(item);
        });
}

void PaletteWindowController::connectHostingView() {
    const std::weak_ptr<PaletteWindowController> weakSelf = weak_from_this();
    PaletteHostingView& view = *hostingView_;
    view.presentedContentContains = whileAlive(weakSelf, [](PaletteWindowController& self, Point windowPoint) {
        return self.panel_->containsInteractivePoint(self.hostingView_->screenPoint(windowPoint));
    });
    view.onPointerMotion = whileAlive(weakSelf, [](PaletteWindowController& self, const platform::InputEvent& event,
                                                   const std::function<void(Point)>& deliver) {
        self.handleMonitoredPointerEvent(event, PointerEventSource::trackingArea, nullptr, deliver);
    });
    view.pointerHoverIsEligible = whileAlive(weakSelf, [](PaletteWindowController& self, Point point) {
        if (!self.isAvailable() || !self.isRevealed_ || !self.panel_->window().isVisible()) {
            return false;
        }
        return self.isPointerHoverEligible(point);
    });
    view.tooltipPointerIsEligible = whileAlive(
        weakSelf, [](PaletteWindowController& self, Point point) { return self.isTooltipPointerEligible(point); });
    view.onMagnificationPointerChanged =
        whileAlive(weakSelf, [](PaletteWindowController& self, std::optional<Point> point) {
            if (!self.isPresentable() || !self.isRevealed_) {
                return;
            }
            if (point) {
                self.handlePointerLocation(nullptr, *point);
            } else {
                self.updateMagnificationPointer(std::nullopt, std::nullopt, self.pointerLocation());
            }
        });
    view.clickableMarginContains = whileAlive(weakSelf, [](PaletteWindowController& self, Point windowPoint) {
        if (self.baseInteractionFrames().marginBand.contains(windowPoint)) {
            return true;
        }
        const auto& geometry = self.panel_->framePresentation()->presentedGeometry();
        return geometry && geometry->magnifiedMarginFrame &&
               geometry->magnifiedMarginFrame->contains(self.hostingView_->screenPoint(windowPoint));
    });
    view.onPointerEntered = whileAlive(weakSelf, [](PaletteWindowController& self, Point point) {
        if (self.isPresentable() && self.panel_->containsInteractivePoint(point) &&
            self.model_->configuration().layer == PaletteLayer::autoRaise) {
            self.pointerEventMemory_.forget();
            self.panel_->window().orderFront();
            self.invalidateHoverSample();
        }
    });
    view.onPointerInsideChanged = whileAlive(weakSelf, [](PaletteWindowController& self, bool inside) {
        bool present = inside;
        if (!inside && self.doneButton_->shouldBeVisible()) {
            const Point pointer =
                self.pointerHoverSample_ ? self.pointerHoverSample_->point : self.hostingView_->pointerLocation();
            const std::optional<Rect> frame = self.doneButton_->visibleFrame();
            present = frame && frame->contains(pointer);
        }
        self.quickEdit_->scheduleExit(present);
        const bool insideWindow = self.isEditing() && inside;
        if (self.model_->pointerIsInsideWindow() != insideWindow) {
            self.model_->setPointerIsInsideWindow(insideWindow);
            self.updateDoneButton();
            self.updateFirstLaunchPopover();
            notify(self.onParavelExclusionFrameChanged);
        }
    });
    view.onQuickEditRequested = whileAlive(weakSelf, [](PaletteWindowController& self) {
        if (!self.isPresentable() || !self.isRevealed_ || self.isEditing()) {
            return;
        }
        notify(self.onQuickEditRequested);
        self.updateInteractionMode();
    });
    view.onQuickEditClick = whileAlive(weakSelf, [](PaletteWindowController& self) {
        const auto& mode = self.model_->editingMode();
        if (mode && mode->kind == EditingMode::Kind::quick && mode->quickMode == QuickEditMode::moveResize) {
            self.model_->setEditingMode(EditingMode::quick(QuickEditMode::normal));
        }
        self.updateInteractionMode();
    });
    view.onQuickEditInteractionChanged = whileAlive(weakSelf, [](PaletteWindowController& self, bool interacting) {
        self.quickEdit_->setIsInteracting(interacting);
        self.refreshPointerPresence();
    });
}

void PaletteWindowController::connectPanel() {
    const std::weak_ptr<PaletteWindowController> weakSelf = weak_from_this();
    panel_->onMouseDown = whileAlive(weakSelf, [](PaletteWindowController& self) {
        if (self.isPresentable() && self.model_->configuration().layer == PaletteLayer::normal) {
            self.magnificationOrderingSuccessor_.reset();
            self.panel_->window().orderFront();
        }
    });
    panel_->onCommandShiftClick =
        whileAlive(weakSelf, [](PaletteWindowController& self) { notify(self.onToggleEditing); });
    panel_->onEditDragMouseDown =
        whileAlive(weakSelf, [](PaletteWindowController& self, const platform::InputEvent& event) {
            if (event.type != platform::EventType::leftMouseDown) {
                return false;
            }
            PaletteHostingView& view = *self.hostingView_;
            if (view.isQuickMoveResize && event.modifierFlags.keys().rawValue == platform::ModifierFlags::control) {
                return false;
            }
            const Point location = event.locationInWindow;
            if ((view.presentedContentFrame && !view.presentedContentFrame->contains(location)) ||
                (view.presentedContentContains && !view.presentedContentContains(location))) {
                return false;
            }
            return view.isQuickMoveResize ? view.quickEditMouseDown(event) : view.ringMouseDown(event);
        });
    panel_->onPlainClick = whileAlive(weakSelf, [](PaletteWindowController& self) {
        if (self.model_->toggleFirstLaunchPopover()) {
            notify(self.onRaiseEditors);
            return true;
        }
        return self.onPlainClick ? self.onPlainClick() : false;
    });
    panel_->sendToContent = [weakView = std::weak_ptr<PaletteHostingView>(hostingView_)](const auto& event) {
        if (const auto view = weakView.lock()) {
            view->handleMouseEvent(event);
        }
    };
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

bool PaletteWindowController::isQuickEdit() const {
    const auto& mode = model_->editingMode();
    return mode && mode->kind == EditingMode::Kind::quick;
}

bool PaletteWindowController::isApplicationDark() const {
    return services_.systemAppearance && services_.systemAppearance->effectiveAppearance() == Appearance::darkAqua;
}

Point PaletteWindowController::pointerLocation() const {
    return services_.pointerInput->mouseLocation();
}

double PaletteWindowController::uptime() const {
    return platform::eventTimestamp(services_.clock->now());
}

Rect PaletteWindowController::presentedFrameOrTransitionTarget() const {
    return autoHideTransition_ ? autoHideTransition_->targetFrame : panel_->presentedFrame();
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
    quickEdit_->endMonitoring();
    if (isQuickEdit()) {
        model_->setEditingMode(std::nullopt);
    }
    itemFileSelection_->cancel();
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.onTooltipRequestChanged = {};
    presentation.onGeometryReported = {};
    presentation.onGeometryChanged = {};
    notify(onParavelExclusionFrameChanged);
    hostingView_->allowsMoveModifierDrag = false;
    hostingView_->refreshTrackingArea();
    hostingView_->onQuickEditRequested = {};
    hostingView_->refreshTrackingArea();
    autoHide_->cancelTimers();
    autoHide_->cancelAutoHidePoll();
    nameShadeSampling_->cancel();
    disableAutoHide();
    if (snapResistanceWindow_) {
        snapResistanceWindow_->orderOut();
        snapResistanceWindow_.reset();
    }
    doneButton_->close();
    tooltipPanel_->close();
    popovers_->close();
    model_->setIsVisibleForTooltips(false);
    services_.pointerInput->setWindowHandler(panel_->window().windowNumber(), {});
    panel_->sendToContent = {};
    panel_->close();
}

void PaletteWindowController::contextMenuVisibilityChanged(bool opened) {
    openContextMenuCount_ = std::max(0, openContextMenuCount_ + (opened ? 1 : -1));
    refreshPointerPresence();
    if (isAutoHideActive()) {
        updateAutoHidePin();
    }
}

// MARK: Reveal, withdrawal, level and ordering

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
    if (ghostWindow_) {
        ghostWindow_->orderOut();
    }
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
        // A slide always starts beyond the edge, also right after the record was made, or the first
        // reveal after a fade would only fade in.
        if (autoHideTransition_) {
            panel_->applyTargetFrame(autoHideTransition_->hiddenFrame());
        }
    }
    isRevealed_ = true;
    updatePointerMonitors();
    model_->setIsVisibleForTooltips(isPresentable());
    panel_->window().setIgnoresMouseEvents(false);
    panel_->window().orderFront();
    invalidateHoverSample();
    panel_->window().setAlphaValue(1);
    if (slides && autoHideTransition_) {
        panel_->setTargetFrame(autoHideTransition_->targetFrame, true, ui::Animation::easeOut(milliseconds / 1000));
    }
    updateGhostWindowFrame();
    updateSnapResistanceWindow();
    autoHide_->startAutoHidePoll();
    refreshPointer("palette reveal");
    updateItemCustomizationPopover();
    updateFolderContentsPopover();
    notify(onParavelExclusionFrameChanged);
}

void PaletteWindowController::updateAutoHidePin() {
    if (isEditing() || openContextMenuCount_ > 0 || popovers_->folderContentsPresentation()) {
        autoHide_->pin();
    } else {
        autoHide_->unpin(panel_->containsInteractivePoint(pointerLocation()));
    }
}

void PaletteWindowController::withdrawWindows() {
    autoHide_->cancelTimers();
    if (isQuickEdit()) {
        model_->setEditingMode(std::nullopt);
    }
    quickEdit_->endMonitoring();
    hostingView_->tracksPointer = false;
    hostingView_->refreshTrackingArea();
    clearTooltipPointer();
    removeLocalPointerMonitor();
    unsubscribeGlobalPointer();
    if (autoHide_->machine().state == AutoHideStateMachine::State::showDelay) {
        autoHide_->resetMachine();
    }
    finishAutoHideTransition();
    updateMagnificationPointer(std::nullopt, std::nullopt, pointerLocation());
    restoreMagnificationOrdering();
    model_->setIsVisibleForTooltips(false);
    panel_->window().orderOut();
    tooltipPanel_->orderOut();
    popovers_->hideForWithdrawal();
    if (ghostWindow_) {
        ghostWindow_->orderOut();
    }
    if (snapResistanceWindow_) {
        snapResistanceWindow_->orderOut();
    }
    doneButton_->hide();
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
    updateDoneButton();
    updateFirstLaunchPopover();
    updateItemCustomizationPopover();
    updateFolderContentsPopover();
    updateItemFileSelectionPanel();
    setTooltipPointer(hostingView_->pointerLocation());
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
        invalidateHoverSample();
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
    snapResistanceWindow_->setFrame(presentedFrameOrTransitionTarget());
    if (!snapResistanceWindow_->isVisible()) {
        snapResistanceWindow_->orderFront();
    }
}

void PaletteWindowController::updatePointerTracking() {
    enterPointerUpdateScope();
    updateMagnificationTracking();
    hostingView_->tracksPointer = isPresentable();
    hostingView_->refreshTrackingArea();
    if (!hostingView_->tracksPointer) {
        clearTooltipPointer();
    }
    updatePointerMonitors();
    panel_->acceptsMouseMovedEvents = hostingView_->tracksPointer || hostingView_->tracksMagnification;
    leavePointerUpdateScope();
}

void PaletteWindowController::updateMagnificationPointer(std::optional<Point> point,
                                                         std::optional<ContinuousInstant> instant, Point location) {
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
            if (!magnificationOrderingSuccessor_) {
                magnificationOrderingSuccessor_ = palettePanelInFront();
            }
            panel_->window().orderFront();
        }
        if (isAutoHideActive()) {
            autoHide_->pointerEntered(location, false, instant);
        }
    } else if (!point && wasMagnifying) {
        const bool inGhost = ghostWindow_ && ghostWindow_->frame().contains(location);
        const bool inRegion = hostingView_->tracksMagnification && isInMagnificationRegion(location);
        if (isAutoHideActive() && !isEditing() && !inGhost && !inRegion) {
            autoHide_->pointerExited(location, instant);
        }
    }
}

std::optional<platform::WindowNumber> PaletteWindowController::palettePanelInFront() {
    PointerHoverSample* sample = pointerHoverSample_ ? &*pointerHoverSample_ : nullptr;
    const auto order = hoverEligibility_.windowOrderForHover(sample);
    if (!order) {
        return std::nullopt;
    }
    const auto ours = std::find(order->begin(), order->end(), panel_->window().windowNumber());
    if (ours == order->end()) {
        return std::nullopt;
    }
    // From the window directly in front of this panel towards the front.
    for (auto in = std::make_reverse_iterator(ours); in != order->rend(); ++in) {
        const PalettePanel* other = PalettePanel::livePanel(static_cast<platform::WindowNumber>(*in));
        if (other && other->window().level() == panel_->window().level()) {
            return other->window().windowNumber();
        }
    }
    return std::nullopt;
}

void PaletteWindowController::restoreMagnificationOrdering() {
    if (const auto successor = std::exchange(magnificationOrderingSuccessor_, std::nullopt)) {
        const PalettePanel* other = PalettePanel::livePanel(*successor);
        if (other && other->window().isVisible() && other->window().level() == panel_->window().level() &&
            panel_->window().isVisible()) {
            panel_->window().order(platform::WindowOrdering::below, *successor);
            invalidateHoverSample();
        }
    }
}

void PaletteWindowController::applyDragFrame(const Rect& windowFrame) {
    panel_->applyTargetFrame(windowFrame);
    if (!dockMaskFrames_.empty()) {
        updateWindowLevel();
    }
    const PaletteEdge edge = model_->configuration().edge;
    const PaletteMetrics metrics = model_->layoutMetrics();
    const auto division = PaletteFrameSolution::contentAndMarginBand(
        edge, windowFrame.size.width, windowFrame.size.height,
        std::min(PaletteFrameSolution::kLargestClickableBand, metrics.margin), metrics.editMoveTabMetrics().endInset);
    PaletteFrameSolution solution;
    solution.windowFrame = windowFrame;
    solution.contentRect = division.contentRect;
    solution.clickableMarginBand = division.clickableMarginBand;
    solution.editRingThickness = 9;
    solution.editEndInset = metrics.editMoveTabMetrics().endInset;
    currentSolution_ = solution;
    model_->dockConflict().setDockConflictBackgroundFrame(
        solution.contentRect.offsetBy(windowFrame.minX(), windowFrame.minY()));
    model_->dockConflict().updateBackgroundIntersectsDock();
    updateTooltipPanel();
    updateFirstLaunchPopover();
    updateItemCustomizationPopover();
    updateFolderContentsPopover();
    notify(onParavelExclusionFrameChanged);
}

// MARK: Edit-mode chrome

void PaletteWindowController::updateDoneButton(std::optional<ui::Animation> animation) {
    const std::optional<Rect> previous =
        doneButton_->shouldBeVisible() ? doneButton_->visibleFrame() : std::optional<Rect>();
    const auto& mode = model_->editingMode();
    const bool editsWithButton =
        mode && !(mode->kind == EditingMode::Kind::quick && mode->quickMode == QuickEditMode::moveResize);
    if (isDoneButtonTemporarilyHidden_ || !isPresentable() || !editsWithButton || !isRevealed_ || !currentSolution_) {
        doneButton_->hide();
        doneButtonFrameDidChange(previous);
        return;
    }
    const bool quick = mode->kind == EditingMode::Kind::quick;
    const auto& geometry = panel_->framePresentation()->presentedGeometry();
    const PaletteMetrics metrics = geometry && geometry->metrics ? *geometry->metrics : model_->layoutMetrics();
    DoneButtonPlacementInputs inputs;
    inputs.paletteFrame = backgroundScreenFrame();
    inputs.edge = model_->configuration().edge;
    inputs.displayFrame = screen_.frame;
    inputs.visibleFrame = screen_.visibleFrame;
    inputs.moveTabOutset = metrics.editMoveTabMetrics().outset;
    inputs.pointerIsInsideWindow = model_->pointerIsInsideWindow();
    inputs.isQuickEdit = quick;
    inputs.longTitleSize = doneButton_->buttonSize(longDoneButtonTitle(quick));
    inputs.shortTitleSize = doneButton_->buttonSize(shortDoneButtonTitle(quick));
    const DoneButtonPlacement placement = placeDoneButton(inputs, doneButtonCornerSelection_);
    doneButton_->show(placement.title, placement.orientation, placement.frame, panel_->window(), std::move(animation));
    doneButtonFrameDidChange(previous);
}

void PaletteWindowController::doneButtonFrameDidChange(const std::optional<Rect>& previous) {
    const std::optional<Rect> current =
        doneButton_->shouldBeVisible() ? doneButton_->visibleFrame() : std::optional<Rect>();
    if (current == previous) {
        return;
    }
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription();
}

void PaletteWindowController::performDone() {
    if (isQuickEdit()) {
        notify(onEditPaletteRequested);
        updateInteractionMode();
    } else {
        notify(onDoneEditing);
    }
}

bool PaletteWindowController::isQuickEditHeldOpen() const {
    return isDoneButtonTemporarilyHidden_ || openContextMenuCount_ > 0 ||
           popovers_->hasUndismissedItemCustomization() || itemFileSelection_->isPanelShown();
}

void PaletteWindowController::endQuickEdit() {
    if (isQuickEdit()) {
        model_->setEditingMode(std::nullopt);
    }
    updateInteractionMode();
}

void PaletteWindowController::installEditRingOperations() {
    const std::weak_ptr<PaletteWindowController> weakSelf = weak_from_this();
    PaletteHostingView& view = *hostingView_;
    // The hosting view's window points are y up; the content tests take the flipped space.
    view.editRingContains = whileAlive(weakSelf, [](PaletteWindowController& self, Point windowPoint) {
        const Point flipped(windowPoint.x, self.panel_->window().frame().height() - windowPoint.y);
        return self.pointIsOutsidePresentedContent(flipped);
    });
    view.resizeRingContains = whileAlive(weakSelf, [](PaletteWindowController& self, Point windowPoint) {
        const Point flipped(windowPoint.x, self.panel_->window().frame().height() - windowPoint.y);
        return self.pointIsOutsidePresentedContent(flipped) &&
               isInResizeBand(windowPoint, self.interactionFrames().background, self.model_->configuration().edge);
    });
    view.resizeRingCursor = [weakSelf] {
        const auto self = weakSelf.lock();
        return self ? self->resizeCursor(self->model_->configuration().edge) : platform::Cursor::arrow;
    };
    view.onEditRingMouseDown =
        whileAlive(weakSelf, [](PaletteWindowController& self, const platform::InputEvent& event) {
            notify(self.onEditRingDrag, event);
        });
    view.onResizeRingMouseDown =
        whileAlive(weakSelf, [](PaletteWindowController& self, const platform::InputEvent& event) {
            notify(self.onEditRingResize, event);
        });
    view.onEditBackgroundClick = whileAlive(weakSelf, [](PaletteWindowController& self) {
        if (!self.isQuickEdit()) {
            notify(self.onRaiseEditors);
        }
    });
}

void PaletteWindowController::removeEditRingOperations() {
    PaletteHostingView& view = *hostingView_;
    view.editRingContains = {};
    view.resizeRingContains = {};
    view.resizeRingCursor = {};
    view.onEditRingMouseDown = {};
    view.onResizeRingMouseDown = {};
    view.onEditBackgroundClick = {};
}

// MARK: Popover entry points and the name shade

void PaletteWindowController::presentFolderContents(const PalettePresentationItemID& itemID,
                                                    std::shared_ptr<FolderContentsSession> session,
                                                    FolderContentsStyle style, double listMaxHeightPercent,
                                                    std::function<void(bool)> filterCaseSensitivityChanged) {
    popovers_->presentFolderContents(itemID, std::move(session), style, listMaxHeightPercent,
                                     std::move(filterCaseSensitivityChanged));
}

void PaletteWindowController::presentItemCustomization(const PalettePresentationItemID& itemID,
                                                       const ItemCustomizationTarget& target,
                                                       std::shared_ptr<ItemCustomizationPopoverSession> session,
                                                       const Rect& anchorRect) {
    popovers_->presentItemCustomization(itemID, target, std::move(session), anchorRect);
}

void PaletteWindowController::applyNameTextShade(const PaletteAppearance& appearance, bool applicationIsDark,
                                                 std::optional<double> luminance) {
    std::optional<Color> glassTint;
    if (services_.systemAppearance) {
        glassTint = appearance.resolvedGlassTintColor(services_.systemAppearance->colors());
    }
    model_->dockConflict().setNameTextShade(appearance.backgroundIsDark(applicationIsDark, luminance, glassTint)
                                                ? NameTextShade::light
                                                : NameTextShade::dark);
}

void PaletteWindowController::updateNameTextShade() {
    nameShadeSampling_->cancel();
    const PaletteAppearance& appearance = model_->configuration().appearance;
    const bool showsNoItems = model_->displayedPresentationItems().empty();
    if (appearance.nameTextColorMode != NameTextColorMode::automatic || !(appearance.showNames || showsNoItems)) {
        return;
    }
    const bool dark = isApplicationDark();
    switch (appearance.automaticNameTextShade(showsNoItems, services_.backdropSamplingAvailable)) {
    case AutomaticNameShadeSource::backdrop:
        applyNameTextShade(appearance, dark, model_->dockConflict().automaticNameBackdropLuminance());
        return;
    case AutomaticNameShadeSource::wallpaper: {
        const auto& viewport = panel_->framePresentation()->viewport();
        nameShadeSampling_->start(
            {viewport ? viewport->targetFrame : presentedFrameOrTransitionTarget(), screen_, appearance, dark});
        return;
    }
    case AutomaticNameShadeSource::none:
        applyNameTextShade(appearance, dark, std::nullopt);
        return;
    }
}

// MARK: Update pass

void PaletteWindowController::leavePointerUpdateScope() {
    --globalPointerUpdateDepth_;
    if (globalPointerUpdateDepth_ == 0 && globalPointerUpdateIsPending_) {
        globalPointerUpdateIsPending_ = false;
        const std::optional<Point> point = std::exchange(pendingGlobalPointerPoint_, std::nullopt);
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
        if (const auto alignment =
                contentLengthAlignment(edge, solution.windowFrame, presentedFrameOrTransitionTarget())) {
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
    updateNameTextShade();
    updateInteractionMode(animated ? animation : std::nullopt);
    updateTooltipPanel();
    updateFirstLaunchPopover();
    updateItemCustomizationPopover();
    updateFolderContentsPopover();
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
        passesThroughDrawingSpace_ = false;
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
    const Rect frame =
        autoHideTriggerFrame(mode, model_->configuration().edge, screen_, presentedFrameOrTransitionTarget());
    if (frame == ghostWindow_->frame()) {
        return;
    }
    ghostWindow_->setFrame(frame);
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription();
}

void PaletteWindowController::updateInteractionMode(std::optional<ui::Animation> animation) {
    if (isBeingDestroyed_) {
        return;
    }
    enterPointerUpdateScope();
    pointerEventMemory_.forget();
    updatePointerTracking();
    quickEdit_->updateMonitoring();
    const auto& mode = model_->editingMode();
    const bool quickMoveResize = mode && mode->kind == EditingMode::Kind::quick &&
                                 mode->quickMode == QuickEditMode::moveResize && isPresentable();
    if (hostingView_->isQuickMoveResize != quickMoveResize) {
        hostingView_->isQuickMoveResize = quickMoveResize;
        hostingView_->refreshTrackingArea();
        hostingView_->refreshPointerInside(hostingView_->windowPoint(hostingView_->pointerLocation()));
    }
    panel_->window().setCollectionBehavior(isAutoHideActive() ? PalettePanel::kAutoHideCollectionBehavior
                                                              : PalettePanel::kCollectionBehavior);
    updateWindowLevel();
    const bool hiddenOrSuppressed = isPresentationHidden() || model_->isSuppressed();
    if (!isEditing() || hiddenOrSuppressed) {
        removeEditRingOperations();
        hostingView_->allowsMoveModifierDrag = false;
        hostingView_->refreshTrackingArea();
        dismissItemCustomization();
        doneButtonCornerSelection_ = {};
        doneButton_->hide();
        if (hiddenOrSuppressed) {
            disableAutoHide();
            autoHide_->cancelTimers();
            autoHide_->resetMachine();
            isRevealed_ = false;
            hostingView_->tracksPointer = false;
            hostingView_->refreshTrackingArea();
            clearTooltipPointer();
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
            if (!hostingView_->tracksPointer) {
                clearTooltipPointer();
            }
        }
    } else {
        installEditRingOperations();
        hostingView_->allowsMoveModifierDrag = true;
        hostingView_->refreshTrackingArea();
        autoHide_->pin();
        updateDoneButton(std::move(animation));
    }
    resyncPointerState();
    leavePointerUpdateScope();
}

void PaletteWindowController::refreshPointerPresence() {
    if (pointerGlobalMonitor_ && services_.globalPointerMonitor &&
        (!pointerHoverSample_ || !pointerHoverSample_->global)) {
        services_.globalPointerMonitor->resetPointerState(*pointerGlobalMonitor_);
    }
    bool present = false;
    const bool canEnd = quickEdit_->canEnd();
    if (canEnd) {
        const Point point = pointerHoverSample_ ? pointerHoverSample_->point : hostingView_->pointerLocation();
        const std::optional<Rect> doneButton =
            doneButton_->shouldBeVisible() ? doneButton_->visibleFrame() : std::optional<Rect>();
        present = (panel_->containsInteractivePoint(point) && isPointerHoverEligible(point)) ||
                  (doneButton && doneButton->contains(point));
    }
    quickEdit_->scheduleExit(present || !canEnd);
}

void PaletteWindowController::resyncPointerState() {
    if (pointerGlobalMonitor_ && services_.globalPointerMonitor) {
        services_.globalPointerMonitor->resetPointerState(*pointerGlobalMonitor_);
    }
    const Point location = hostingView_->pointerLocation();
    hostingView_->refreshPointerInside(hostingView_->windowPoint(location));
    setTooltipPointer(location);
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription(location);
    updateHoveredMinimizedWindow(panel_->framePresentation()->tooltipHoveredItemID());
}

void PaletteWindowController::setTooltipPointer(Point point) {
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    const bool eligible = !hostingView_->tooltipPointerIsEligible || hostingView_->tooltipPointerIsEligible(point);
    presentation.tooltipPointerInScreen =
        hostingView_->tracksPointer && eligible ? std::optional<Point>(point) : std::nullopt;
    presentation.tooltipPointerDidChange();
}

void PaletteWindowController::clearTooltipPointer() {
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.tooltipPointerInScreen.reset();
    presentation.tooltipPointerDidChange();
}

// MARK: Presented-geometry change pass

void PaletteWindowController::handlePresentedGeometryChange() {
    if (isBeingDestroyed_) {
        return;
    }
    enterPointerUpdateScope();
    if (!hostingView_->tracksMagnification) {
        updateMagnificationDrawingOutset();
    }
    pointerEventMemory_.forget();
    invalidateHoverSample();
    if (autoHideTransition_) {
        const auto& viewport = panel_->framePresentation()->viewport();
        if (viewport && !viewport->animation) {
            finishAutoHideTransition();
        }
    }
    Rect content = panel_->interactionFrame();
    if (isEditing()) {
        content = content.unionWith(editFrame());
    }
    if (autoHideTransition_) {
        content = content.intersection(screen_.frame);
        if (content.isNull() || content.isEmpty()) {
            content = Rect::zero();
        }
    }
    const Rect window = panel_->window().frame();
    hostingView_->presentedContentFrame = content.offsetBy(-window.minX(), -window.minY());
    hostingView_->refreshTrackingArea();
    const Point pointer = hostingView_->pointerLocation();
    hostingView_->refreshPointerInside(hostingView_->windowPoint(pointer));
    setTooltipPointer(pointer);
    updateClickThrough(pointer);
    refreshPointerPresence();
    const auto& geometry = panel_->framePresentation()->presentedGeometry();
    if (!panel_->framePresentation()->magnificationPointer().current &&
        !(geometry && geometry->magnifiedBackgroundFrame)) {
        restoreMagnificationOrdering();
    }
    const Rect frame = presentedFrameOrTransitionTarget();
    const Rect background = autoHideTransition_ ? autoHideTransition_->backgroundFrame : backgroundScreenFrame();
    bool announced = false;
    if (!(coordinatedFrame_ == frame && coordinatedBackgroundFrame_ == background)) {
        coordinatedFrame_ = frame;
        coordinatedBackgroundFrame_ = background;
        model_->dockConflict().setDockConflictBackgroundFrame(background);
        model_->dockConflict().updateBackgroundIntersectsDock();
        updateGhostWindowFrame();
        updateSnapResistanceWindow();
        updateDoneButton();
        notify(onParavelExclusionFrameChanged);
        announced = true;
    }
    const std::optional<PaletteTargetWindowGeometry> target =
        geometry ? geometry->targetGeometry : std::optional<PaletteTargetWindowGeometry>();
    if (target != coordinatedMinimizationTarget_) {
        coordinatedMinimizationTarget_ = target;
        if (!announced) {
            notify(onParavelExclusionFrameChanged);
        }
    }
    updateTooltipPanel();
    updateFirstLaunchPopover();
    updateItemCustomizationPopover();
    updateFolderContentsPopover();
    cachedGlobalPointerInterestRegions_.reset();
    updateGlobalPointerSubscription();
    leavePointerUpdateScope();
}

PaletteWindowControllerFactory makePaletteWindowControllerFactory(PaletteWindowControllerServices services) {
    return [services](std::shared_ptr<PaletteModel> model, DisplaySnapshot screen) {
        return PaletteWindowController::create(std::move(model), std::move(screen), services);
    };
}

} // namespace zelmar
