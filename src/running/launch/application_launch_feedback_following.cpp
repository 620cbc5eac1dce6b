// How a launch follows the application that opening it returned, and the running-application list.

#include "running/launch/application_launch_feedback.h"

#include "platform/files/file_url_location.h"

#include <array>
#include <utility>

namespace zelmar {

// An application launched after the latest accepted date ends the launch instead of being
// attached. One without a launch date cannot be judged this way and is attached.
void ApplicationLaunchFeedback::attachOpenedApplication(const platform::RunningApplicationRef& application,
                                                        const std::optional<Request>& request) {
    if (!application || !request) {
        return;
    }
    const Launch* current = currentLaunch(*request);
    if (!current) {
        return;
    }
    const Launch previous = *current;
    if (application->launchDate && *application->launchDate > previous.latestProcessLaunchDate) {
        endLaunch(request);
        return;
    }
    // The old connections stop here, before the new application is stored, so they report nothing
    // more while the record is being rewritten.
    for (const auto& observation : previous.applicationObservations) {
        observation->disconnect();
    }
    // With 412 recorded and 412 returned, the discovery flag and a known date carry over. With 415
    // returned both are dropped, and the list must show the new process before its absence can end
    // the launch.
    const bool matches = previous.observedProcess && previous.observedProcess->isSameProcess(
                                                         application->processIdentifier, application->launchDate);

    mutateLaunch(*request, [&](Launch& launch) { launch.openedApplication = application; });
    // Another process than the one already seen makes the launch undiscovered again.
    mutateLaunch(*request, [&](Launch& launch) { launch.hasBeenDiscovered = previous.hasBeenDiscovered && matches; });
    std::optional<ObservedProcess> observedProcess;
    if (application->processIdentifier > 0) {
        std::optional<Date> launchDate = application->launchDate;
        if (!launchDate && matches) {
            launchDate = previous.observedProcess->launchDate;
        }
        observedProcess = ObservedProcess{application->processIdentifier, launchDate};
    }
    mutateLaunch(*request, [&](Launch& launch) { launch.observedProcess = observedProcess; });
    // The connections are made outside the edit and then moved in. If an observer ended the launch
    // in between, the edit does not run and they are released with the local vector.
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
    auto onChange = [main, weak = weak_from_this(), application, request] {
        // The posted step reads the application's properties when it runs, not when the change was
        // reported, so several quick changes are all judged by the latest state.
        main->post([weak, application, request] {
            if (const auto self = weak.lock()) {
                self->evaluateOpenedApplication(application, request);
            }
        });
    };
    std::vector<std::shared_ptr<Connection>> observations;
    for (const platform::RunningApplicationProperty property : properties) {
        observations.push_back(
            std::make_shared<Connection>(environment_.runningApplications->observe(application, property, onChange)));
    }
    return observations;
}

void ApplicationLaunchFeedback::evaluateOpenedApplication(const platform::RunningApplicationRef& application,
                                                          const Request& request) {
    const Launch* launch = currentLaunch(request);
    if (!launch || launch->openedApplication != application) {
        return;
    }
    // Termination is tested first, since a terminated application may also count as finished
    // launching and would then be settled and kept instead of removed.
    if (application->isTerminated) {
        endLaunch(request);
        return;
    }
    if (application->isFinishedLaunching || application->processIdentifier <= 0 || !launch->observedProcess ||
        launch->observedProcess->processIdentifier != application->processIdentifier) {
        settleLaunch(request);
    }
}

void ApplicationLaunchFeedback::updateRunningApplications(
    const std::vector<RunningApplicationDescriptor>& descriptors) {
    updateAnimationDelays(descriptors);
    if (launches_.get().empty()) {
        return;
    }
    std::vector<const RunningApplicationDescriptor*> live;
    for (const auto& descriptor : descriptors) {
        if (descriptor.hasLiveProcess) {
            live.push_back(&descriptor);
        }
    }
    // Each launch is followed as it was at the start of the delivery. If an observer ends or
    // replaces one meanwhile, the request check makes later changes to it do nothing.
    const Launches launches = launches_.get();
    for (const auto& [url, launch] : launches) {
        followRunningApplications(launch, live);
    }
}

// Finds the launch's process among the live ones, by process when one is known and then by bundle
// location, and updates or ends the launch accordingly.
void ApplicationLaunchFeedback::followRunningApplications(
    const Launch& launch, const std::vector<const RunningApplicationDescriptor*>& live) {
    // Made for the first candidate with a bundle, so its identifier is read at most once per launch.
    std::optional<FileURLLocation> target;
    const RunningApplicationDescriptor* match = nullptr;
    for (const RunningApplicationDescriptor* candidate : live) {
        if (launch.observedProcess &&
            !launch.observedProcess->isSameProcess(candidate->id.processIdentifier, candidate->launchDate)) {
            continue;
        }
        // An entry without a bundle URL cannot be compared by location, so it never matches, even
        // when its process identifier does.
        if (!candidate->bundleURL) {
            continue;
        }
        if (!target) {
            target.emplace(launch.request.bundleURL, *environment_.files);
        }
        FileURLLocation location(*candidate->bundleURL, *environment_.files);
        if (referToSameItem(*target, location)) {
            // The first match in list order wins, which decides between several instances of one
            // bundle while no process is known.
            match = candidate;
            break;
        }
    }
    if (!match) {
        // Seen before and gone now; otherwise the process has not appeared yet.
        if (launch.hasBeenDiscovered) {
            endLaunch(launch.request);
        }
        return;
    }
    if (!launch.observedProcess && match->launchDate && *match->launchDate > launch.latestProcessLaunchDate) {
        endLaunch(launch.request);
        return;
    }
    mutateLaunch(launch.request, [](Launch& entry) { entry.hasBeenDiscovered = true; });
    // Already started by the time the list shows it: the launch is removed, not settled, and the
    // bundle can be launched again.
    if (!match->isLaunching) {
        endLaunch(launch.request);
        return;
    }
    const std::optional<Date> launchDate =
        match->launchDate ? match->launchDate
                          : (launch.observedProcess ? launch.observedProcess->launchDate : std::nullopt);
    mutateLaunch(launch.request, [&](Launch& entry) {
        entry.observedProcess = ObservedProcess{match->id.processIdentifier, launchDate};
    });
}

// Builds the new delays from scratch out of the applications launching now. One that has stopped
// launching drops out, so its next launch draws a fresh delay.
void ApplicationLaunchFeedback::updateAnimationDelays(const std::vector<RunningApplicationDescriptor>& descriptors) {
    const AnimationDelays& current = animationDelays_.get();
    AnimationDelays delays;
    std::vector<const RunningApplicationIdentity*> newcomers;
    for (const auto& descriptor : descriptors) {
        if (!descriptor.isLaunching) {
            continue;
        }
        if (const auto found = current.find(descriptor.id); found != current.end()) {
            // An application still launching keeps its delay, since a new draw on each delivery
            // would shift an animation already under way.
            delays.insert_or_assign(descriptor.id, found->second);
        } else {
            // Newcomers are collected first because their delay depends on their position among
            // the newcomers, not in the whole list.
            newcomers.push_back(&descriptor.id);
        }
    }
    // The first application to start launching in a delivery animates at once, the others staggered.
    for (std::size_t index = 0; index < newcomers.size(); ++index) {
        // With A already at 0.08 and B and C new, A keeps 0.08, B gets 0 and C gets a random
        // delay. Without B, C would be first and get 0.
        delays.insert_or_assign(*newcomers[index], index == 0 ? 0.0 : randomAnimationDelay_());
    }
    // The reference to the old delays is last read in the loop above, so they can be replaced
    // here.
    animationDelays_.set(std::move(delays));
}

} // namespace zelmar
