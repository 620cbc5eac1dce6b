#include "palette/coordination/coordinator/palette_window_coordinator.h"

#include "palette/coordination/layout/layout_change_flags.h"
#include "palette/coordination/placement/resolved_placement.h"

#include "layout/geometry/placement/edge_geometry.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/turn_share.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/observation/observation_tracking.h"

namespace zelmar {

namespace {

Task<void> runIfAlive(std::weak_ptr<PaletteWindowCoordinator> weak, std::function<void()> body) {
    const std::shared_ptr<PaletteWindowCoordinator> self = weak.lock();
    if (self && !currentTaskIsCancelled()) {
        body();
    }
    co_return;
}

} // namespace

std::shared_ptr<PaletteWindowCoordinator> PaletteWindowCoordinator::create(PaletteWindowCoordinatorServices services) {
    std::shared_ptr<PaletteWindowCoordinator> coordinator(new PaletteWindowCoordinator(std::move(services)));
    coordinator->composeParts();
    return coordinator;
}

PaletteWindowCoordinator::PaletteWindowCoordinator(PaletteWindowCoordinatorServices services)
    : services_(std::move(services)), model_(*services_.model), displayDirectory_(*services_.displayDirectory) {
    // The default goes through the refresh pass, made with the other parts.
    pacesObservationChanges_ = !services_.scheduleObservationChange;
    if (!services_.resolveInitialItems) {
        services_.resolveInitialItems = [weak = std::weak_ptr<ZelmarModel>(services_.model)](Uuid paletteID) {
            return [](std::weak_ptr<ZelmarModel> weak, Uuid paletteID) -> Task<void> {
                // The pass holds the model weakly itself; this task must not keep it alive while it waits.
                std::optional<Task<void>> pass;
                if (const std::shared_ptr<ZelmarModel> model = weak.lock(); model && model->paletteModel(paletteID)) {
                    pass = model->reresolvePalette(paletteID, std::nullopt, ItemResolutionTrigger::initial);
                }
                if (pass) {
                    co_await std::move(*pass);
                }
            }(weak, paletteID);
        };
    }
}

void PaletteWindowCoordinator::composeParts() {
    const std::weak_ptr<PaletteWindowCoordinator> weak = weak_from_this();
    // Each pass belongs to the coordinator, which outlives every run of it.
    refreshPass_ =
        std::make_unique<CoalescedPass>(*services_.mainExecutor, services_.clock, [this] { runRefreshPass(); });
    publicationPass_ =
        std::make_unique<CoalescedPass>(*services_.mainExecutor, services_.clock, [this] { publishPaletteGeometry(); });
    iconSourcePass_ = std::make_unique<CoalescedPass>(*services_.mainExecutor, services_.clock,
                                                      [this] { armIconSourceObservation(); });
    if (pacesObservationChanges_) {
        services_.scheduleObservationChange = [weak](std::function<void()> change) {
            if (const auto self = weak.lock()) {
                self->pendingObservationChange_ = std::move(change);
                self->refreshPass_->request();
            }
        };
    }

    InitialPresentation::Services presentation;
    presentation.mainExecutor = services_.mainExecutor;
    presentation.clock = services_.clock;
    presentation.icons = services_.icons;
    presentation.resolveInitialItems = services_.resolveInitialItems;
    presentation.appearance = services_.appearance;
    presentation.iconPreparationTimeout = services_.iconPreparationTimeout;
    presentation.onRefreshNeeded = [weak] {
        if (const auto self = weak.lock()) {
            self->requestRefresh();
        }
    };
    initialPresentation_ = InitialPresentation::create(std::move(presentation));

    IconSizeSessions::Services sizing;
    sizing.mainExecutor = services_.mainExecutor;
    sizing.model = &model_;
    sizing.history = &memory_.history;
    sizing.refreshLayout = [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->refreshLayout(true);
        }
    };
    sizing.eventLoop = services_.eventLoop;
    sizing.pointerInput = services_.pointerInput;
    iconSizing_ = IconSizeSessions::create(std::move(sizing));

    // The displays are unsettled: nothing is laid out or started.
    const auto isPaused = [weak = weak_from_this()] {
        const auto self = weak.lock();
        return !self || self->isWaitingForDisplayConfiguration_ || self->hasClosedWindowsForQuit_;
    };
    ObservedLayoutRefresh::Services observation;
    observation.refreshLayout = [weak = weak_from_this()](bool animated) {
        if (const auto self = weak.lock()) {
            self->refreshLayout(animated);
        }
    };
    observation.isPaused = isPaused;
    observation.scheduleChange = services_.scheduleObservationChange;
    observedLayout_ = ObservedLayoutRefresh::create(std::move(observation));

    PaletteItemTransitionScheduler::Services transitions;
    transitions.mainExecutor = services_.mainExecutor;
    transitions.model = &model_;
    transitions.isPaused = isPaused;
    transitions.relayout = [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->observedLayout_->abandon();
        }
    };
    transitions.onBatchCompleted = [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->minimizationGeometryChanged_.emit();
        }
    };
    itemTransitions_ = PaletteItemTransitionScheduler::create(std::move(transitions));

    drag_ = std::make_unique<PaletteDragTracking>(PaletteDragTracking::Parts{
        services_, model_, displayDirectory_, publication_, [this] { observedLayout_->abandon(); },
        [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->refreshLayout(true);
            }
        },
        [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->editorsRaiseRequested_.emit();
            }
        }});
}

PaletteWindowCoordinator::~PaletteWindowCoordinator() {
    if (dragCompletionTask_) {
        dragCompletionTask_->cancel();
    }
}

void PaletteWindowCoordinator::requestRefresh() {
    isRefreshRequested_ = true;
    refreshPass_->request();
}

void PaletteWindowCoordinator::runRefreshPass() {
    const bool requested = std::exchange(isRefreshRequested_, false);
    const std::uint64_t before = layoutPassCount_;
    if (const std::function<void()> change = std::exchange(pendingObservationChange_, nullptr)) {
        change();
    }
    // A notice of an abandoned tracking does nothing; the refresh asked for still runs.
    if (requested && layoutPassCount_ == before) {
        refreshObservedLayout(true);
    }
}

// MARK: Observation

void PaletteWindowCoordinator::start() {
    if (!observedLayout_->markStarted()) {
        return;
    }
    if (!isIconSourceObservationArmed_) {
        armIconSourceObservation();
    }
    observedLayout_->armIfIdle(true);
}

void PaletteWindowCoordinator::armIconSourceObservation() {
    if (hasClosedWindowsForQuit_) {
        return;
    }
    isIconSourceObservationArmed_ = true;
    iconSourceObservation_ =
        withObservationTracking([this] { initialPresentation_->refreshIconSources(model_.paletteModels()); },
                                [weak = weak_from_this()] {
                                    if (const auto self = weak.lock()) {
                                        self->iconSourcePass_->request();
                                    }
                                });
}

void PaletteWindowCoordinator::refreshObservedLayout(bool animated) {
    observedLayout_->refresh(animated);
}

// MARK: Presentation gates

void PaletteWindowCoordinator::setInitialPresentationDeferred(bool deferred) {
    if (deferred == isInitialPresentationDeferred_ || hasClosedWindowsForQuit_) {
        return;
    }
    isInitialPresentationDeferred_ = deferred;
    const auto deferral = publication_.deferPublication();
    if (deferred) {
        for (const auto& [instance, controller] : Controllers(controllers_)) {
            controller->setTemporarilyOrderedOut(true);
            controller->withdrawWindows();
        }
        return;
    }
    if (isWaitingForDisplayConfiguration_) {
        return;
    }
    refreshObservedLayout(false);
    for (const auto& [instance, controller] : Controllers(controllers_)) {
        controller->restoreWindows();
    }
    flushItemTransitionBatch();
}

void PaletteWindowCoordinator::beginWaitingForDisplayConfiguration() {
    if (hasClosedWindowsForQuit_) {
        return;
    }
    isWaitingForDisplayConfiguration_ = true;
    // The displays' next settling lays every palette out again.
    windowPacing_.clear();
    const auto deferral = publication_.deferPublication();
    for (const auto& [instance, controller] : Controllers(controllers_)) {
        controller->setTemporarilyOrderedOut(true);
        controller->withdrawWindows();
    }
}

void PaletteWindowCoordinator::displayConfigurationDidSettle() {
    if (hasClosedWindowsForQuit_) {
        return;
    }
    const bool wasWaiting = std::exchange(isWaitingForDisplayConfiguration_, false);
    for (const auto& [instance, controller] : controllers_) {
        controller->panel().framePresentation()->clearCompletionRevision();
    }
    refreshObservedLayout(false);
    if (wasWaiting && !isInitialPresentationDeferred_) {
        const auto deferral = publication_.deferPublication();
        for (const auto& [instance, controller] : Controllers(controllers_)) {
            controller->restoreWindows();
        }
        flushItemTransitionBatch();
    }
}

void PaletteWindowCoordinator::stopMakingWindows() {
    stopsMakingWindows_ = true;
    windowPacing_.clear();
}

void PaletteWindowCoordinator::closeWindowsForQuit() {
    if (std::exchange(hasClosedWindowsForQuit_, true)) {
        return;
    }
    stopMakingWindows();
    refreshPass_->cancel();
    publicationPass_->cancel();
    iconSourcePass_->cancel();
    pendingObservationChange_ = nullptr;
    isRefreshRequested_ = false;
    iconSourceObservation_ = {};
    for (const auto& [instance, controller] : controllers_) {
        itemTransitions_->forget(instance);
        controller->destroy();
    }
}

void PaletteWindowCoordinator::noteNativeDragSessionDidEnd() {
    // Drag sources may post from any thread; the check itself runs on the main executor.
    services_.mainExecutor->post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->scheduleDragCompletion();
        }
    });
}

void PaletteWindowCoordinator::scheduleDragCompletion() {
    if (dragCompletionTask_) {
        return;
    }
    dragCompletionTask_ = spawn(*services_.mainExecutor, runIfAlive(weak_from_this(), [weak = weak_from_this()] {
        const auto self = weak.lock();
        self->dragCompletionTask_.reset();
        if (self->isWaitingForDisplayConfiguration_) {
            return;
        }
        for (const auto& [instance, controller] : Controllers(self->controllers_)) {
            if (!controller->isBeingDestroyed() && controller->panel().window().isVisible()) {
                controller->refreshPointer(std::nullopt, "drag completion");
            }
        }
    }));
}

// MARK: Layout refresh

void PaletteWindowCoordinator::refreshLayout(bool animated) {
    if (isWaitingForDisplayConfiguration_ || hasClosedWindowsForQuit_) {
        return;
    }
    ++layoutPassCount_;
    const Signposter signposter(Loggers::windows);
    SignpostInterval interval(signposter, "Palette layout refresh");
    if (!observedLayout_->hasStarted()) {
        initialPresentation_->refreshIconSources(model_.paletteModels());
    }
    const std::vector<DisplayDirectory::AttachedDisplay>& displays = displayDirectory_.attachedDisplays();
    std::set<platform::DisplayID> displayIDs;
    for (const DisplayDirectory::AttachedDisplay& display : displays) {
        displayIDs.insert(display.snapshot.directDisplayID);
    }
    memory_.displayCache.prune(displayIDs);
    memory_.horizontalCache.prune(displayIDs);

    readinessChecksLeft_ = kReadinessChecksPerRefresh;
    leftPalettesUnasked_ = false;
    // Every window this refresh moves, makes or closes publishes once, at its end.
    std::optional<PaletteGeometryPublication::Deferral> deferral = publication_.deferPublication();
    std::set<PaletteInstanceID> active;
    for (const DisplayDirectory::AttachedDisplay& display : std::vector(displays)) {
        DisplayLayoutContext context{model_, memory_, iconSizing_->activeInstanceIDs(), drag_->draggingInstanceID(),
                                     animated};
        DisplayLayoutOutcome outcome = refreshDisplay(display, context);
        active.insert(outcome.instances.begin(), outcome.instances.end());
        for (const PaletteWindowPlacement& placement : outcome.windows) {
            applyWindowPlacement(placement, display.snapshot);
        }
    }

    std::set<PaletteInstanceID> stale;
    for (const auto& [instance, controller] : controllers_) {
        if (!active.contains(instance)) {
            stale.insert(instance);
        }
    }
    for (const auto& [instance, history] : memory_.history) {
        if (!active.contains(instance)) {
            stale.insert(instance);
        }
    }
    for (const PaletteInstanceID& instance : stale) {
        withoutObservationTracking([&] { iconSizing_->saveResizedPlacement(instance); });
        closeWindow(instance);
    }
    windowPacing_.keepOnly(active);
    std::set<Uuid> shownPaletteIDs;
    for (const PaletteInstanceID& instance : active) {
        shownPaletteIDs.insert(instance.paletteID);
    }
    initialPresentation_->forgetPalettesExcept(shownPaletteIDs);
    withoutObservationTracking([&] {
        if (!windowsWaitForALaterTurn()) {
            windowPacing_.makeDue(services_.mainExecutor->turnShare(),
                                  [this](const WindowCreationPacing::Pending& pending) {
                                      makeWindow(pending.placement, pending.screen);
                                  });
        }
        scheduleWindowShare();
        if (leftPalettesUnasked_) {
            requestRefresh();
        }
        // Whatever the refresh asked to publish goes out as the deferral ends; else it publishes now.
        const bool asked = publication_.hasDeferredPublication();
        deferral.reset();
        if (!asked) {
            publishPaletteGeometry();
        }
    });
}

void PaletteWindowCoordinator::scheduleWindowShare() {
    if (isWindowShareScheduled_ || !windowPacing_.hasQueued()) {
        return;
    }
    isWindowShareScheduled_ = true;
    services_.mainExecutor->post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->isWindowShareScheduled_ = false;
            self->makeDueWindows();
        }
    });
}

void PaletteWindowCoordinator::makeDueWindows() {
    if (isWaitingForDisplayConfiguration_ || hasClosedWindowsForQuit_) {
        return;
    }
    if (windowsWaitForALaterTurn()) {
        scheduleWindowShare();
        return;
    }
    std::optional<PaletteGeometryPublication::Deferral> deferral = publication_.deferPublication();
    windowPacing_.makeDue(services_.mainExecutor->turnShare(), [this](const WindowCreationPacing::Pending& pending) {
        // Made from the placement its last refresh gave it, unless its model is gone since or
        // its window was made meanwhile; a change since brings a refresh that moves it.
        const PaletteInstanceID& instance = pending.placement.instance;
        if (controllers_.contains(instance) ||
            model_.paletteModel(instance.paletteID, instance.displayRecordID) != pending.placement.model) {
            return;
        }
        makeWindow(pending.placement, pending.screen);
    });
    scheduleWindowShare();
    deferral.reset();
}

bool PaletteWindowCoordinator::windowsWaitForALaterTurn() {
    // Making a window costs a share of its own; once the turn's share went to other work, the
    // queued windows wait, yet never more than a few turns in a row.
    TurnShare* share = services_.mainExecutor->turnShare();
    return share && windowPacing_.hasQueued() && share->defers(windowWaits_);
}

void PaletteWindowCoordinator::applyWindowPlacement(const PaletteWindowPlacement& placement,
                                                    const DisplaySnapshot& screen) {
    if (const auto found = controllers_.find(placement.instance); found != controllers_.end()) {
        if (!placement.isDragged) {
            withoutObservationTracking([&] {
                found->second->applyLayoutSolution(placement.solution, screen, placement.animates, placement.animation);
            });
        }
    } else if (stopsMakingWindows_) {
        return;
    } else if (windowPacing_.isQueued(placement.instance)) {
        // Found ready by an earlier refresh: it waits for its turn with the newer placement.
        windowPacing_.offer(placement, screen);
    } else if (!offerIfReady(placement, screen)) {
        return;
    }
    readWindowState(placement);
}

bool PaletteWindowCoordinator::offerIfReady(const PaletteWindowPlacement& placement, const DisplaySnapshot& screen) {
    // A palette still waiting for its items or identities answers at once; only asking one that
    // would prepare its icons counts.
    if (initialPresentation_->preparesIconsWhenAsked(*placement.model) && !mayCheckReadiness()) {
        leftPalettesUnasked_ = true;
        return false;
    }
    if (!initialPresentation_->isReadyForInitialPresentation(*placement.model)) {
        return false;
    }
    // Made at the end of the refresh, or in a later turn (WindowCreationPacing).
    windowPacing_.offer(placement, screen);
    return true;
}

bool PaletteWindowCoordinator::mayCheckReadiness() {
    if (readinessChecksLeft_ == 0) {
        return false;
    }
    // The first check of a refresh is always made, so that every refresh makes headway.
    TurnShare* share = services_.mainExecutor->turnShare();
    if (readinessChecksLeft_ < kReadinessChecksPerRefresh && share && share->isSpent()) {
        return false;
    }
    --readinessChecksLeft_;
    return true;
}

void PaletteWindowCoordinator::readWindowState(const PaletteWindowPlacement& placement) {
    // The window withdraws, shows or auto-hides in the untracked pass above by the global
    // presentation, its palette's edit mode, suppression and Dock-conflict auto-hide; read here, a
    // change of any of them brings the refresh that tells the window.
    if (services_.presentation) {
        (void)services_.presentation->mode();
    }
    (void)placement.model->editingMode();
    (void)placement.model->isSuppressed();
    (void)placement.model->activeDockConflictBehavior();
    // So is the wish for the first-launch bubble, which a click on the palette toggles: the pass
    // shows or hides it.
    (void)placement.model->requests().showsFirstLaunchPopover();
    // The request is read tracked, so a new one refreshes and its window shows the open panel; a
    // window still to be made shows it as it comes.
    if (placement.model->requests().itemFileSelectionRequest()) {
        if (const auto found = controllers_.find(placement.instance); found != controllers_.end()) {
            const std::shared_ptr<PaletteWindowController> window = found->second;
            withoutObservationTracking([&] { window->updateItemFileSelectionPanel(); });
        }
    }
}

// MARK: Windows

void PaletteWindowCoordinator::makeWindow(const PaletteWindowPlacement& placement, const DisplaySnapshot& screen) {
    const std::shared_ptr<PaletteWindowController> controller = services_.makeController(placement.model, screen);
    installCallbacks(*controller, placement.instance);
    controller->setDockMaskFrames(publication_.dockMaskFrames());
    controllers_.insert_or_assign(placement.instance, controller);
    if (!controller->showsItemViews()) {
        itemTransitions_->relayRequests(placement.instance, placement.model);
    }
    if (isInitialPresentationDeferred_) {
        controller->setTemporarilyOrderedOut(true);
        controller->withdrawWindows();
    }
    controller->applyLayoutSolution(placement.solution, screen, false);
    if (!isInitialPresentationDeferred_) {
        controller->restoreWindows();
    }
    if (!placement.model->hasCompletedInitialItemResolution()) {
        initialPresentation_->ensureInitialPresentationResolution(placement.model->id());
    }
    if (placement.model->requests().itemFileSelectionRequest()) {
        controller->updateItemFileSelectionPanel();
    }
}

void PaletteWindowCoordinator::installCallbacks(PaletteWindowController& controller,
                                                const PaletteInstanceID& instance) {
    const std::weak_ptr<PaletteWindowCoordinator> weak = weak_from_this();
    const std::weak_ptr<ZelmarModel> weakModel = services_.model;
    const auto withModel = [weakModel, instance](auto body) {
        return [weakModel, instance, body] {
            if (const std::shared_ptr<ZelmarModel> model = weakModel.lock()) {
                if (const std::shared_ptr<PaletteModel> palette =
                        model->paletteModel(instance.paletteID, instance.displayRecordID)) {
                    body(*model, *palette);
                }
            }
        };
    };
    controller.onToggleEditing = withModel([weak](ZelmarModel&, PaletteModel& palette) {
        if (const auto self = weak.lock()) {
            self->editingToggleRequested_.emit(instanceOf(palette));
        }
    });
    controller.onPlainClick = [weakModel, instance] {
        const std::shared_ptr<ZelmarModel> model = weakModel.lock();
        return model && model->switchEditorToPalette(instance.paletteID, instance.displayRecordID);
    };
    controller.onRaiseEditors = [weak] {
        if (const auto self = weak.lock()) {
            self->editorsRaiseRequested_.emit();
        }
    };
    controller.onDoneEditing = [weak] {
        if (const auto self = weak.lock()) {
            self->editingEndRequested_.emit();
        }
    };
    controller.onQuickEditRequested = [weakModel, instance] {
        if (const std::shared_ptr<ZelmarModel> model = weakModel.lock()) {
            model->beginQuickEditingPalette(instance.paletteID, instance.displayRecordID, QuickEditMode::moveResize);
        }
    };
    controller.onEditPaletteRequested = withModel([](ZelmarModel& model, PaletteModel& palette) {
        model.beginEditingPalette(palette);
        model.requestEditPalette(palette.id(), palette.displayRecordID());
    });
    controller.onEditRingDrag = [weak, instance](const platform::InputEvent& event) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (const auto found = self->controllers_.find(instance); found != self->controllers_.end()) {
            const std::shared_ptr<PaletteWindowController> window = found->second;
            self->beginPaletteDrag(*window, event);
        }
    };
    controller.onEditRingResize = [weak, instance](const platform::InputEvent& event) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (const auto found = self->controllers_.find(instance); found != self->controllers_.end()) {
            const std::shared_ptr<PaletteWindowController> window = found->second;
            self->iconSizing_->resizeIconsFromEditRing(*window, event);
        }
    };
    controller.onItemFileSelection = [weakModel, instance](const ItemFileSelectionRequest& request, const Url& url) {
        if (const std::shared_ptr<ZelmarModel> model = weakModel.lock()) {
            // The completion runs in its own task; the panel is not kept waiting for it.
            (void)model->completeItemFileSelection(request, instance, url);
        }
    };
    controller.onMinimizedWindowHoverChanged = [weakModel,
                                                instance](const std::optional<ZelmarVekMinimizedWindowID>& window) {
        const std::shared_ptr<ZelmarModel> model = weakModel.lock();
        if (const std::shared_ptr<MinimizedWindowsAccess> minimized = model ? model->minimizedWindows() : nullptr) {
            minimized->minimizedWindowHovered(instance, window);
        }
    };
    controller.onParavelExclusionFrameChanged = [weak] {
        if (const auto self = weak.lock()) {
            self->requestPaletteGeometryPublication();
        }
    };
    controller.onRequestItemTransition = [weak, instance](std::uint64_t generation) {
        if (const auto self = weak.lock()) {
            self->requestItemTransition(instance, generation);
        }
    };
}

void PaletteWindowCoordinator::closeWindow(const PaletteInstanceID& instance) {
    if (const auto found = controllers_.find(instance); found != controllers_.end()) {
        const std::shared_ptr<PaletteWindowController> controller = found->second;
        controllers_.erase(found);
        itemTransitions_->forget(instance);
        controller->destroy();
    }
    memory_.history.erase(instance);
    iconSizing_->forget(instance);
}

PaletteWindowController* PaletteWindowCoordinator::controller(const PaletteInstanceID& instance) const {
    const auto found = controllers_.find(instance);
    return found == controllers_.end() ? nullptr : found->second.get();
}

void PaletteWindowCoordinator::showFolderContents(const PaletteInstanceID& instance,
                                                  const PalettePresentationItemID& itemID,
                                                  std::shared_ptr<FolderContentsSession> session,
                                                  FolderContentsStyle style) {
    const auto found = controllers_.find(instance);
    if (found == controllers_.end()) {
        Loggers::windows.error("Could not show folder contents for missing palette window %{public}s",
                               instance.description());
        session->cancelLoading();
        session->releaseAccessLease();
        return;
    }
    const GlobalSettings& global = services_.store->global();
    session->setIsSearchCaseSensitive(global.folderContentsFilterCaseSensitive);
    auto caseSensitivityChanged = [weak = weak_from_this()](bool caseSensitive) {
        const std::shared_ptr<PaletteWindowCoordinator> self = weak.lock();
        if (!self) {
            return;
        }
        GlobalSettings changed = self->services_.store->global();
        changed.folderContentsFilterCaseSensitive = caseSensitive;
        self->services_.store->setGlobal(std::move(changed));
        self->services_.store->flushPendingWrites();
        if (self->services_.folderContentsPopups) {
            self->services_.folderContentsPopups->applyFilterCaseSensitivity(caseSensitive);
        }
    };
    found->second->presentFolderContents(itemID, std::move(session), style, global.folderContentsListMaxHeightPercent,
                                         std::move(caseSensitivityChanged));
}

// MARK: Geometry publication

void PaletteWindowCoordinator::publishPaletteGeometry() {
    publicationPass_->cancel();
    if (!hasClosedWindowsForQuit_) {
        publication_.publishPaletteGeometry();
    }
}

void PaletteWindowCoordinator::requestPaletteGeometryPublication() {
    if (hasClosedWindowsForQuit_) {
        return;
    }
    if (publication_.isDeferring()) {
        // Published as the batch ends.
        publication_.publishPaletteGeometry();
        return;
    }
    publicationPass_->request();
}

void PaletteWindowCoordinator::endItemCustomization(const PaletteInstanceID& instance) {
    if (PaletteWindowController* window = controller(instance)) {
        window->endItemCustomization();
    }
}

void PaletteWindowCoordinator::persistResolvedPlacement(const PaletteModel& model) {
    const std::optional<DisplayDirectory::AttachedDisplay> display =
        displayDirectory_.attachedDisplay(model.displayRecordID());
    if (!display) {
        return;
    }
    PaletteMetrics metrics = model.layoutMetrics();
    metrics.flexibleSpacerExtraLength = 0;
    const PlacementResolutionInputs inputs{model.configuration(), model.displayRecordID(),
                                           [&model] { return model.computeMetrics().contentLength(); }};
    zelmar::persistResolvedPlacement(inputs, metrics.contentLength(), display->snapshot,
                                     [this](const PalettePlacement& placement, const PaletteRelativePlacement& relative,
                                            const PaletteInstanceID& instance, const ResolutionKey& key) {
                                         model_.synchronizeResolvedPlacement(placement, relative, instance, key);
                                     });
}

// MARK: Item transitions and minimized windows

void PaletteWindowCoordinator::requestItemTransition(const PaletteInstanceID& instance, std::uint64_t generation) {
    itemTransitions_->request(instance, generation);
}

void PaletteWindowCoordinator::flushItemTransitionBatch() {
    itemTransitions_->flush();
}

void PaletteWindowCoordinator::layoutWindowsNow() {
    if (hasClosedWindowsForQuit_) {
        return;
    }
    // The refresh moves every window synchronously; their contents then report their cells, which
    // a hidden palette, painting nothing, would otherwise never do.
    refreshLayout(true);
    for (const auto& [instance, controller] : controllers_) {
        const std::shared_ptr<PaletteWindowFramePresentation>& presentation = controller->panel().framePresentation();
        if (presentation && presentation->layoutContentNow) {
            presentation->layoutContentNow();
        }
    }
}

bool PaletteWindowCoordinator::restoreLayoutIsPending(const ZelmarVekMinimizedWindowID& window) const {
    return itemTransitions_->restoreIsPending(window);
}

void PaletteWindowCoordinator::startRestoreLayout(const ZelmarVekMinimizedWindowID& window) {
    itemTransitions_->startRestore(window);
}

} // namespace zelmar
