// The palette window controller: it makes its panel and parts and wires them together. What each
// part does is in its own folder; what is here is who hears what.

#include "palette/window/controller/palette_window_controller.h"

namespace zelmar {

namespace {

// The Dock's level as the window server reports it; the system's usual one without a server.
std::int32_t dockWindowLevel(const PaletteWindowControllerServices& services) {
    return services.windowServer ? services.windowServer->dockWindowLevel()
                                 : platform::windowLevel(platform::WindowLevelKey::dock);
}

template <typename Function, typename... Args> void notify(const Function& function, Args&&... args) {
    if (function) {
        function(std::forward<Args>(args)...);
    }
}

} // namespace

std::shared_ptr<PaletteWindowController>
PaletteWindowController::create(std::shared_ptr<PaletteModel> model, DisplaySnapshot screen,
                                const PaletteWindowControllerServices& services) {
    auto controller = std::shared_ptr<PaletteWindowController>(new PaletteWindowController(std::move(model), services));
    controller->connect(std::move(screen));
    return controller;
}

PaletteWindowController::~PaletteWindowController() {
    if (!status_->isBeingDestroyed()) {
        destroy();
    }
}

void PaletteWindowController::notifyExclusionFrameChanged() const {
    notify(onParavelExclusionFrameChanged);
}

// MARK: Creation

void PaletteWindowController::connect(DisplaySnapshot screen) {
    lifetime_ = OwnerLifetime(weak_from_this());
    PaletteCompanionPanels panels = PaletteCompanionPanels::make(services_.companionPanels);
    makePanel();
    makeParts(std::move(screen), std::move(panels));
    connectFramePresentation();
    connectHostingView();
    connectPanel();
}

void PaletteWindowController::makePanel() {
    panel_ = PalettePanel::create(
        *services_.mainExecutor,
        [this](const std::shared_ptr<PaletteWindowFramePresentation>& presentation) {
            return services_.surfaces->makePaletteWindow(
                model_, presentation, [weak = weak_from_this()](std::uint64_t generation) {
                    if (const auto self = weak.lock(); self && self->onRequestItemTransition) {
                        self->onRequestItemTransition(generation);
                    }
                });
        },
        services_.restoreMoveWindows, services_.application);
    services_.pointerInput->setWindowHandler(panel_->window().windowNumber(),
                                             [weakPanel = std::weak_ptr<PalettePanel>(panel_)](const auto& event) {
                                                 const auto panel = weakPanel.lock();
                                                 return !panel || panel->sendEvent(event);
                                             });
    hostingView_ = PaletteHostingView::create(panel_->window(), *services_.pointerInput, panel_->framePresentation());
}

// The parts call each other only through the closures their environments hold; each closure reads
// the part it calls when it runs, so the order below is only that of the references they borrow.
void PaletteWindowController::makeParts(DisplaySnapshot screen, PaletteCompanionPanels panels) {
    PalettePanel& panel = *panel_;
    PaletteHostingView& view = *hostingView_;
    platform::PointerInput& pointerInput = *services_.pointerInput;
    status_ = std::make_unique<PaletteWindowStatus>(model_, services_.presentation);
    geometry_ = std::make_unique<PaletteWindowGeometryServices>(
        model_, panel, *status_, std::move(screen),
        PaletteWindowGeometryServices::Environment{autoHideTransitionReader(), services_.dropLayout});
    reveal_ = std::make_unique<PaletteWindowReveal>(
        model_, panel, view, *status_, *geometry_,
        PaletteWindowReveal::Facilities{*services_.mainExecutor, *services_.clock, *services_.surfaces, pointerInput,
                                        dockWindowLevel(services_)},
        lifetime_, revealEnvironment());
    ordering_ = std::make_unique<PaletteWindowOrdering>(model_, panel, *status_, *geometry_, *services_.surfaces,
                                                        dockWindowLevel(services_), orderingEnvironment());
    pointer_ = std::make_unique<PalettePointerIntake>(
        model_, panel, view, *status_, *geometry_,
        PalettePointerIntake::Facilities{pointerInput, services_.windowServer, *services_.clock,
                                         services_.globalPointerMonitor, services_.dockMaskRoutedWindowNumber},
        lifetime_, pointerIntakeEnvironment());
    magnifier_ = std::make_unique<PaletteWindowMagnifier>(model_, panel, view, *status_, *geometry_, pointerInput,
                                                          magnifierEnvironment());
    tooltip_ = std::make_unique<PaletteWindowTooltip>(model_, panel, *status_, *geometry_, *services_.surfaces,
                                                      services_.systemAppearance, tooltipEnvironment());
    editChrome_ = std::make_unique<PaletteWindowEditChrome>(
        model_, panel, view, *status_, *geometry_, std::move(panels.doneButton),
        PaletteWindowEditChrome::Facilities{*services_.mainExecutor, *services_.clock, pointerInput,
                                            services_.isDragSessionActive},
        lifetime_, editChromeEnvironment());
    nameShade_ = std::make_unique<PaletteWindowNameShade>(
        model_, panel, *geometry_,
        PaletteWindowNameShade::Facilities{*services_.mainExecutor, services_.systemAppearance,
                                           services_.baselineSamplingAvailable, services_.sampleWallpaperLuminance},
        lifetime_);
    popovers_ = std::make_unique<PalettePopovers>(model_, std::move(panels), popoverEnvironment());
    itemFileSelection_ = ItemFileSelection::create(model_, services_.filePanels, itemFileSelectionEnvironment());
    updatePass_ = std::make_unique<PaletteWindowUpdatePass>(
        model_, panel, view,
        PaletteWindowUpdatePass::Parts{*status_, *geometry_, *pointer_, *magnifier_, *reveal_, *ordering_, *tooltip_,
                                       *editChrome_, *nameShade_, *popovers_, *itemFileSelection_},
        PaletteWindowUpdatePass::Environment{[this] { notifyExclusionFrameChanged(); }});
}

// MARK: What the parts hear of each other

std::function<const std::optional<AutoHideTransition>&()> PaletteWindowController::autoHideTransitionReader() {
    return [this]() -> const std::optional<AutoHideTransition>& { return reveal_->transition(); };
}

std::function<void()> PaletteWindowController::pointerInterestDidChange() {
    return [this] { pointer_->pointerInterestDidChange(); };
}

PaletteWindowReveal::Environment PaletteWindowController::revealEnvironment() {
    PaletteWindowReveal::Environment reveal;
    reveal.isInMagnificationRegion = [this](Point point) { return magnifier_->isInMagnificationRegion(point); };
    reveal.updatePointerMonitors = [this] { pointer_->updateMonitors(); };
    reveal.clearTooltipPointer = [this] { pointer_->clearTooltipPointer(); };
    reveal.clearMagnificationPointer = [this] { magnifier_->clearPointer(); };
    reveal.stopPassingThrough = [this] { magnifier_->stopPassingThrough(); };
    reveal.invalidateHoverSample = [this] { pointer_->invalidateHoverSample(); };
    reveal.refreshPointer = [this] { refreshPointer(std::nullopt, "palette reveal"); };
    reveal.hideCompanionsForConcealment = [this] {
        tooltip_->hide();
        popovers_->hideForConcealment();
    };
    reveal.updateCompanionsForReveal = [this] {
        popovers_->updateItemCustomizationPopover();
        popovers_->updateFolderContentsPopover();
    };
    reveal.updateSnapResistanceWindow = [this] { ordering_->updateSnapResistanceWindow(); };
    reveal.pointerInterestDidChange = pointerInterestDidChange();
    reveal.isFolderContentsShown = [this] { return popovers_->folderContentsPresentation().has_value(); };
    reveal.exclusionFrameDidChange = [this] { notifyExclusionFrameChanged(); };
    return reveal;
}

PaletteWindowOrdering::Environment PaletteWindowController::orderingEnvironment() {
    PaletteWindowOrdering::Environment ordering;
    ordering.invalidateHoverSample = [this] { pointer_->invalidateHoverSample(); };
    ordering.forgetPointerEvents = [this] { pointer_->forgetEvents(); };
    ordering.forgetMagnifierOrdering = [this] { magnifier_->forgetOrderingSuccessor(); };
    return ordering;
}

PalettePointerIntake::Environment PaletteWindowController::pointerIntakeEnvironment() {
    PalettePointerIntake::Environment intake;
    intake.followPointer = [this](const platform::InputEvent* event, Point point) {
        magnifier_->followPointer(event, point);
    };
    intake.followCurrentPointer = [this] { magnifier_->followPointer(nullptr, Point(), true); };
    intake.clearMagnificationPointer = [this] { magnifier_->clearPointer(); };
    intake.refreshPointerPresence = [this] { editChrome_->refreshPointerPresence(); };
    intake.autoHideTransition = autoHideTransitionReader();
    intake.ghostWindow = [this] { return reveal_->ghostWindow(); };
    intake.dockMaskFrames = [this]() -> const std::vector<Rect>& { return ordering_->dockMaskFrames(); };
    intake.visibleDoneButtonFrame = [this] { return editChrome_->visibleDoneButtonFrame(); };
    return intake;
}

PaletteWindowMagnifier::Environment PaletteWindowController::magnifierEnvironment() {
    PaletteWindowMagnifier::Environment magnifier;
    magnifier.isPointerButtonHeld = [this](const platform::InputEvent* event) {
        return pointer_->isPointerButtonHeld(event);
    };
    magnifier.isPointerHoverEligible = [this](Point point) { return pointer_->isPointerHoverEligible(point); };
    magnifier.invalidateHoverSample = [this](bool keepsResult) { pointer_->invalidateHoverSample(keepsResult); };
    magnifier.windowOrderForHover = [this] { return pointer_->windowOrderForHover(); };
    magnifier.autoHideTransition = autoHideTransitionReader();
    magnifier.ghostWindow = [this] { return reveal_->ghostWindow(); };
    magnifier.autoHidePointerEntered = [this](Point location, std::optional<ContinuousInstant> instant) {
        reveal_->pointerEntered(location, instant);
    };
    magnifier.autoHidePointerExited = [this](Point location, std::optional<ContinuousInstant> instant) {
        reveal_->pointerExited(location, instant);
    };
    return magnifier;
}

PaletteWindowTooltip::Environment PaletteWindowController::tooltipEnvironment() {
    PaletteWindowTooltip::Environment tooltip;
    tooltip.isFolderContentsShown = [this] { return popovers_->folderContentsPresentation().has_value(); };
    tooltip.hasUndismissedItemCustomization = [this] { return popovers_->hasUndismissedItemCustomization(); };
    tooltip.minimizedWindowHoverChanged = [this](const std::optional<ZelmarVekMinimizedWindowID>& window) {
        notify(onMinimizedWindowHoverChanged, window);
    };
    return tooltip;
}

PaletteWindowEditChrome::Environment PaletteWindowController::editChromeEnvironment() {
    PaletteWindowEditChrome::Environment edit;
    edit.hoverSample = [this]() -> const std::optional<PointerHoverSample>& { return pointer_->hoverSample(); };
    edit.isPointerHoverEligible = [this](Point point) { return pointer_->isPointerHoverEligible(point); };
    edit.resetGlobalPointerState = [this] { pointer_->resetGlobalPointerState(); };
    edit.updateGlobalPointerSubscription = [this] { pointer_->updateSubscription(); };
    edit.pointerInterestDidChange = pointerInterestDidChange();
    edit.hasUndismissedItemCustomization = [this] { return popovers_->hasUndismissedItemCustomization(); };
    edit.isItemFileSelectionPanelShown = [this] { return itemFileSelection_->isPanelShown(); };
    edit.updateInteractionMode = [this] { updatePass_->updateInteractionMode(); };
    edit.updateFirstLaunchPopover = [this] { popovers_->updateFirstLaunchPopover(); };
    edit.exclusionFrameDidChange = [this] { notifyExclusionFrameChanged(); };
    edit.editRingDrag = [this](const platform::InputEvent& event) { notify(onEditRingDrag, event); };
    edit.editRingResize = [this](const platform::InputEvent& event) { notify(onEditRingResize, event); };
    edit.raiseEditors = [this] { notify(onRaiseEditors); };
    edit.doneEditing = [this] { notify(onDoneEditing); };
    edit.editPaletteRequested = [this] { notify(onEditPaletteRequested); };
    edit.quickEditRequested = [this] { notify(onQuickEditRequested); };
    return edit;
}

PalettePopovers::Environment PaletteWindowController::popoverEnvironment() {
    // The popovers are owned by this controller and never outlive it.
    PalettePopovers::Environment environment;
    environment.windowState = [this] { return popoverWindowState(); };
    environment.parentWindow = [this]() -> platform::OwnWindow& { return panel_->window(); };
    environment.itemFrame = [this](const PalettePresentationItemID& item, bool requireCurrentItems,
                                   const Rect& fallback) { return itemFrame(item, requireCurrentItems, fallback); };
    environment.backgroundScreenFrame = [this] { return geometry_->backgroundScreenFrame(); };
    environment.doneButtonFrame = [this] { return editChrome_->doneButtonFrame(); };
    environment.updateAutoHidePin = [this] { reveal_->updateAutoHidePin(); };
    environment.orderOutTooltip = [this] { tooltip_->hide(); };
    environment.refreshPointerPresence = [this] { refreshPointerPresence(); };
    return environment;
}

PalettePopovers::WindowState PaletteWindowController::popoverWindowState() const {
    PalettePopovers::WindowState state;
    state.isEditing = status_->isEditing();
    state.isPresentable = status_->isAvailable();
    state.isBeingDestroyed = status_->isBeingDestroyed();
    state.isRevealed = status_->isRevealed();
    state.isPanelVisible = panel_ && panel_->window().isVisible();
    state.hasLayoutSolution = geometry_->solution().has_value();
    state.isAutoHideActive = status_->isAutoHideActive();
    state.edge = model_->configuration().edge;
    state.panelFrame = panel_ ? panel_->window().frame() : Rect();
    state.displayFrame = geometry_->screen().frame;
    state.visibleFrame = geometry_->screen().visibleFrame;
    return state;
}

ItemFileSelection::Environment PaletteWindowController::itemFileSelectionEnvironment() {
    const OwnerLifetime& lifetime = lifetime_;
    ItemFileSelection::Environment selection;
    selection.mayPresent = lifetime.guard([this] { return status_->isAvailable(); });
    selection.paletteWindowLevel = lifetime.guard([this] { return panel_->window().level(); });
    selection.visibleFrame = lifetime.guard([this] { return geometry_->screen().visibleFrame; });
    selection.refreshPointerPresence = lifetime.guard([this] { refreshPointerPresence(); });
    selection.activateApplication = lifetime.guard([this] { notify(services_.activateApplication); });
    selection.canDeliver = lifetime.guard([this] { return static_cast<bool>(onItemFileSelection); });
    selection.deliver = lifetime.guard(
        [this](const ItemFileSelectionRequest& request, const Url& url) { notify(onItemFileSelection, request, url); });
    return selection;
}

// MARK: The panel's, the hosting view's and the frame presentation's events

void PaletteWindowController::connectFramePresentation() {
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.onTooltipRequestChanged =
        lifetime_.guard([this](const std::optional<PaletteTooltipRequest>& request) { tooltip_->setRequest(request); });
    presentation.onGeometryReported = lifetime_.guard(
        [this](const PalettePresentedWindowGeometry& geometry) { tooltip_->showForCurrentRequest(geometry); });
    presentation.onGeometryChanged = lifetime_.guard([this] { updatePass_->handlePresentedGeometryChange(); });
    presentation.onHoveredItemChanged = lifetime_.guard(
        [this](const std::optional<PalettePresentationItemID>& item) { tooltip_->updateHoveredMinimizedWindow(item); });
}

void PaletteWindowController::connectHostingView() {
    PaletteHostingView& view = *hostingView_;
    view.windowPassesEvents = [weakPanel = std::weak_ptr<PalettePanel>(panel_)] {
        const auto panel = weakPanel.lock();
        return panel && panel->passesEventsOn();
    };
    view.presentedContentContains = lifetime_.guard(
        [this](Point windowPoint) { return panel_->containsInteractivePoint(hostingView_->screenPoint(windowPoint)); });
    view.onPointerMotion =
        lifetime_.guard([this](const platform::InputEvent& event, const std::function<void(Point)>& deliver) {
            pointer_->handleMonitoredPointerEvent(event, PointerEventSource::trackingArea, nullptr, deliver);
        });
    view.pointerHoverIsEligible =
        lifetime_.guard([this](Point point) { return pointer_->isViewPointerHoverEligible(point); });
    view.tooltipPointerIsEligible =
        lifetime_.guard([this](Point point) { return pointer_->isTooltipPointerEligible(point); });
    view.onMagnificationPointerChanged =
        lifetime_.guard([this](std::optional<Point> point) { magnifier_->viewPointerChanged(point); });
    view.clickableMarginContains =
        lifetime_.guard([this](Point windowPoint) { return geometry_->clickableMarginContains(windowPoint); });
    view.onPointerEntered = lifetime_.guard([this](Point point) { ordering_->raiseOnPointerEntry(point); });
    view.onPointerInsideChanged = lifetime_.guard([this](bool inside) { editChrome_->pointerInsideChanged(inside); });
    view.onQuickEditRequested = lifetime_.guard([this] { editChrome_->requestQuickEdit(); });
    view.onQuickEditClick = lifetime_.guard([this] { editChrome_->quickEditClicked(); });
    view.onQuickEditInteractionChanged =
        lifetime_.guard([this](bool interacting) { editChrome_->setQuickEditInteracting(interacting); });
}

void PaletteWindowController::connectPanel() {
    panel_->onMouseDown = lifetime_.guard([this] { ordering_->raiseOnPress(); });
    panel_->onCommandShiftClick = lifetime_.guard([this] { notify(onToggleEditing); });
    panel_->onEditDragMouseDown =
        lifetime_.guard([this](const platform::InputEvent& event) { return editChrome_->editDragMouseDown(event); });
    panel_->onPlainClick = lifetime_.guard([this] {
        if (model_->toggleFirstLaunchPopover()) {
            notify(onRaiseEditors);
            return true;
        }
        return onPlainClick ? onPlainClick() : false;
    });
    panel_->sendToContent = [weakView = std::weak_ptr<PaletteHostingView>(hostingView_)](const auto& event) {
        if (const auto view = weakView.lock()) {
            view->handleMouseEvent(event);
        }
    };
}

// MARK: Entry points that reach several parts

void PaletteWindowController::refreshPointer(const std::optional<platform::InputEvent>& event,
                                             const std::string& sourceName) {
    pointer_->refresh(event, sourceName);
}

void PaletteWindowController::contextMenuVisibilityChanged(bool opened) {
    status_->contextMenuVisibilityChanged(opened);
    refreshPointerPresence();
    if (status_->isAutoHideActive()) {
        reveal_->updateAutoHidePin();
    }
}

void PaletteWindowController::destroy() {
    if (status_->isBeingDestroyed()) {
        return;
    }
    status_->setBeingDestroyed();
    pointer_->stopMonitoring();
    editChrome_->leaveQuickEdit();
    itemFileSelection_->cancel();
    PaletteWindowFramePresentation& presentation = *panel_->framePresentation();
    presentation.onTooltipRequestChanged = {};
    presentation.onGeometryReported = {};
    presentation.onGeometryChanged = {};
    notifyExclusionFrameChanged();
    hostingView_->onQuickEditRequested = {};
    nameShade_->cancel();
    reveal_->disableAutoHide();
    ordering_->close();
    editChrome_->close();
    tooltip_->hide();
    popovers_->close();
    model_->setIsVisibleForTooltips(false);
    services_.pointerInput->setWindowHandler(panel_->window().windowNumber(), {});
    panel_->sendToContent = {};
    panel_->close();
}

PaletteWindowControllerFactory makePaletteWindowControllerFactory(PaletteWindowControllerServices services) {
    return [services](std::shared_ptr<PaletteModel> model, DisplaySnapshot screen) {
        return PaletteWindowController::create(std::move(model), std::move(screen), services);
    };
}

} // namespace zelmar
