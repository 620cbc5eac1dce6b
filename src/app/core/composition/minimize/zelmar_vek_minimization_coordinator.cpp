#include "app/core/composition/minimize/zelmar_vek_minimization_coordinator.h"

#include "minimize/interception/zelmar_vek_minimization_compatibility.h"

#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zelmar::app {

namespace {

const char* text(bool value) {
    return value ? "true" : "false";
}

std::string lowercased(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value;
}

bool matchesDisplay(const PaletteConfiguration& palette, const Uuid& display) {
    switch (palette.displayMode) {
    case PaletteDisplayMode::everyDisplay:
        return true;
    case PaletteDisplayMode::thisDisplay:
        return palette.singleDisplayRecordID == display;
    case PaletteDisplayMode::multipleDisplays:
        return palette.multipleDisplayRecordIDs.empty() ? palette.singleDisplayRecordID == display
                                                        : palette.multipleDisplayRecordIDs.contains(display);
    }
    return false;
}

PaletteInstanceID instanceOf(const PaletteModel& model) {
    return {model.id(), model.displayRecordID()};
}

// The gap between two frames along both axes, squared and summed; 0 when they overlap.
double squaredGap(const Rect& lhs, const Rect& rhs) {
    const double dx = std::max({0.0, lhs.minX() - rhs.maxX(), rhs.minX() - lhs.maxX()});
    const double dy = std::max({0.0, lhs.minY() - rhs.maxY(), rhs.minY() - lhs.maxY()});
    return dx * dx + dy * dy;
}

const char* eventName(platform::WorkspaceSessionNotice notice) {
    switch (notice) {
    case platform::WorkspaceSessionNotice::willSleep:
        return "systemWillSleep";
    case platform::WorkspaceSessionNotice::didWake:
        return "systemDidWake";
    case platform::WorkspaceSessionNotice::screensDidSleep:
        return "screensDidSleep";
    case platform::WorkspaceSessionNotice::screensDidWake:
        return "screensDidWake";
    case platform::WorkspaceSessionNotice::sessionDidBecomeActive:
        return "sessionBecameActive";
    case platform::WorkspaceSessionNotice::sessionDidResignActive:
        return "sessionResignedActive";
    }
    return "unknown";
}

} // namespace

std::string ZelmarVekMinimizationCoordinator::State::reason() const {
    if (!active) {
        return "coordinatorStopped";
    }
    if (!hasDemand) {
        return "noAttachedPalette";
    }
    if (!hasPermissions) {
        return "permissionsUnavailable";
    }
    if (interceptionFailed) {
        return "interceptionFailed";
    }
    if (!dockIsReady) {
        return "dockNotReady";
    }
    return interceptsEvents ? "ready" : "compatibility";
}

std::string ZelmarVekMinimizationCoordinator::State::summary() const {
    return "reason=" + reason() + ", active=" + text(active) +
           ", attachedDisplays=" + std::to_string(attachedDisplays) + ", " + "hasDemand=" + text(hasDemand) +
           ", hasPermissions=" + text(hasPermissions) + ", dockIsReady=" + text(dockIsReady) + ", " +
           "interceptionFailed=" + text(interceptionFailed) + ", monitorsWindows=" + text(monitorsWindows) + ", " +
           "interceptsEvents=" + text(interceptsEvents);
}

std::shared_ptr<ZelmarVekMinimizationCoordinator>
ZelmarVekMinimizationCoordinator::create(Collaborators collaborators) {
    return std::shared_ptr<ZelmarVekMinimizationCoordinator>(
        new ZelmarVekMinimizationCoordinator(std::move(collaborators)));
}

void ZelmarVekMinimizationCoordinator::scheduleUpdate() {
    c_.main.post([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->updatePolicy();
        }
    });
}

void ZelmarVekMinimizationCoordinator::start() {
    if (isActive_) {
        return;
    }
    isActive_ = true;
    const std::weak_ptr<ZelmarVekMinimizationCoordinator> weak = weak_from_this();
    if (c_.workspace) {
        environment_ = c_.workspace->sessionNotices().connect([weak](platform::WorkspaceSessionNotice notice) {
            const auto self = weak.lock();
            if (!self || !self->isActive_) {
                return;
            }
            Loggers::windows.notice("Minimization environment changed, event=%{public}s, policy={%{public}s}",
                                    eventName(notice),
                                    self->state_ ? self->state_->summary() : std::string("uninitialized"));
        });
    }
    if (c_.windowShadePreferences) {
        c_.windowShadePreferences->setDidChange([weak] {
            if (const auto self = weak.lock()) {
                self->scheduleUpdate();
            }
        });
    }
    c_.permissions.retrySetup = [weak] {
        const auto self = weak.lock();
        if (!self || !self->isActive_) {
            return;
        }
        self->interceptionFailure_.reset();
        self->c_.permissions.refreshPermissions();
        self->c_.dock.retryMinimization();
        self->scheduleUpdate();
    };
    installHooks();
    c_.permissions.refreshPermissions();
    if (!isActive_) {
        return;
    }
    // Only the inputs are read under tracking: the update itself writes palette models and starts
    // monitors whose values it would otherwise be observing.
    inputs_ = observe(
        c_.main,
        [weak] {
            if (const auto self = weak.lock()) {
                self->readInputs();
            }
        },
        [weak] {
            if (const auto self = weak.lock()) {
                self->updatePolicy();
            }
        });
    updatePolicy();
}

std::vector<std::shared_ptr<PaletteModel>> ZelmarVekMinimizationCoordinator::paletteModels() const {
    const std::shared_ptr<ZelmarModel> central = c_.model.lock();
    return central ? central->paletteModels() : std::vector<std::shared_ptr<PaletteModel>>{};
}

std::shared_ptr<PaletteModel> ZelmarVekMinimizationCoordinator::paletteModel(const PaletteInstanceID& instance) const {
    const std::shared_ptr<ZelmarModel> central = c_.model.lock();
    return central ? central->paletteModel(instance.paletteID, instance.displayRecordID) : nullptr;
}

void ZelmarVekMinimizationCoordinator::readInputs() const {
    (void)c_.store.palettes();
    (void)c_.store.global();
    (void)paletteModels();
    (void)c_.displays.attachedDisplays();
    // The monitor's own list, not the system's notice of a launch or quit: the notice comes before
    // the monitor has refreshed, and an update then would still see the utility as it was.
    (void)c_.runningApplications.unfilteredApplicationObjects();
}

void ZelmarVekMinimizationCoordinator::installHooks() {
    const std::weak_ptr<ZelmarVekMinimizationCoordinator> weak = weak_from_this();
    ZelmarVekMinimizedWindows& engine = *c_.service;
    engine.onChange = [weak] {
        if (const auto self = weak.lock()) {
            self->publishMinimizedWindows();
        }
    };
    engine.reserve = [weak](const std::vector<ZelmarVekMinimizedWindowDescriptor>&) {
        if (const auto self = weak.lock()) {
            self->publishMinimizedWindows();
        }
    };
    engine.destination = [weak](const ZelmarVekMinimizedWindowID& window,
                                std::uint32_t display) -> std::optional<ZelmarVekMinimizedWindowDestination> {
        const auto self = weak.lock();
        const std::shared_ptr<PaletteModel> model = self ? self->destinationPaletteModel(display) : nullptr;
        return model ? self->artworkDestination(window, instanceOf(*model), true) : std::nullopt;
    };
    engine.inboundAnimationIsEligible = [weak](std::uint32_t display) {
        const auto self = weak.lock();
        return self && self->isActive_ && self->destinationPaletteModel(display) != nullptr;
    };
    engine.destinationIsPending = [weak](const ZelmarVekMinimizedWindowID& window, std::uint32_t display) {
        const auto self = weak.lock();
        return self && self->isActive_ && self->destinationPaletteModel(display) &&
               !self->c_.service->destination(window, display);
    };
    engine.destinationIsEligible = [weak](const PaletteInstanceID& instance, std::uint32_t display) {
        const auto self = weak.lock();
        const std::shared_ptr<PaletteModel> model =
            self && self->isActive_ ? self->destinationPaletteModel(display) : nullptr;
        return model && instanceOf(*model) == instance;
    };
    engine.sourceArtwork = [weak](const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& instance) {
        const auto self = weak.lock();
        return self ? self->artworkDestination(window, instance, false) : std::nullopt;
    };
    engine.setArtworkHidden = [weak](const ZelmarVekMinimizedWindowID& window, const PaletteInstanceID& instance,
                                     bool hidden) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (hidden) {
            self->proxyHiddenArtwork_[instance].insert(window);
        } else if (const auto found = self->proxyHiddenArtwork_.find(instance);
                   found != self->proxyHiddenArtwork_.end()) {
            found->second.erase(window);
        }
        self->publishMinimizedWindows();
    };
    engine.onInterceptionFailure = [weak](const std::string& message) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->c_.permissions.refreshPermissions();
        if (self->hasPermissions()) {
            self->interceptionFailure_ = message;
        } else {
            self->interceptionFailure_.reset();
        }
        self->scheduleUpdate();
    };
    engine.prepareTransition = [weak] {
        const auto self = weak.lock();
        if (!self || !self->isActive_) {
            return false;
        }
        self->c_.permissions.refreshPermissions();
        return self->hasPermissions() && self->c_.dock.validateMinimization();
    };
    engine.animationStyle = [weak](const PaletteInstanceID& instance) {
        const auto self = weak.lock();
        const std::shared_ptr<PaletteModel> model = self ? self->paletteModel(instance) : nullptr;
        return model ? self->animationStyle(*model) : ZelmarVekMinimizationAnimationStyle::of(std::nullopt);
    };
    c_.dock.minimizationReadinessDidChange = [weak] {
        if (const auto self = weak.lock()) {
            self->scheduleUpdate();
        }
    };
    engine.restoreLayoutIsPending = [windows = c_.windows](const ZelmarVekMinimizedWindowID& window) {
        const std::shared_ptr<PaletteWindowCoordinator> coordinator = windows.lock();
        return coordinator && coordinator->restoreLayoutIsPending(window);
    };
    engine.startRestoreLayout = [windows = c_.windows](const ZelmarVekMinimizedWindowID& window) {
        if (const std::shared_ptr<PaletteWindowCoordinator> coordinator = windows.lock()) {
            coordinator->startRestoreLayout(window);
        }
    };
    if (const std::shared_ptr<PaletteWindowCoordinator> windows = c_.windows.lock()) {
        windows->onMinimizationGeometryChanged = [weak] {
            if (const auto self = weak.lock()) {
                self->c_.main.post([weak] {
                    const auto coordinator = weak.lock();
                    if (coordinator && coordinator->isActive_) {
                        coordinator->c_.service->revalidateDestinations();
                    }
                });
            }
        };
    }
    const std::shared_ptr<ZelmarModel> central = c_.model.lock();
    if (!central) {
        return;
    }
    central->restoreMinimizedWindows = [weak](std::vector<ZelmarVekMinimizedWindowID> windows,
                                              ZelmarVekMinimizedWindowID primary, PaletteInstanceID instance) {
        if (const auto self = weak.lock()) {
            (void)self->c_.service->restoreWindows(std::move(windows), primary, instance);
        }
    };
    central->minimizedWindowHovered = [weak](const PaletteInstanceID& instance,
                                             const std::optional<ZelmarVekMinimizedWindowID>& window) {
        if (const auto self = weak.lock()) {
            self->c_.service->setHoveredWindow(instance, window);
        }
    };
    central->restoreAllApplicationWindows =
        [weak](const RunningApplicationDescriptor& application,
               const PaletteInstanceID& instance) -> std::optional<TaskHandle<void>> {
        const auto self = weak.lock();
        return self ? self->c_.service->restoreAllWindows(application.liveProcessIdentifier(), application.launchDate,
                                                          instance)
                    : std::nullopt;
    };
    if (c_.iconCache) {
        c_.iconCache->setMinimizedWindowImage([weak](const ZelmarVekMinimizedWindowID& window) {
            const auto self = weak.lock();
            return self ? self->c_.service->imageForWindow(window) : std::nullopt;
        });
    }
}

void ZelmarVekMinimizationCoordinator::stop() {
    if (!isActive_) {
        return;
    }
    isActive_ = false;
    inputs_ = {};
    environment_.disconnect();
    if (state_) {
        State stopped = *state_;
        stopped.active = false;
        stopped.monitorsWindows = false;
        stopped.interceptsEvents = false;
        record(stopped);
    }
    if (c_.windowShadePreferences) {
        c_.windowShadePreferences->setDidChange({});
        if (c_.windowShadePreferences->isEnabled()) {
            c_.windowShadePreferences->setEnabled(false);
        }
    }
    c_.service->stop("coordinatorStopped");
    c_.runningApplications.setMonitoringNeeded(RunningApplicationMonitoringUser::minimization, false);
    proxyHiddenArtwork_.clear();
    publishMinimizedWindows(std::vector<ZelmarVekMinimizedWindowDescriptor>{});
    // The central model and the palette windows' coordinator go first when the program quits.
    if (const std::shared_ptr<ZelmarModel> central = c_.model.lock()) {
        central->restoreMinimizedWindows = {};
        central->minimizedWindowHovered = {};
        central->restoreAllApplicationWindows = {};
    }
    if (c_.iconCache) {
        c_.iconCache->setMinimizedWindowImage({});
    }
    c_.dock.minimizationReadinessDidChange = {};
    if (const std::shared_ptr<PaletteWindowCoordinator> windows = c_.windows.lock()) {
        windows->onMinimizationGeometryChanged = {};
    }
    c_.permissions.retrySetup = {};
    c_.permissions.setCanRetrySetup(false);
}

void ZelmarVekMinimizationCoordinator::refreshExternalState() {
    if (!isActive_) {
        return;
    }
    c_.permissions.refreshPermissions();
    c_.dock.validateMinimization();
    if (c_.windowShadePreferences) {
        c_.windowShadePreferences->refresh();
    }
    updatePolicy();
}

bool ZelmarVekMinimizationCoordinator::hasPermissions() const {
    return c_.permissions.hasScreenRecording() && c_.permissions.hasAccessibility();
}

bool ZelmarVekMinimizationCoordinator::hasDemand(const std::vector<Uuid>& attached) const {
    return std::any_of(c_.store.palettes().begin(), c_.store.palettes().end(), [&](const PaletteConfiguration& p) {
        return p.showsMinimizedWindows &&
               std::any_of(attached.begin(), attached.end(), [&](const Uuid& id) { return matchesDisplay(p, id); });
    });
}

void ZelmarVekMinimizationCoordinator::updatePolicy() {
    if (!isActive_) {
        return;
    }
    std::vector<Uuid> attached;
    for (const DisplayDirectory::AttachedDisplay& display : c_.displays.attachedDisplays()) {
        if (std::find(attached.begin(), attached.end(), display.id()) == attached.end()) {
            attached.push_back(display.id());
        }
    }
    const bool demand = hasDemand(attached);
    // The running window utilities are read from the monitor, which the palettes may not need.
    c_.runningApplications.setMonitoringNeeded(RunningApplicationMonitoringUser::minimization, demand);
    if (!demand) {
        interceptionFailure_.reset();
    }
    const bool permissions = hasPermissions();
    const bool requested = demand && permissions && !interceptionFailure_;
    if (!requested) {
        c_.service->stop(demand && permissions ? "interceptionFailed"
                         : demand              ? "permissionsUnavailable"
                                               : "noAttachedPalette");
    }
    const bool dockIsReady = c_.dock.setMinimizationRequested(requested);

    std::vector<ZelmarVekMinimizationCompatibility::RunningProcess> processes;
    for (const platform::RunningApplicationRef& application : c_.runningApplications.unfilteredApplicationObjects()) {
        if (application) {
            processes.push_back({application->bundleIdentifier, application->isTerminated});
        }
    }
    const std::vector<ZelmarVekMinimizationCompatibility::Application> utilities =
        ZelmarVekMinimizationCompatibility::runningApplications(processes);
    // A process that quit but is still listed does not count.
    const bool windowShadeRuns =
        std::any_of(utilities.begin(), utilities.end(), [](const ZelmarVekMinimizationCompatibility::Application& a) {
            return lowercased(a.bundleIdentifier) == lowercased(ZelmarVekWindowShadePreferences::kDomain);
        });
    // Switched first: enabling reads the utility's settings at once and disabling forgets them, so
    // the decision never rests on the settings of a utility that started or quit since.
    if (c_.windowShadePreferences) {
        c_.windowShadePreferences->setEnabled(demand && windowShadeRuns);
    }
    const ZelmarVekMinimizationCompatibility::Policy utilityPolicy =
        c_.windowShadePreferences ? c_.windowShadePreferences->policy()
                                  : ZelmarVekMinimizationCompatibility::Policy::none();
    const ZelmarVekMinimizationCompatibility::Policy effective =
        ZelmarVekMinimizationCompatibility::effectivePolicy(utilities, utilityPolicy);

    State state;
    state.active = true;
    state.attachedDisplays = static_cast<std::int64_t>(attached.size());
    state.hasDemand = demand;
    state.hasPermissions = permissions;
    state.dockIsReady = dockIsReady;
    state.interceptionFailed = interceptionFailure_.has_value();
    state.monitorsWindows = dockIsReady && requested;
    state.interceptsEvents = state.monitorsWindows && effective.allowsAnyMinimization();
    record(state);
    c_.service->start(state.monitorsWindows, state.interceptsEvents, effective,
                      c_.store.global().commandMPassthroughApps, state.summary());

    const std::optional<std::string>& dockError = c_.dock.minimizationSession().lastErrorDescription();
    c_.permissions.setCanRetrySetup(demand && permissions && (interceptionFailure_ || dockError));
    if (!demand) {
        c_.permissions.setStatusMessage(std::nullopt);
    } else if (!permissions) {
        c_.permissions.setStatusMessage(std::string(kSuspendedMessage));
    } else if (interceptionFailure_) {
        c_.permissions.setStatusMessage(interceptionFailure_);
    } else if (dockError) {
        c_.permissions.setStatusMessage(dockError);
    } else {
        c_.permissions.setStatusMessage(ZelmarVekMinimizationCompatibility::statusMessage(utilities, utilityPolicy));
    }
    publishMinimizedWindows();
}

void ZelmarVekMinimizationCoordinator::record(const State& state) {
    if (state_ && *state_ == state) {
        return;
    }
    const std::string previous = state_ ? state_->reason() : "uninitialized";
    Loggers::windows.notice("%{public}s",
                            "Minimization policy changed, previousReason=" + previous + ", " + state.summary());
    state_ = state;
}

std::vector<std::shared_ptr<PaletteModel>>
ZelmarVekMinimizationCoordinator::candidatePaletteModels(std::uint32_t displayID) const {
    const std::vector<DisplayDirectory::AttachedDisplay>& displays = c_.displays.attachedDisplays();
    const auto own = std::find_if(displays.begin(), displays.end(), [&](const DisplayDirectory::AttachedDisplay& d) {
        return d.snapshot.directDisplayID == displayID;
    });
    if (own == displays.end()) {
        return {};
    }
    std::vector<std::shared_ptr<PaletteModel>> onDisplay;
    for (const std::shared_ptr<PaletteModel>& model : paletteModels()) {
        if (model->displayRecordID() == own->id() && model->configuration().showsMinimizedWindows) {
            onDisplay.push_back(model);
        }
    }
    if (!onDisplay.empty()) {
        return onDisplay;
    }
    // No palette on the window's own display: the nearest display's palette takes it.
    std::shared_ptr<PaletteModel> best;
    const DisplayDirectory::AttachedDisplay* bestDisplay = nullptr;
    for (const std::shared_ptr<PaletteModel>& model : paletteModels()) {
        if (!model->configuration().showsMinimizedWindows) {
            continue;
        }
        const auto display = std::find_if(displays.begin(), displays.end(),
                                          [&](const auto& d) { return d.id() == model->displayRecordID(); });
        if (display == displays.end()) {
            continue;
        }
        if (!best) {
            best = model;
            bestDisplay = &*display;
            continue;
        }
        const double distance = squaredGap(display->snapshot.frame, own->snapshot.frame);
        const double bestDistance = squaredGap(bestDisplay->snapshot.frame, own->snapshot.frame);
        bool replaces = distance < bestDistance;
        if (distance == bestDistance) {
            const bool animates = model->configuration().animatesMinimizedWindows;
            const bool bestAnimates = best->configuration().animatesMinimizedWindows;
            if (animates != bestAnimates) {
                replaces = animates;
            } else if (display->snapshot.directDisplayID != bestDisplay->snapshot.directDisplayID) {
                replaces = display->snapshot.directDisplayID < bestDisplay->snapshot.directDisplayID;
            } else {
                replaces = model->id().uuidString() < best->id().uuidString();
            }
        }
        if (replaces) {
            best = model;
            bestDisplay = &*display;
        }
    }
    return best ? std::vector{best} : std::vector<std::shared_ptr<PaletteModel>>{};
}

std::shared_ptr<PaletteModel> ZelmarVekMinimizationCoordinator::destinationPaletteModel(std::uint32_t displayID) const {
    std::shared_ptr<PaletteModel> chosen;
    for (const std::shared_ptr<PaletteModel>& model : candidatePaletteModels(displayID)) {
        if (model->configuration().animatesMinimizedWindows &&
            (!chosen || model->id().uuidString() < chosen->id().uuidString())) {
            chosen = model;
        }
    }
    return chosen && animationStyle(*chosen).minimizeDuration > 0 ? chosen : nullptr;
}

ZelmarVekMinimizationAnimationStyle ZelmarVekMinimizationCoordinator::animationStyle(const PaletteModel& model) const {
    const std::optional<MinimizedWindowAnimation> own = model.configuration().minimizedWindowAnimation;
    return ZelmarVekMinimizationAnimationStyle::of(
        own ? *own : c_.dock.minimizationSession().defaultMinimizedWindowAnimation());
}

std::optional<ZelmarVekMinimizedWindowDestination>
ZelmarVekMinimizationCoordinator::artworkDestination(const ZelmarVekMinimizedWindowID& window,
                                                     const PaletteInstanceID& instance, bool arriving) const {
    const std::optional<Image> image = c_.service->imageForWindow(window);
    const Size size = image ? image->size() : Size{1, 1};
    const std::shared_ptr<PaletteWindowCoordinator> windows = c_.windows.lock();
    PaletteWindowController* controller = windows ? windows->controller(instance) : nullptr;
    if (!controller) {
        return std::nullopt;
    }
    const std::optional<Rect> frame =
        controller->minimizationDestinationFrame(PalettePresentationItemID::minimizedWindow(window), arriving, size);
    const std::shared_ptr<PaletteModel> model = paletteModel(instance);
    if (!frame || !model) {
        return std::nullopt;
    }
    return ZelmarVekMinimizedWindowDestination{instance, *frame, controller->screen().frame, controller->isConcealed(),
                                               model->configuration().edge};
}

void ZelmarVekMinimizationCoordinator::publishMinimizedWindows(
    std::optional<std::vector<ZelmarVekMinimizedWindowDescriptor>> given) {
    std::vector<ZelmarVekMinimizedWindowDescriptor> descriptors = given ? std::move(*given) : c_.service->descriptors();
    std::stable_sort(descriptors.begin(), descriptors.end(), [](const auto& lhs, const auto& rhs) {
        return lhs.sequence != rhs.sequence ? lhs.sequence < rhs.sequence
                                            : lhs.id.generation.uuidString() < rhs.id.generation.uuidString();
    });
    std::unordered_set<ZelmarVekMinimizedWindowID> ids;
    std::map<std::uint32_t, std::set<PaletteInstanceID>> instancesByDisplay;
    for (const ZelmarVekMinimizedWindowDescriptor& descriptor : descriptors) {
        ids.insert(descriptor.id);
        if (!instancesByDisplay.contains(descriptor.displayID)) {
            std::set<PaletteInstanceID>& instances = instancesByDisplay[descriptor.displayID];
            for (const std::shared_ptr<PaletteModel>& model : candidatePaletteModels(descriptor.displayID)) {
                instances.insert(instanceOf(*model));
            }
        }
    }
    for (auto& [instance, windows] : proxyHiddenArtwork_) {
        std::erase_if(windows, [&](const ZelmarVekMinimizedWindowID& window) { return !ids.contains(window); });
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> represented;
    // A copy: writing a model's cells may make the central model replace its list.
    const std::vector<std::shared_ptr<PaletteModel>> models = paletteModels();
    for (const std::shared_ptr<PaletteModel>& model : models) {
        const PaletteInstanceID instance = instanceOf(*model);
        PaletteModel::Cells cells;
        PresentationItemIDs hidden = model->hiddenMinimizedWindowArtwork();
        bool hiddenChanged = false;
        const auto proxyHidden = proxyHiddenArtwork_.find(instance);
        for (const ZelmarVekMinimizedWindowDescriptor& descriptor : descriptors) {
            if (!instancesByDisplay[descriptor.displayID].contains(instance)) {
                continue;
            }
            represented.insert(descriptor.id);
            const PalettePresentationItemID id = PalettePresentationItemID::minimizedWindow(descriptor.id);
            cells.push_back(PalettePresentationItem{
                PalettePresentationItem::Content(PalettePresentationItem::MinimizedWindow{descriptor}), id});
            const bool hides = !descriptor.isMinimized || (proxyHidden != proxyHiddenArtwork_.end() &&
                                                           proxyHidden->second.contains(descriptor.id));
            hiddenChanged = (hides ? hidden.insert(id).second : hidden.erase(id) > 0) || hiddenChanged;
        }
        const std::int64_t sections = model->configuration().sectionCount();
        const std::int64_t section = std::min(
            sections, std::max<std::int64_t>(1, model->configuration().minimizedWindowSection.value_or(sections)));
        model->setAdditionalSectionItems(std::move(cells), section);
        if (hiddenChanged) {
            model->setHiddenMinimizedWindowArtwork(std::move(hidden));
        }
    }
    c_.service->setThumbnailDemand(std::move(represented), false,
                                   static_cast<double>(GlobalSettings::normalizedMinimizedWindowPollingInterval(
                                       c_.store.global().minimizedWindowPollingIntervalSeconds)));
}

} // namespace zelmar::app
