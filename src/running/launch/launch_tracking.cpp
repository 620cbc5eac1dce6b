#include "running/launch/launch_tracking.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/spawn.h"
#include "foundation/iso8601.h"
#include "running/monitor/descriptor_signpost.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace zelmar {

struct LaunchTracking::State {
    Executor* main;
    LaunchTrackingHooks hooks;
    Signposter signposter;
    Launches launches;
};

namespace {

using State = LaunchTracking::State;

void cancelTimeoutTask(ApplicationLaunch& launch) {
    if (launch.timeoutTask) {
        launch.timeoutTask->cancel();
        launch.timeoutTask.reset();
    }
}

void endLaunch(ApplicationLaunch& launch) {
    launch.isLaunching = false;
    cancelTimeoutTask(launch);
}

bool isSameObject(const platform::RunningApplicationRef& a, const platform::RunningApplicationRef& b) {
    return a.get() == b.get();
}

bool areEqualApplications(const platform::RunningApplicationRef& a, const platform::RunningApplicationRef& b) {
    return a && b && platform::isSameApplication(*a, *b);
}

double secondsSinceReferenceDateOrMinusOne(const std::optional<WallDate>& date) {
    return date ? secondsSinceReferenceDate(*date) : -1.0;
}

void logTimeLimitReached(const RunningApplicationIdentity& identity, const ApplicationLaunch& launch) {
    const RunningApplicationSerialNumber serial =
        identity.applicationSerialNumber.value_or(RunningApplicationSerialNumber{});
    const platform::RunningApplication* application = launch.application.get();
    Loggers::app.log(
        "Launch tracking reached its time limit for %{public}s, PID %{public}d, ASN %{public}u:%{public}u, "
        "AppKit record %{bool,public}d, current PID %{public}d, finished launching %{bool,public}d, "
        "terminated %{bool,public}d, launch date %{public}f. Treating launch as complete",
        identity.bundleIdentifier.value_or("unknown"), identity.processIdentifier, serial.highPart, serial.lowPart,
        application != nullptr, application ? application->processIdentifier : -1,
        application && application->isFinishedLaunching, application && application->isTerminated,
        secondsSinceReferenceDateOrMinusOne(launch.launchDate));
}

// Whether the woken time-out task still speaks for the current launch of its identity.
bool timeoutStillApplies(const State& state, const RunningApplicationIdentity& identity,
                         const std::shared_ptr<ApplicationLaunch>& launch, ContinuousInstant deadline) {
    if (!state.hooks.isMonitoring()) {
        return false;
    }
    const auto current = state.launches.find(identity);
    return current != state.launches.end() && current->second == launch && launch->deadline == deadline &&
           launch->isLaunching;
}

void completeLaunchIn(State& state, const RunningApplicationIdentity& identity) {
    const std::vector<RunningApplicationDescriptor>& published = state.hooks.applications();
    const auto found =
        std::find_if(published.begin(), published.end(),
                     [&](const RunningApplicationDescriptor& descriptor) { return descriptor.id == identity; });
    if (found == published.end() || !found->isLaunching) {
        return;
    }
    std::vector<RunningApplicationDescriptor> updated = published;
    RunningApplicationDescriptor& descriptor = updated[static_cast<std::size_t>(found - published.begin())];
    descriptor.isLaunching = false;
    const RunningApplicationDescriptor completed = descriptor;
    state.hooks.assignApplications(std::move(updated));
    state.hooks.logDescriptor("Application launch completed", completed);
    emitDescriptorSignpostEvent("Application launch completed", completed, state.signposter);
}

// Sleeps until the continuous clock has reached the deadline. False when the sleep was cancelled or
// the tracking is gone; a failed sleep is logged and counts as reached.
Task<bool> sleepThroughDeadline(std::weak_ptr<State> weakState, ContinuousInstant deadline,
                                RunningApplicationIdentity identity,
                                std::function<Task<void>(ContinuousInstant)> sleepUntilLaunchDeadline) {
    for (;;) {
        std::string failure;
        try {
            co_await sleepUntilLaunchDeadline(deadline);
        } catch (const CancellationError&) {
            co_return false;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!failure.empty()) {
            Loggers::app.error("Failed to wait for launch completion for %{public}s, PID %{public}d: %{public}@",
                               identity.bundleIdentifier.value_or("unknown"), identity.processIdentifier, failure);
            co_return true;
        }
        const std::shared_ptr<State> state = weakState.lock();
        if (!state) {
            co_return false;
        }
        // A sleep that wakes early (its clock moved) does not end the launch before its time.
        if (state->hooks.monotonicNow() >= deadline) {
            co_return true;
        }
    }
}

Task<void> awaitLaunchDeadline(std::weak_ptr<State> weakState, std::weak_ptr<ApplicationLaunch> weakLaunch,
                               ContinuousInstant deadline, RunningApplicationIdentity identity,
                               std::function<Task<void>(ContinuousInstant)> sleepUntilLaunchDeadline) {
    if (!co_await sleepThroughDeadline(weakState, deadline, identity, std::move(sleepUntilLaunchDeadline))) {
        co_return;
    }
    const std::shared_ptr<State> state = weakState.lock();
    const std::shared_ptr<ApplicationLaunch> launch = weakLaunch.lock();
    if (currentTaskIsCancelled() || !state || !launch || !timeoutStillApplies(*state, identity, launch, deadline)) {
        co_return;
    }
    logTimeLimitReached(identity, *launch);
    endLaunch(*launch);
    completeLaunchIn(*state, identity);
}

void startTimeoutTask(const std::shared_ptr<State>& state, const RunningApplicationIdentity& identity,
                      const std::shared_ptr<ApplicationLaunch>& launch) {
    launch->timeoutTask = spawn(*state->main, awaitLaunchDeadline(state, launch, launch->deadline, identity,
                                                                  state->hooks.sleepUntilLaunchDeadline));
}

// An entry recorded under an older identity of the same launch: the same application object when
// either identity lacks a serial number, else the same serial number.
LaunchTracking::Launches::iterator findEarlierIdentity(LaunchTracking::Launches& launches,
                                                       const RunningApplicationIdentity& identity,
                                                       const platform::RunningApplicationRef& application) {
    for (auto entry = launches.begin(); entry != launches.end(); ++entry) {
        const auto& serial = entry->first.applicationSerialNumber;
        const bool matches = serial && identity.applicationSerialNumber
                                 ? *serial == *identity.applicationSerialNumber
                                 : areEqualApplications(entry->second->application, application);
        if (matches) {
            return entry;
        }
    }
    return launches.end();
}

} // namespace

LaunchTracking::LaunchTracking(Executor& main, LaunchTrackingHooks hooks, Signposter signposter)
    : state_(std::make_shared<State>(State{&main, std::move(hooks), signposter, {}})) {}

LaunchTracking::~LaunchTracking() {
    cancelTimeoutTasks();
}

ContinuousInstant LaunchTracking::launchDeadline(const std::optional<WallDate>& launchDate) const {
    double remainingSeconds = std::chrono::duration<double>(kLaunchTimeLimit).count();
    if (launchDate) {
        const double elapsed = std::chrono::duration<double>(state_->hooks.wallNow() - *launchDate).count();
        if (!std::isnan(elapsed) && elapsed >= 0) {
            remainingSeconds = std::max(remainingSeconds - elapsed, 0.0);
        }
    }
    return state_->hooks.monotonicNow() +
           std::chrono::duration_cast<Duration>(std::chrono::duration<double>(remainingSeconds));
}

bool LaunchTracking::trackLaunch(const RunningApplicationIdentity& identity,
                                 const platform::RunningApplicationRef& application,
                                 const std::optional<WallDate>& launchDate, bool hasLiveProcess) {
    Launches& launches = state_->launches;
    if (auto entry = launches.find(identity); entry != launches.end()) {
        ApplicationLaunch& launch = *entry->second;
        if (!launch.isLaunching && isSameObject(launch.application, application) && launch.launchDate == launchDate) {
            return false;
        }
        // Without a serial number, another object under the same identity is a later process.
        if (!identity.applicationSerialNumber && launch.application && application &&
            !platform::isSameApplication(*launch.application, *application)) {
            endLaunch(launch);
            launches.erase(entry);
        }
    }
    if (!launches.contains(identity)) {
        if (auto earlier = findEarlierIdentity(launches, identity, application); earlier != launches.end()) {
            std::shared_ptr<ApplicationLaunch> moved = std::move(earlier->second);
            launches.erase(earlier);
            cancelTimeoutTask(*moved);
            launches.emplace(identity, std::move(moved));
        }
    }
    if (!launches.contains(identity)) {
        auto created = std::make_shared<ApplicationLaunch>();
        created->application = application;
        created->launchDate = launchDate;
        created->deadline = launchDeadline(launchDate);
        created->isLaunching = true;
        launches.emplace(identity, std::move(created));
    }
    const std::shared_ptr<ApplicationLaunch> launch = launches.at(identity);
    bool ends = !hasLiveProcess;
    if (application) {
        if (!isSameObject(launch->application, application)) {
            launch->application = application;
        }
        if (launch->launchDate != launchDate) {
            launch->launchDate = launchDate;
            if (launchDate) {
                const ContinuousInstant deadline = launchDeadline(launchDate);
                if (deadline < launch->deadline) {
                    launch->deadline = deadline;
                    cancelTimeoutTask(*launch);
                }
            }
        }
        ends = ends || application->isTerminated || application->isFinishedLaunching;
    }
    if (ends || state_->hooks.monotonicNow() >= launch->deadline) {
        endLaunch(*launch);
    }
    if (launch->isLaunching && !launch->timeoutTask) {
        startTimeoutTask(state_, identity, launch);
    }
    return launch->isLaunching;
}

void LaunchTracking::pruneLaunches(const IdentitySet& identities) {
    for (auto entry = state_->launches.begin(); entry != state_->launches.end();) {
        if (identities.contains(entry->first)) {
            ++entry;
            continue;
        }
        cancelTimeoutTask(*entry->second);
        entry = state_->launches.erase(entry);
    }
}

void LaunchTracking::completeLaunch(const RunningApplicationIdentity& identity) {
    completeLaunchIn(*state_, identity);
}

void LaunchTracking::finishLaunchesOfApplication(const platform::RunningApplicationRef& application) {
    if (!application || application->isTerminated || !application->isFinishedLaunching) {
        return;
    }
    std::vector<RunningApplicationIdentity> finished;
    for (const auto& [identity, launch] : state_->launches) {
        const bool datesAgree =
            !launch->launchDate || !application->launchDate || *launch->launchDate == *application->launchDate;
        if (launch->isLaunching && identity.processIdentifier == application->processIdentifier &&
            areEqualApplications(launch->application, application) && datesAgree) {
            endLaunch(*launch);
            finished.push_back(identity);
        }
    }
    for (const RunningApplicationIdentity& identity : finished) {
        completeLaunchIn(*state_, identity);
    }
}

void LaunchTracking::cancelTimeoutTasks() {
    for (auto& [identity, launch] : state_->launches) {
        cancelTimeoutTask(*launch);
    }
}

const LaunchTracking::Launches& LaunchTracking::applicationLaunches() const {
    return state_->launches;
}

} // namespace zelmar
