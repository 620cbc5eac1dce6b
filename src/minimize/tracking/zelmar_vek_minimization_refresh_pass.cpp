#include "minimize/tracking/zelmar_vek_minimization_refresh_pass.h"
#include "minimize/tracking/zelmar_vek_minimization_uptime.h"

#include "minimize/tracking/zelmar_vek_minimization_discovery.h"
#include "minimize/tracking/zelmar_vek_minimization_observation.h"
#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"
#include "minimize/tracking/zelmar_vek_minimization_window_commands.h"
#include "minimize/tracking/zelmar_vek_minimization_window_reader.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

namespace {

using Diagnostics = ZelmarVekMinimizationDiagnostics;
using Discovery = ZelmarVekMinimizationDiscovery;
using Reader = ZelmarVekMinimizationWindowReader;

} // namespace

void ZelmarVekMinimizationRefreshPass::updateApplications(
    const std::vector<ZelmarVekMinimizationApplication>& applications) {
    if (!monitor_.identityBridge()) {
        monitor_.reportCapabilityFailure(ZelmarVekMinimizationAccessibility::identityAPIMissing);
        return;
    }
    std::vector<ZelmarVekMinimizationApplication> listed;
    std::set<platform::Pid> processes;
    for (const ZelmarVekMinimizationApplication& application : applications) {
        if (application.pid != monitor_.ownProcess()) {
            listed.push_back(application);
            processes.insert(application.pid);
        }
    }
    monitor_.setUpdatingApplications(true);
    std::vector<platform::Pid> tracked;
    for (const auto& [pid, observation] : monitor_.applications()) {
        tracked.push_back(pid);
    }
    for (const platform::Pid pid : tracked) {
        if (!processes.contains(pid)) {
            monitor_.removeApplication(pid, Diagnostics::EndReason::processRemoved);
        }
    }
    for (const ZelmarVekMinimizationApplication& application : listed) {
        const auto current = monitor_.applications().find(application.pid);
        if (current != monitor_.applications().end() && current->second.application == application) {
            continue;
        }
        monitor_.removeApplication(application.pid, Diagnostics::EndReason::processReplaced);
        const platform::AXElement element = monitor_.accessibility().applicationElement(application.pid);
        ZelmarVekMinimizationTimeoutConfiguration configuration;
        configuration.record(monitor_.accessibility().setMessagingTimeout(element, observationTimeout),
                             observationTimeout);
        const Uuid generation = Uuid::random();
        ZelmarVekMinimizationAccessibility::ApplicationObservation observation{
            application, generation, monitor_.makeDiagnostics(application, generation), element, nullptr, {}, {}};
        observation.diagnostics->record(Diagnostics::Scope::timeoutConfiguration(Diagnostics::Target::application()),
                                        configuration.failure(), {});
        monitor_.setApplicationObservation(application.pid, std::move(observation));
        refreshWindows(application.pid, RefreshReason::admission);
    }
    monitor_.setUpdatingApplications(false);
    monitor_.publishIfNeeded();
    if (monitor_.windows().empty() && !monitor_.malformedApplications().empty()) {
        monitor_.reportCapabilityFailure(ZelmarVekMinimizationAccessibility::invalidWindowIdentities);
    }
}

void ZelmarVekMinimizationRefreshPass::refreshAllApplications(platform::Pid frontmost) {
    std::vector<platform::Pid> tracked;
    for (const auto& [pid, observation] : monitor_.applications()) {
        tracked.push_back(pid);
    }
    if (std::find(tracked.begin(), tracked.end(), frontmost) != tracked.end()) {
        refreshWindows(frontmost, RefreshReason::activation);
    }
    std::sort(tracked.begin(), tracked.end());
    for (const platform::Pid pid : tracked) {
        if (pid != frontmost) {
            refreshWindows(pid, RefreshReason::changed);
        }
    }
}

void ZelmarVekMinimizationRefreshPass::refreshWindows(platform::Pid pid, RefreshReason reason) {
    const auto tracked = monitor_.applications().find(pid);
    if (tracked == monitor_.applications().end()) {
        return;
    }
    const ZelmarVekMinimizationAccessibility::ApplicationObservation& observation = tracked->second;
    const platform::RunningApplicationRef running = monitor_.runningApplication(pid);
    // The identifier may now belong to another launch; the next update replaces the record.
    if (!running || running->isTerminated ||
        (observation.application.launchDate && running->launchDate != observation.application.launchDate)) {
        return;
    }
    Diagnostics& diagnostics = *observation.diagnostics;
    const Diagnostics::Scope membership = Diagnostics::Scope::of(Diagnostics::Scope::Kind::membership);
    const platform::AXAttributeResult list =
        monitor_.accessibility().copyAttribute(observation.element, platform::kAXWindowsAttribute);
    if (list.error != platform::kAXErrorSuccess) {
        if (list.error == platform::kAXErrorAPIDisabled) {
            monitor_.reportCapabilityFailure(ZelmarVekMinimizationAccessibility::accessibilityLost);
        }
        diagnostics.record(membership,
                           Diagnostics::Failure{{{Diagnostics::Reason::Kind::axError, list.error}},
                                                isExpectedAXError(list.error) ? LogLevel::debug : LogLevel::error,
                                                Reader::timeoutDetails(platform::kAXWindowsAttribute)},
                           monitor_.impact(pid));
        observeAfterUnusableList(pid, reason);
        return;
    }
    const auto* elements = list.value ? std::get_if<std::vector<platform::AXElement>>(&*list.value) : nullptr;
    if (!elements) {
        diagnostics.record(membership,
                           Diagnostics::Failure{{{Diagnostics::Reason::Kind::malformedWindowList}},
                                                LogLevel::error,
                                                "Reading AXWindows returned an unexpected value, CF type " +
                                                    Reader::typeText(list.value)},
                           monitor_.impact(pid));
        observeAfterUnusableList(pid, reason);
        return;
    }

    Reader reader(monitor_);
    Discovery::Evidence evidence;
    std::vector<Discovery::Entry> entries;
    const double deadline = uptimeSeconds(monitor_.clock()) + roleBudgetSeconds;
    for (const platform::AXElement& element : *elements) {
        if (std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.element == element; })) {
            continue;
        }
        const double remaining = deadline - uptimeSeconds(monitor_.clock());
        Discovery::RoleResult role{Discovery::RoleResult::Kind::budgetExceeded, {}, 0};
        if (remaining > 0) {
            role = reader.readRole(element,
                                   static_cast<float>(std::min(remaining, static_cast<double>(observationTimeout))),
                                   evidence.timeouts);
        }
        entries.push_back({element, element == observation.element, role});
    }
    std::unordered_map<ZelmarVekMinimizedWindowID, platform::AXElement> knownWindows;
    for (const auto& [window, windowObservation] : monitor_.windows()) {
        if (window.processIdentifier == pid) {
            knownWindows.emplace(window, windowObservation.element);
        }
    }
    Reader::PassState pass;
    Discovery discovery;
    const Discovery::Outcome outcome = discovery.reconcile(
        entries, knownWindows,
        {[&](const Discovery::Entry& entry, const std::optional<Discovery::IdentityResult>& result) {
             reader.recordIdentityResult(entry, result, evidence, entries, knownWindows);
         },
         [&](const platform::AXElement& element) { return reader.queryNativeWindowID(element, evidence.timeouts); },
         [&](const std::vector<platform::WindowNumber>& numbers) { reader.windowListNames(numbers, pid, pass); },
         [&](const platform::AXElement& element, platform::WindowNumber number) {
             return reader.observeWindow(element, number, pid, pass);
         },
         [&] { return reader.readApplicationHidden(observation); },
         [&](const ZelmarVekMinimizedWindowID& window) { monitor_.forgetWindow(window); }});
    if (outcome.malformedCapability) {
        monitor_.malformedApplications().insert(pid);
    } else {
        monitor_.malformedApplications().erase(pid);
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> observed;
    for (const auto& [window, minimized] : pass.minimizedStates) {
        observed.insert(window);
    }
    ZelmarVekMinimizationObservation(monitor_).synchronizeRecoveryTargets(pid, observed);
    monitor_.publishIfNeeded();
    if (!pass.newWindowReasons.empty()) {
        evidence.initialWindowState =
            Diagnostics::Failure{pass.newWindowReasons, pass.newWindowLevel,
                                 "Reading AXMinimized for newly discovered windows, observation timeout " +
                                     shortestDecimal(observationTimeout) + " s"};
    }
    ZelmarVekMinimizationWindowCommands commands(monitor_);
    for (const auto& [window, minimized] : pass.minimizedStates) {
        commands.settlePendingOperation(window, minimized);
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> pending;
    for (const auto& [window, windowObservation] : monitor_.windows()) {
        if (monitor_.hasPendingOperation(window)) {
            pending.insert(window);
        }
    }
    Discovery::report(diagnostics, entries, evidence, outcome, pending);
    if (reason != RefreshReason::registered) {
        ZelmarVekMinimizationObservation(monitor_).registerObservers(pid, reason);
    }
}

void ZelmarVekMinimizationRefreshPass::observeAfterUnusableList(platform::Pid pid, RefreshReason reason) {
    if (reason == RefreshReason::admission || reason == RefreshReason::activation || reason == RefreshReason::retry) {
        ZelmarVekMinimizationObservation(monitor_).registerObservers(pid, reason);
    }
}

} // namespace zelmar
