/*
 * Keeps one record per requested launch and moves it along from three sources: a timer started
 * with the launch, the application object that opening returned, and each delivery of the
 * running-application list. Every source names its launch by request, and the request is checked
 * against the current record before anything changes. Changes are made on a copy of the whole map,
 * which then replaces the observed one, so a pointer or reference into the map must not be used
 * across a change. Settling keeps the record but stops its animation, while ending removes it
 * together with its timer and observations.
 */
#include "running/launch/application_launch_feedback.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"
#include "platform/files/file_url_location.h"

#include <array>
#include <cassert>
#include <utility>

namespace zelmar {

namespace {

// Turns the cancellation exception into an error value, the form runTimeLimit tests for. Other
// exceptions pass through to the handlers there.
Task<Expected<void, Error>> sleepOnContinuousClock(Clock* clock, ContinuousInstant deadline) {
    try {
        co_await sleepUntil(*clock, deadline);
    } catch (const CancellationError& cancellation) {
        co_return unexpected(cancellation.error());
    }
    co_return Expected<void, Error>{};
}

// Only the cancellation of the waiting task itself ends the time limit silently.
bool isTaskCancellation(const Error& error) {
    // Only the domain is compared, not the code, so every error of the task domain ends the time
    // limit without a log line.
    return error.domain == ErrorDomain::task;
}

// A sleep that threw instead of answering an error still ends in a settled launch.
Error sleepFailure(const std::exception& exception) {
    Error failure;
    // A domain of its own keeps this error from being taken for a cancellation, so runTimeLimit
    // logs it and goes on to settle the launch.
    failure.domain = "co.orvento.Zelmar.ApplicationLaunchFeedback";
    failure.code = 1;
    failure.description = exception.what();
    return failure;
}

} // namespace

// The launch date guards against a reused process identifier: 412 started at 10:00 is not 412
// started at 10:05. When either side has no date, the identifier alone decides, so 412 without a
// date matches both.
bool ApplicationLaunchFeedback::ObservedProcess::isSameProcess(std::int32_t otherProcessIdentifier,
                                                               const std::optional<Date>& otherLaunchDate) const {
    if (processIdentifier != otherProcessIdentifier) {
        return false;
    }
    return !launchDate || !otherLaunchDate || *launchDate == *otherLaunchDate;
}

std::shared_ptr<ApplicationLaunchFeedback> ApplicationLaunchFeedback::make(Environment environment) {
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required because beginLaunch and the observations call weak_from_this.
    return std::shared_ptr<ApplicationLaunchFeedback>(new ApplicationLaunchFeedback(std::move(environment)));
}

// The other members read environment_ rather than the parameter, which has been moved from by
// then. This relies on environment_ being declared before them in the class.
ApplicationLaunchFeedback::ApplicationLaunchFeedback(Environment environment)
    : environment_(std::move(environment)), animationDelays_(environment_.randomAnimationDelay),
      sleepUntilDeadline_(environment_.sleepUntilDeadline) {
    assert(environment_.main && environment_.clock && environment_.wallNow && environment_.files &&
           environment_.runningApplications);
    if (!sleepUntilDeadline_) {
        Clock* clock = environment_.clock;
        // The lambda captures the clock and not the feedback, so a pending sleep never keeps the
        // feedback alive. The coroutine is a separate function with value parameters, so it does
        // not depend on the lambda's captures while suspended.
        sleepUntilDeadline_ = [clock](ContinuousInstant deadline) { return sleepOnContinuousClock(clock, deadline); };
    }
}

// Works on the map in place and publishes nothing, so observers of the launches are not notified
// during destruction.
ApplicationLaunchFeedback::~ApplicationLaunchFeedback() {
    for (const auto& [url, launch] : launches_.get()) {
        if (launch.timeoutTask) {
            launch.timeoutTask->cancel();
        }
        for (const auto& observation : launch.applicationObservations) {
            observation->disconnect();
        }
    }
}

// Refuses a second launch while the first is still launching or has a known application or
// process. A launch that timed out with neither is replaced, as is one whose opened application
// has terminated.
std::optional<ApplicationLaunchFeedback::Request> ApplicationLaunchFeedback::beginLaunch(const Url& bundleURL) {
    Url url = bundleURL.standardized();
    if (const auto found = launches_.get().find(url); found != launches_.get().end()) {
        const Launch& existing = found->second;
        if (existing.openedApplication && existing.openedApplication->isTerminated) {
            // The request is copied into the optional parameter, so it survives the removal of the
            // record it came from. The reference to that record must not be used after this call.
            endLaunch(existing.request);
        } else if (existing.isLaunching || existing.openedApplication || existing.observedProcess) {
            return std::nullopt;
        }
    }
    Request request{url, Uuid::random()};
    // Two timelines are needed: process launch dates are wall-clock times, while the timer runs on
    // the continuous clock. A request made at 12:00:00 accepts processes launched up to and
    // including 12:00:30.
    const Date wallNow = environment_.wallNow();
    const ContinuousInstant deadline = environment_.clock->continuousNow() + timeLimit;
    // The task gets its own copy of the sleep function, so replacing that function later affects
    // only launches begun afterwards.
    TaskHandle<void> timeout =
        spawn(*environment_.main, runTimeLimit(weak_from_this(), url, request, deadline, sleepUntilDeadline_));

    Launch launch(request);
    launch.latestProcessLaunchDate = wallNow + timeLimit;
    launch.timeoutTask = std::move(timeout);
    Launches launches = launches_.get();
    // The key is moved only here, after the request and the task have taken their copies.
    launches.insert_or_assign(std::move(url), std::move(launch));
    launches_.setAlwaysNotify(std::move(launches));
    return request;
}

// An empty, stale or already ended request does nothing, so ending a launch twice is harmless.
void ApplicationLaunchFeedback::endLaunch(const std::optional<Request>& request) {
    if (!request || !currentLaunch(*request)) {
        return;
    }
    Launches launches = launches_.get();
    const auto found = launches.find(request->bundleURL);
    // The record is moved out before the erase so that its timer and observations can still be
    // stopped below, once the map without it has been published.
    const Launch ended = std::move(found->second);
    launches.erase(found);
    launches_.setAlwaysNotify(std::move(launches));
    if (ended.timeoutTask) {
        ended.timeoutTask->cancel();
    }
    for (const auto& observation : ended.applicationObservations) {
        observation->disconnect();
    }
}

// The id check rejects a request whose bundle has since been launched again. The pointer leads
// into the current map and must not be used after the next change; callers that need the record
// for longer copy it.
const ApplicationLaunchFeedback::Launch* ApplicationLaunchFeedback::currentLaunch(const Request& request) const {
    const Launches& launches = launches_.get();
    const auto found = launches.find(request.bundleURL);
    if (found == launches.end() || found->second.request.id != request.id) {
        return nullptr;
    }
    return &found->second;
}

// Looks the launch up afresh on every call, because an observer notified by an earlier change may
// have ended it meanwhile. The edit is complete before the map is published, so observers never
// see it half done.
void ApplicationLaunchFeedback::mutateLaunch(const Request& request, const std::function<void(Launch&)>& edit) {
    if (!currentLaunch(request)) {
        return;
    }
    Launches launches = launches_.get();
    edit(launches.at(request.bundleURL));
    launches_.setAlwaysNotify(std::move(launches));
}

// Clearing the handle along with the flag leaves a settled launch without a timer, so beginLaunch
// can later replace it with nothing left to cancel. Settling again changes no field but still
// notifies.
void ApplicationLaunchFeedback::settleLaunch(const Request& request) {
    mutateLaunch(request, [](Launch& launch) {
        launch.isLaunching = false;
        if (launch.timeoutTask) {
            launch.timeoutTask->cancel();
        }
        launch.timeoutTask.reset();
    });
}

// A static coroutine with value parameters: it owns all it needs while suspended and takes a
// strong reference only after the sleep. Holding one earlier would keep the feedback alive for up
// to 30 seconds.
Task<void> ApplicationLaunchFeedback::runTimeLimit(std::weak_ptr<ApplicationLaunchFeedback> weak, Url url,
                                                   Request request, ContinuousInstant deadline,
                                                   SleepUntilDeadline sleep) {
    Expected<void, Error> slept;
    try {
        slept = co_await sleep(deadline);
    } catch (const CancellationError& cancellation) {
        slept = unexpected(cancellation.error());
    } catch (const std::exception& failure) {
        slept = unexpected(sleepFailure(failure));
    }
    // A failed sleep other than a cancellation is logged and then treated as if the limit had
    // passed. Returning here instead would leave the launch animating with no timer to stop it.
    if (!slept) {
        if (isTaskCancellation(slept.error())) {
            co_return;
        }
        Loggers::app.error("Failed to wait for requested launch of %{public}s: %{public}@", url.path(), slept.error());
    }
    // A sleep may complete normally although the task was cancelled in the meantime, so its result
    // alone does not show that the limit still applies.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const auto self = weak.lock()) {
        self->timeLimitReached(request);
    }
}

// The record stays in the map with its flag off, so isLaunchingApplication answers false for this
// bundle even when the fallback is true.
void ApplicationLaunchFeedback::timeLimitReached(const Request& request) {
    if (!currentLaunch(request)) {
        return;
    }
    Loggers::app.log("Launch feedback reached its time limit for %{public}s. Treating launch as complete",
                     request.bundleURL.path());
    mutateLaunch(request, [](Launch& launch) { launch.isLaunching = false; });
    // The task clearing its own handle is finishing anyway; cancelling it would be pointless.
    mutateLaunch(request, [](Launch& launch) { launch.timeoutTask.reset(); });
}

// Links the application to its launch in steps, each published by itself. Observation begins
// before the final evaluation, so a state reached before the observers were in place is still
// noticed.
void ApplicationLaunchFeedback::attachOpenedApplication(const platform::RunningApplicationRef& application,
                                                        const std::optional<Request>& request) {
    if (!application || !request) {
        return;
    }
    const Launch* current = currentLaunch(*request);
    if (!current) {
        return;
    }
    // A copy, because the first change below replaces the map that the pointer leads into, and the
    // old values are needed until the end.
    const Launch previous = *current;
    if (application->launchDate && *application->launchDate > previous.latestProcessLaunchDate) {
        endLaunch(request);
        return;
    }
    for (const auto& observation : previous.applicationObservations) {
        observation->disconnect();
    }
    const bool matches = previous.observedProcess && previous.observedProcess->isSameProcess(
                                                         application->processIdentifier, application->launchDate);

    mutateLaunch(*request, [&](Launch& launch) { launch.openedApplication = application; });
    // Another process than the one already seen makes the launch undiscovered again.
    mutateLaunch(*request, [&](Launch& launch) { launch.hasBeenDiscovered = previous.hasBeenDiscovered && matches; });
    std::optional<ObservedProcess> observedProcess;
    // Without a positive identifier the observed process is cleared, and the evaluation at the end
    // settles the launch unless the application has terminated.
    if (application->processIdentifier > 0) {
        std::optional<Date> launchDate = application->launchDate;
        // Keeps the date already known for the same process. Losing it would let a later process
        // with a reused identifier pass as this one.
        if (!launchDate && matches) {
            launchDate = previous.observedProcess->launchDate;
        }
        observedProcess = ObservedProcess{application->processIdentifier, launchDate};
    }
    mutateLaunch(*request, [&](Launch& launch) { launch.observedProcess = observedProcess; });
    auto observations = observeOpenedApplication(application, *request);
    mutateLaunch(*request, [&](Launch& launch) { launch.applicationObservations = std::move(observations); });
    evaluateOpenedApplication(application, *request);
}

std::vector<std::shared_ptr<Connection>>
ApplicationLaunchFeedback::observeOpenedApplication(const platform::RunningApplicationRef& application,
                                                    const Request& request) {
    constexpr std::array properties{platform::RunningApplicationProperty::isFinishedLaunching,
                                    platform::RunningApplicationProperty::isTerminated,
                                    platform::RunningApplicationProperty::processIdentifier};
    // The report arrives while the record is being changed, so the evaluation waits for a later turn.
    Executor* main = environment_.main;
    // Captures a weak reference because the launch holds the connections: a strong one could keep
    // the feedback alive through its own observations.
    auto onChange = [main, weak = weak_from_this(), application, request] {
        main->post([weak, application, request] {
            if (const auto self = weak.lock()) {
                self->evaluateOpenedApplication(application, request);
            }
        });
    };
    std::vector<std::shared_ptr<Connection>> observations;
    for (const platform::RunningApplicationProperty property : properties) {
        // Connections are shared because every change copies the Launch records, and all copies
        // must refer to the same connection.
        observations.push_back(
            std::make_shared<Connection>(environment_.runningApplications->observe(application, property, onChange)));
    }
    return observations;
}

void ApplicationLaunchFeedback::evaluateOpenedApplication(const platform::RunningApplicationRef& application,
                                                          const Request& request) {
    const Launch* launch = currentLaunch(request);
    // Reports already posted for an application that has since been replaced are dropped here,
    // even though the request is still current.
    if (!launch || launch->openedApplication != application) {
        return;
    }
    if (application->isTerminated) {
        endLaunch(request);
        return;
    }
    // Beyond a finished launch, an identifier that no longer agrees with the record also settles
    // it: with 412 recorded and 415 reported, there is no process left to wait for.
    if (application->isFinishedLaunching || application->processIdentifier <= 0 || !launch->observedProcess ||
        launch->observedProcess->processIdentifier != application->processIdentifier) {
        settleLaunch(request);
    }
}

void ApplicationLaunchFeedback::updateRunningApplications(
    const std::vector<RunningApplicationDescriptor>& descriptors) {
    // Runs before the early return because animation delays also apply to applications that have
    // no tracked launch.
    animationDelays_.update(descriptors);
    if (launches_.get().empty()) {
        return;
    }
    // These pointers lead into the caller's list and are valid only during this call.
    std::vector<const RunningApplicationDescriptor*> live;
    for (const auto& descriptor : descriptors) {
        if (descriptor.hasLiveProcess) {
            live.push_back(&descriptor);
        }
    }
    // Iterates over a snapshot, since following a launch may replace the map and would invalidate
    // the iteration.
    const Launches launches = launches_.get();
    for (const auto& [url, launch] : launches) {
        followRunningApplications(launch, live);
    }
}

const RunningApplicationDescriptor*
ApplicationLaunchFeedback::matchingProcess(const Launch& launch,
                                           const std::vector<const RunningApplicationDescriptor*>& live) const {
    // Made for the first candidate with a bundle, so its identifier is read at most once per launch.
    std::optional<FileURLLocation> target;
    for (const RunningApplicationDescriptor* candidate : live) {
        // Once a process is known, a second instance of the same bundle is skipped. This test also
        // comes before the file comparison, sparing file reads for processes that cannot match.
        if (launch.observedProcess &&
            !launch.observedProcess->isSameProcess(candidate->id.processIdentifier, candidate->launchDate)) {
            continue;
        }
        if (!candidate->bundleURL) {
            continue;
        }
        if (!target) {
            target.emplace(launch.request.bundleURL, *environment_.files);
        }
        FileURLLocation location(*candidate->bundleURL, *environment_.files);
        if (referToSameItem(*target, location)) {
            return candidate;
        }
    }
    return nullptr;
}

// No match ends a launch only if the list had shown it before. A match that is still launching
// updates the observed process, and one that has started ends the launch, so the caller's fallback
// answers from then on.
void ApplicationLaunchFeedback::followRunningApplications(
    const Launch& launch, const std::vector<const RunningApplicationDescriptor*>& live) {
    const RunningApplicationDescriptor* match = matchingProcess(launch, live);
    if (!match) {
        // Seen before and gone now; otherwise the process has not appeared yet.
        if (launch.hasBeenDiscovered) {
            endLaunch(launch.request);
        }
        return;
    }
    // The date limit applies only until a process is known. With a limit of 12:00:30, a first
    // match launched at 12:00:31 belongs to another launch and ends this one.
    if (!launch.observedProcess && match->launchDate && *match->launchDate > launch.latestProcessLaunchDate) {
        endLaunch(launch.request);
        return;
    }
    mutateLaunch(launch.request, [](Launch& entry) { entry.hasBeenDiscovered = true; });
    if (!match->isLaunching) {
        endLaunch(launch.request);
        return;
    }
    // The list may omit the date, in which case the one learned earlier is kept.
    const std::optional<Date> launchDate =
        match->launchDate ? match->launchDate
                          : (launch.observedProcess ? launch.observedProcess->launchDate : std::nullopt);
    mutateLaunch(launch.request, [&](Launch& entry) {
        entry.observedProcess = ObservedProcess{match->id.processIdentifier, launchDate};
    });
}

bool ApplicationLaunchFeedback::isLaunchingApplication(const std::optional<Url>& bundleURL, bool fallback) const {
    if (!bundleURL) {
        return fallback;
    }
    // The URL is standardized just as beginLaunch does it; otherwise another spelling of the same
    // path would miss its record.
    const Launches& launches = launches_.get();
    const auto found = launches.find(bundleURL->standardized());
    return found == launches.end() ? fallback : found->second.isLaunching;
}

double ApplicationLaunchFeedback::animationDelay(const std::optional<RunningApplicationIdentity>& identity) const {
    return animationDelays_.delay(identity);
}

} // namespace zelmar
