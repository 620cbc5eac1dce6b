#include "app/core/composition/minimize/zelmar_vek_minimization_coordinator.h"

#include "minimize/coordination/minimization_policy.h"

#include "foundation/observation/observe.h"

#include <algorithm>
#include <utility>

namespace zelmar::app {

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
    activeEvents_.clear();
    if (c_.windowShadePreferences) {
        activeEvents_ += c_.windowShadePreferences->changed().connect([weak] {
            if (const auto self = weak.lock()) {
                self->scheduleUpdate();
            }
        });
    }
    activeEvents_ += c_.palettes.permissions.setupRetryRequested().connect([weak] {
        const auto self = weak.lock();
        if (!self || !self->isActive_) {
            return;
        }
        self->interceptionFailure_.reset();
        self->c_.palettes.permissions.refreshPermissions();
        self->c_.palettes.dock.retryMinimization();
        self->scheduleUpdate();
    });
    installHooks();
    c_.palettes.permissions.refreshPermissions();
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
    (void)c_.palettes.store.palettes();
    (void)c_.palettes.store.global();
    (void)palettes_->paletteModels();
    (void)c_.palettes.displays.attachedDisplays();
    // The monitor's own list, not the system's notice of a launch or quit: the notice comes before
    // the monitor has refreshed, and an update then would still see the utility as it was.
    (void)c_.runningApplications.unfilteredApplicationObjects();
    // Thumbnail refreshes pause while a display shows full-screen content.
    (void)palettes_->showsFullScreenContent();
    // A permission read at any time (a settings pane, a failure, a transition) moves the decision,
    // the Dock's takeover and the status text with it. Accessibility counts only with Screen Recording.
    if (c_.palettes.permissions.hasScreenRecording()) {
        (void)c_.palettes.permissions.hasAccessibility();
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
        self->c_.palettes.permissions.refreshPermissions();
        if (self->hasPermissions()) {
            self->interceptionFailure_ = message;
        } else {
            self->interceptionFailure_.reset();
        }
        self->scheduleUpdate();
    });
    subsystemEvents_.clear();
    subsystemEvents_ += c_.palettes.dock.minimizationReadinessChanged().connect([weak] {
        if (const auto self = weak.lock()) {
            self->scheduleUpdate();
        }
    });
    if (const std::shared_ptr<PaletteWindowCoordinator> windows = c_.palettes.windows.lock()) {
        subsystemEvents_ += windows->minimizationGeometryChanged().connect([weak] {
            if (const auto self = weak.lock()) {
                self->c_.main.post([weak] {
                    const auto coordinator = weak.lock();
                    if (coordinator && coordinator->isActive_) {
                        coordinator->c_.service->revalidateDestinations();
                    }
                });
            }
        });
    }
    const std::shared_ptr<ZelmarModel> central = c_.palettes.model.lock();
    if (!central) {
        return;
    }
    centralAccess_ = std::make_shared<CentralMinimizedWindowsAdapter>(c_.service);
    central->setMinimizedWindows(centralAccess_);
    if (c_.iconCache) {
        windowImages_ = std::make_shared<MinimizedWindowImageSourceAdapter>(c_.service);
        c_.iconCache->setMinimizedWindowImageSource(windowImages_);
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
    // The utility's settings are forgotten below: nothing of that may schedule another update.
    activeEvents_.clear();
    if (c_.windowShadePreferences) {
        if (c_.windowShadePreferences->isEnabled()) {
            c_.windowShadePreferences->setEnabled(false);
        }
    }
    c_.service->stop("coordinatorStopped");
    c_.runningApplications.setMonitoringNeeded(RunningApplicationMonitoringUser::minimization, false);
    palettes_->clear();
    // The central model and the palette windows' coordinator go first when the program quits.
    centralAccess_.reset();
    windowImages_.reset();
    subsystemEvents_.clear();
    c_.palettes.permissions.setCanRetrySetup(false);
}

void ZelmarVekMinimizationCoordinator::refreshExternalState() {
    if (!isActive_) {
        return;
    }
    c_.palettes.permissions.refreshPermissions();
    c_.palettes.dock.validateMinimization();
    if (c_.windowShadePreferences) {
        c_.windowShadePreferences->refresh();
    }
    updatePolicy();
}

void ZelmarVekMinimizationCoordinator::updatePolicy() {
    if (!isActive_) {
        return;
    }
    std::vector<Uuid> attached;
    for (const DisplayDirectory::AttachedDisplay& display : c_.palettes.displays.attachedDisplays()) {
        if (std::find(attached.begin(), attached.end(), display.id()) == attached.end()) {
            attached.push_back(display.id());
        }
    }
    const bool demand = MinimizationPolicy::hasDemand(c_.palettes.store.palettes(), attached);
    // The running window utilities are read from the monitor, which the palettes may not need.
    c_.runningApplications.setMonitoringNeeded(RunningApplicationMonitoringUser::minimization, demand);
    if (!demand) {
        interceptionFailure_.reset();
    }
    const MinimizationPolicy::Inputs inputs{attached.size(), demand, hasPermissions(), interceptionFailure_};
    const bool requested = MinimizationPolicy::isRequested(inputs);
    if (!requested) {
        c_.service->stop(MinimizationPolicy::stopReason(inputs));
    }
    const bool dockIsReady = c_.palettes.dock.setMinimizationRequested(requested);

    std::vector<ZelmarVekMinimizationCompatibility::RunningProcess> processes;
    for (const platform::RunningApplicationRef& application : c_.runningApplications.unfilteredApplicationObjects()) {
        if (application) {
            processes.push_back({application->bundleIdentifier, application->isTerminated});
        }
    }
    const MinimizationPolicy::Utilities utilities = MinimizationPolicy::runningUtilities(processes);
    // Switched first: enabling reads the utility's settings at once and disabling forgets them, so
    // the decision never rests on the settings of a utility that started or quit since.
    if (c_.windowShadePreferences) {
        c_.windowShadePreferences->setEnabled(demand && utilities.windowShadeRuns);
    }
    const ZelmarVekMinimizationCompatibility::Policy utilityPolicy =
        c_.windowShadePreferences ? c_.windowShadePreferences->policy()
                                  : ZelmarVekMinimizationCompatibility::Policy::none();
    const ZelmarVekMinimizationCompatibility::Policy effective =
        MinimizationPolicy::effectiveCompatibility(utilities, utilityPolicy);

    const State state = MinimizationPolicy::state(inputs, dockIsReady, effective);
    diagnostics_.record(state);
    c_.service->start(state.monitorsWindows, state.interceptsEvents, effective,
                      c_.palettes.store.global().commandMPassthroughApps, state.summary());

    const std::optional<std::string>& dockError = c_.palettes.dock.minimizationSession().lastErrorDescription();
    c_.palettes.permissions.setCanRetrySetup(MinimizationPolicy::canRetrySetup(inputs, dockError));
    c_.palettes.permissions.setStatusMessage(
        MinimizationPolicy::statusMessage(inputs, dockError, utilities, utilityPolicy));
    palettes_->publish();
}

} // namespace zelmar::app
