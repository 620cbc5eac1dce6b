/*
 * Builds the hooks through which the running-application monitor reaches the system, wrapping
 * workspace observation, two clocks, a deadline sleep, a registry source factory and a bundle
 * lookup in closures. Property changes travel from the workspace through a small table that
 * reduces them to a kind of change for the caller's handler. The closures hold the workspace,
 * executors, clock and services by reference, so those objects must outlive the hooks and the
 * factory.
 */
#include "running/monitor/running_application_monitor_hooks.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/text/text.h"
#include "running/launch_services/zelmar_vek_launch_services_application_source.h"

#include <array>
#include <chrono>
#include <utility>

namespace zelmar {

namespace {

// Two properties share eligibility because both enter the same test, isEligibleApplication, which
// requires an application that is not terminated and has a regular activation policy.
constexpr std::array<std::pair<platform::RunningApplicationProperty, ApplicationChange>, 4> observedProperties{{
    {platform::RunningApplicationProperty::activationPolicy, ApplicationChange::eligibility},
    {platform::RunningApplicationProperty::isTerminated, ApplicationChange::eligibility},
    {platform::RunningApplicationProperty::processIdentifier, ApplicationChange::processIdentifier},
    {platform::RunningApplicationProperty::isFinishedLaunching, ApplicationChange::finishedLaunching},
}};

// The name the file manager shows for a bundle: its folder name without the ".app" extension.
std::string displayName(const Url& bundleURL) {
    std::string name = bundleURL.lastPathComponent();
    // The extension is compared in lower case, so "Notes.APP" gives "Notes", while a folder such
    // as "Tool.bundle" keeps its full name.
    if (lowercased(bundleURL.pathExtension()) == "app") {
        name = bundleURL.deletingPathExtension().lastPathComponent();
    }
    return name;
}

} // namespace

RunningApplicationMonitorHooks
defaultRunningApplicationMonitorHooks(platform::RunningApplications& workspace, Executor& mainExecutor, Clock& clock,
                                      RunningApplicationMonitorHooks::SourceFactory makeSource,
                                      std::function<std::optional<Url>(const std::string&)> applicationURL) {
    RunningApplicationMonitorHooks hooks;
    hooks.observeApplication = [&workspace, &mainExecutor](const platform::RunningApplicationRef& application,
                                                           RunningApplicationMonitorHooks::ChangeHandler handler) {
        // The connections live in a shared vector so that they outlast this call: the cancel
        // closure below holds the vector, and clearing it drops them all at once.
        auto connections = std::make_shared<std::vector<Connection>>();
        for (const auto& [property, change] : observedProperties) {
            connections->push_back(
                workspace.observe(application, property, [handler, change = change] { handler(change); }));
        }
        return ApplicationObservation::make([connections] { connections->clear(); }, mainExecutor);
    };
    hooks.wallNow = [] { return std::chrono::system_clock::now(); };
    hooks.monotonicNow = [&clock] { return clock.continuousNow(); };
    hooks.sleepUntilLaunchDeadline = [&clock](ContinuousInstant deadline) { return sleepUntil(clock, deadline); };
    hooks.makeLaunchServicesApplicationSource = std::move(makeSource);
    hooks.resolveSavedApplication = [applicationURL = std::move(applicationURL)](const std::string& bundleIdentifier) {
        // An empty lookup function is treated as one that finds nothing, since calling an empty
        // std::function would throw std::bad_function_call.
        const std::optional<Url> url = applicationURL ? applicationURL(bundleIdentifier) : std::nullopt;
        if (!url) {
            return SavedApplicationDescriptor{bundleIdentifier, bundleIdentifier, std::nullopt};
        }
        return SavedApplicationDescriptor{bundleIdentifier, displayName(*url), url};
    };
    return hooks;
}

RunningApplicationMonitorHooks::SourceFactory
launchServicesApplicationSourceFactory(platform::PrivateApplicationServices& services, MainExecutor& mainQueue,
                                       Executor& background) {
    return [&services, &mainQueue, &background]() -> std::shared_ptr<LaunchServicesRunningApplicationSourcing> {
        return ZelmarVekLaunchServicesApplicationSource::create(services, mainQueue, background);
    };
}

} // namespace zelmar
