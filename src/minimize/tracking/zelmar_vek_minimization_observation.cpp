#include "minimize/tracking/zelmar_vek_minimization_observation.h"

#include "minimize/tracking/zelmar_vek_minimization_refresh_pass.h"
#include "minimize/tracking/zelmar_vek_minimization_uptime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace zelmar {

namespace {

using Diagnostics = ZelmarVekMinimizationDiagnostics;
using Recovery = ZelmarVekMinimizationAXRecovery;
using Configurations = std::map<Recovery::Target, ZelmarVekMinimizationTimeoutConfiguration, Recovery::TargetOrder>;

Diagnostics::Target diagnosticsTarget(const Recovery::Target& target) {
    return target.window ? Diagnostics::Target::windowOf(*target.window) : Diagnostics::Target::application();
}

LogLevel levelOf(platform::AXError error) {
    return isExpectedAXError(error) ? LogLevel::debug : LogLevel::error;
}

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", seconds * 1000);
    return text;
}

} // namespace

platform::AXError ZelmarVekMinimizationObservation::createObserver(platform::Pid pid,
                                                                   std::shared_ptr<platform::AXObserver>& slot) {
    if (slot) {
        return platform::kAXErrorSuccess;
    }
    // The callback tells which observer heard a notification, so that one replaced since is ignored.
    auto made = std::make_shared<std::weak_ptr<platform::AXObserver>>();
    const std::weak_ptr<ZelmarVekMinimizationAccessibility> weakMonitor = monitor_.weak_from_this();
    platform::AXObserverResult result = monitor_.accessibility().createObserver(
        pid, [weakMonitor, made](const platform::AXElement& element, std::string_view notification) {
            const std::shared_ptr<ZelmarVekMinimizationAccessibility> monitor = weakMonitor.lock();
            const std::shared_ptr<platform::AXObserver> observer = made->lock();
            if (monitor && observer) {
                ZelmarVekMinimizationObservation(*monitor).handleNotification(element, notification, observer.get());
            }
        });
    if (result.error != platform::kAXErrorSuccess) {
        slot.reset();
        return result.error;
    }
    if (!result.observer) {
        slot.reset();
        return platform::kAXErrorFailure;
    }
    *made = result.observer;
    monitor_.accessibility().addToRunLoop(result.observer, monitor_.runLoop());
    slot = std::move(result.observer);
    return platform::kAXErrorSuccess;
}

void ZelmarVekMinimizationObservation::registerObservers(platform::Pid pid, ZelmarVekMinimizationRefreshReason reason) {
    if (monitor_.capabilityFailureReported()) {
        return;
    }
    ZelmarVekMinimizationAccessibility::ApplicationObservation* observation = monitor_.application(pid);
    if (!observation) {
        return;
    }
    const platform::RunningApplicationRef running = monitor_.runningApplication(pid);
    if (!running || running->isTerminated ||
        (observation->application.launchDate && running->launchDate != observation->application.launchDate)) {
        return;
    }
    Configurations configurations;
    std::shared_ptr<platform::AXObserver> slot = observation->observer;
    const std::optional<Recovery::Attempt> attempt = observation->recovery.attempt(
        reason, [&] { return createObserver(pid, slot); },
        [&](const Recovery::Target& target, const std::string& name, float timeout) {
            return addNotification(target, name, *observation, slot, timeout, configurations);
        },
        monitor_.clock());
    observation->observer = slot;
    if (attempt) {
        if (attempt->invalidatesObserver && observation->observer) {
            monitor_.accessibility().invalidate(observation->observer);
            observation->observer.reset();
        }
        reportRegistration(*observation->diagnostics, *attempt, configurations,
                           observation->recovery.pendingSubscriptionCount());
        if (attempt->accessLost) {
            monitor_.reportCapabilityFailure(ZelmarVekMinimizationAccessibility::accessibilityLost);
        }
        if (!attempt->subscriptions.empty() && !monitor_.capabilityFailureReported()) {
            ZelmarVekMinimizationRefreshPass(monitor_).refreshWindows(pid,
                                                                      ZelmarVekMinimizationRefreshReason::registered);
            if (reason != ZelmarVekMinimizationRefreshReason::retry) {
                if (ZelmarVekMinimizationAccessibility::ApplicationObservation* still = monitor_.application(pid)) {
                    still->recovery.scheduleRetry(uptimeSeconds(monitor_.clock()));
                }
            }
        }
    }
    scheduleRetryTimer(pid);
}

platform::AXError ZelmarVekMinimizationObservation::addNotification(
    const Recovery::Target& target, const std::string& name,
    const ZelmarVekMinimizationAccessibility::ApplicationObservation& observation,
    const std::shared_ptr<platform::AXObserver>& slot, float timeout, Configurations& configurations) {
    platform::AXElement element = observation.element;
    if (target.window) {
        const auto window = monitor_.windows().find(*target.window);
        if (window == monitor_.windows().end() ||
            target.window->processLaunchDate != observation.application.launchDate) {
            return platform::kAXErrorInvalidUIElement;
        }
        element = window->second.element;
    }
    if (!slot) {
        return platform::kAXErrorInvalidUIElementObserver;
    }
    ZelmarVekMinimizationTimeoutConfiguration& configuration = configurations[target];
    configuration.record(monitor_.accessibility().setMessagingTimeout(element, timeout), timeout);
    const platform::AXError result = monitor_.accessibility().addNotification(slot, element, name);
    configuration.record(monitor_.accessibility().setMessagingTimeout(element, observationTimeout), observationTimeout);
    return result;
}

void ZelmarVekMinimizationObservation::reportRegistration(Diagnostics& diagnostics, const Recovery::Attempt& attempt,
                                                          const Configurations& configurations,
                                                          std::size_t pendingSubscriptions) {
    const Diagnostics::Impact impact{0, 0, static_cast<std::int64_t>(pendingSubscriptions)};
    const Diagnostics::Scope observerScope = Diagnostics::Scope::of(Diagnostics::Scope::Kind::observer);
    if (attempt.observerError) {
        diagnostics.record(observerScope,
                           Diagnostics::Failure{{{Diagnostics::Reason::Kind::axError, *attempt.observerError}},
                                                levelOf(*attempt.observerError),
                                                "Creating AX observer failed"},
                           impact);
    } else if (attempt.invalidatesObserver) {
        diagnostics.record(
            observerScope,
            Diagnostics::Failure{{{Diagnostics::Reason::Kind::axError, platform::kAXErrorInvalidUIElementObserver}},
                                 LogLevel::error,
                                 "Replacing invalid AX observer, supported subscriptions must be "
                                 "reinstalled"},
            impact);
    } else if (attempt.observerCreated) {
        diagnostics.end(observerScope, {Diagnostics::Kind::Case::recovered}, impact);
    }
    for (const auto& [target, configuration] : configurations) {
        diagnostics.record(Diagnostics::Scope::timeoutConfiguration(diagnosticsTarget(target)), configuration.failure(),
                           impact);
    }
    for (const Recovery::Subscription& subscription : attempt.subscriptions) {
        diagnostics.end(
            Diagnostics::Scope::registration(diagnosticsTarget(subscription.target), subscription.notification),
            {Diagnostics::Kind::Case::recovered}, impact);
    }
    for (const Recovery::Failure& failure : attempt.failures) {
        const Diagnostics::Scope scope =
            Diagnostics::Scope::registration(diagnosticsTarget(failure.target), failure.registration.notification);
        const platform::AXError error = failure.registration.error;
        diagnostics.record(scope,
                           Diagnostics::Failure{{{Diagnostics::Reason::Kind::axError, error}},
                                                levelOf(error),
                                                "Registration timeout " + milliseconds(failure.registration.timeout) +
                                                    " ms, elapsed " + milliseconds(failure.registration.elapsed) +
                                                    " ms"},
                           impact);
        if (error == platform::kAXErrorNotImplemented || error == platform::kAXErrorNotificationUnsupported) {
            diagnostics.end(scope, Diagnostics::Kind::ended(Diagnostics::EndReason::unsupported), impact);
        }
    }
}

void ZelmarVekMinimizationObservation::handleNotification(const platform::AXElement& element,
                                                          std::string_view notification,
                                                          const platform::AXObserver* observer) {
    platform::Pid pid = 0;
    bool found = false;
    for (const auto& [tracked, observation] : monitor_.applications()) {
        if (observation.observer.get() == observer) {
            pid = tracked;
            found = true;
            break;
        }
    }
    if (!found) {
        return;
    }
    if (notification == platform::kAXUIElementDestroyedNotification) {
        std::vector<ZelmarVekMinimizedWindowID> destroyed;
        for (const auto& [window, observation] : monitor_.windows()) {
            if (observation.element == element) {
                destroyed.push_back(window);
            }
        }
        for (const ZelmarVekMinimizedWindowID& window : destroyed) {
            monitor_.forgetWindow(window);
        }
        monitor_.publishIfNeeded();
    }
    synchronizeRecoveryTargets(pid, {});
    if (!monitor_.markRefreshPending(pid)) {
        return;
    }
    const Uuid generation = monitor_.application(pid)->generation;
    monitor_.runLoop()->perform([monitor = monitor_.shared_from_this(), pid, generation] {
        ZelmarVekMinimizationObservation(*monitor).runScheduledRefresh(pid, generation);
    });
}

void ZelmarVekMinimizationObservation::runScheduledRefresh(platform::Pid pid, const Uuid& generation) {
    const ZelmarVekMinimizationAccessibility::ApplicationObservation* observation = monitor_.application(pid);
    if (!observation || observation->generation != generation) {
        return;
    }
    monitor_.clearRefreshPending(pid);
    ZelmarVekMinimizationRefreshPass(monitor_).refreshWindows(pid, ZelmarVekMinimizationRefreshReason::changed);
}

void ZelmarVekMinimizationObservation::synchronizeRecoveryTargets(
    platform::Pid pid, const std::unordered_set<ZelmarVekMinimizedWindowID>& observed) {
    std::vector<ZelmarVekMinimizedWindowID> tracked;
    for (const auto& [window, observation] : monitor_.windows()) {
        if (window.processIdentifier == pid) {
            tracked.push_back(window);
        }
    }
    std::sort(tracked.begin(), tracked.end(), windowIdentityPrecedes);
    if (ZelmarVekMinimizationAccessibility::ApplicationObservation* observation = monitor_.application(pid)) {
        observation->diagnostics->endMissingWindows({tracked.begin(), tracked.end()});
        observation->recovery.synchronize(tracked, observed);
    }
    scheduleRetryTimer(pid);
}

void ZelmarVekMinimizationObservation::scheduleRetryTimer(platform::Pid pid) {
    ZelmarVekMinimizationAccessibility::ApplicationObservation* observation = monitor_.application(pid);
    if (!observation) {
        return;
    }
    observation->retryTimer.cancel();
    observation->retryTimer = {};
    const std::optional<double> due = observation->recovery.nextDueTime();
    if (!due || monitor_.capabilityFailureReported()) {
        return;
    }
    const double delay = std::max(0.0, *due - uptimeSeconds(monitor_.clock()));
    const std::weak_ptr<ZelmarVekMinimizationAccessibility> weakMonitor = monitor_.weak_from_this();
    const Uuid generation = observation->generation;
    observation->retryTimer = monitor_.runLoop()->addTimer(
        monitor_.clock(),
        monitor_.clock().now() + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(delay)),
        [weakMonitor, pid, generation] {
            const std::shared_ptr<ZelmarVekMinimizationAccessibility> monitor = weakMonitor.lock();
            if (!monitor) {
                return;
            }
            ZelmarVekMinimizationAccessibility::ApplicationObservation* still = monitor->application(pid);
            if (!still || still->generation != generation) {
                return;
            }
            still->retryTimer = {};
            ZelmarVekMinimizationRefreshPass(*monitor).refreshWindows(pid, ZelmarVekMinimizationRefreshReason::retry);
        });
}

} // namespace zelmar
