#include "app/core/composition/minimize/zelmar_vek_minimization_coordinator.h"

#include "minimize/interception/zelmar_vek_minimization_compatibility.h"

#include "foundation/observation/observe.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zelmar::app {

namespace {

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

} // namespace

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
    palettes_->setActive(true);
    const std::weak_ptr<ZelmarVekMinimizationCoordinator> weak = weak_from_this();
    if (c_.workspace) {
        environment_ = c_.workspace->sessionNotices().connect([weak](platform::WorkspaceSessionNotice notice) {
            const auto self = weak.lock();
            if (!self || !self->isActive_) {
                return;
            }
            self->diagnostics_.noteEnvironmentChange(notice);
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
    // Only the inputs are read under tracking: the update itself writes palette models. It also
    // says it needs the running-application monitor, whose list is an input: saying so again does
    // nothing, so the list it publishes at a start brings one more update and no more.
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

void ZelmarVekMinimizationCoordinator::readInputs() const {
    (void)c_.store.palettes();
    (void)c_.store.global();
    (void)palettes_->paletteModels();
    (void)c_.displays.attachedDisplays();
    // The monitor's own list, not the system's notice of a launch or quit: the notice comes before
    // the monitor has refreshed, and an update then would still see the utility as it was.
    (void)c_.runningApplications.unfilteredApplicationObjects();
    // Thumbnail refreshes pause while a display shows full-screen content.
    (void)palettes_->showsFullScreenContent();
    // A permission read at any time (a settings pane, a failure, a transition) moves the decision,
    // the Dock's takeover and the status text with it. Accessibility counts only with Screen Recording.
    if (c_.permissions.hasScreenRecording()) {
        (void)c_.permissions.hasAccessibility();
    }
}

void ZelmarVekMinimizationCoordinator::installHooks() {
    const std::weak_ptr<ZelmarVekMinimizationCoordinator> weak = weak_from_this();
    ZelmarVekMinimizedWindows& engine = *c_.service;
    engine.setPalettes(palettes_);
    engineEvents_.clear();
    engineEvents_ += engine.changed().connect([weak] {
        if (const auto self = weak.lock()) {
            self->palettes_->publish();
        }
    });
    engineEvents_ += engine.interceptionFailed().connect([weak](const std::string& message) {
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
    });
    c_.dock.minimizationReadinessDidChange = [weak] {
        if (const auto self = weak.lock()) {
            self->scheduleUpdate();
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
    palettes_->setActive(false);
    inputs_ = {};
    environment_.disconnect();
    if (const std::optional<State>& last = diagnostics_.state()) {
        State stopped = *last;
        stopped.active = false;
        stopped.monitorsWindows = false;
        stopped.interceptsEvents = false;
        diagnostics_.record(stopped);
    }
    if (c_.windowShadePreferences) {
        c_.windowShadePreferences->setDidChange({});
        if (c_.windowShadePreferences->isEnabled()) {
            c_.windowShadePreferences->setEnabled(false);
        }
    }
    c_.service->stop("coordinatorStopped");
    c_.runningApplications.setMonitoringNeeded(RunningApplicationMonitoringUser::minimization, false);
    palettes_->clear();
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
    diagnostics_.record(state);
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
    palettes_->publish();
}

} // namespace zelmar::app
