#pragma once

// ApplicationLaunchFeedback: which application bundles the user has just asked to open, so that
// their palette cells animate from the click until the application has visibly started, and the
// start delays that stagger launch animations beginning in the same list delivery.
//
// - One launch per standardized bundle URL. `beginLaunch` hands out a Request; every later call
//   finds the launch by the request's bundle URL and acts only when the ids are equal, so a stale
//   request never touches a newer launch of the same bundle.
// - A launch shows as launching until the running-application list or the opened application
//   shows that it has started (settled: kept, no longer launching), it has gone or belongs to a
//   later process (removed), the caller abandons it (removed), or 30 seconds pass (settled).
// - `launches` notifies its observers on every mutation; `animationDelays` (LaunchAnimationDelays)
//   only when it changes.
// - Main thread only. Its tasks (the time limit, re-evaluations after a property change of the
//   opened application) hold it weakly and do nothing once it is gone. Destroying it cancels the
//   time limits and the property observations of the remaining launches.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_identity.h"
#include "platform/apps/running_applications.h"
#include "platform/files/file_system.h"
#include "running/launch/launch_animation_delays.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelmar {

class ApplicationLaunchFeedback : public std::enable_shared_from_this<ApplicationLaunchFeedback> {
public:
    using Date = std::chrono::system_clock::time_point;
    // Completes at the deadline; fails with Error::cancelled() when its task is cancelled.
    using SleepUntilDeadline = std::function<Task<Expected<void, Error>>(ContinuousInstant)>;

    static constexpr std::chrono::seconds timeLimit{30};

    struct Request {
        // The standardized file URL of the application bundle.
        Url bundleURL;
        Uuid id;

        // Two requests are the same request when their ids are equal.
        bool operator==(const Request& other) const { return id == other.id; }
    };

    struct ObservedProcess {
        std::int32_t processIdentifier = -1;
        std::optional<Date> launchDate;

        // Same identifier, and equal launch dates where both sides have one.
        bool isSameProcess(std::int32_t otherProcessIdentifier, const std::optional<Date>& otherLaunchDate) const;
    };

    struct Launch {
        explicit Launch(Request request) : request(std::move(request)) {}

        Request request;
        bool isLaunching = true;
        std::optional<ObservedProcess> observedProcess;
        platform::RunningApplicationRef openedApplication;
        // The running-application list has shown the process.
        bool hasBeenDiscovered = false;
        std::vector<std::shared_ptr<Connection>> applicationObservations;
        // A process launched later than this is not the requested launch.
        Date latestProcessLaunchDate;
        std::optional<TaskHandle<void>> timeoutTask;
    };

    using Launches = std::unordered_map<Url, Launch>;
    using AnimationDelays = LaunchAnimationDelays::Delays;

    struct Environment {
        // The main executor and the clock; both outlive the feedback and its tasks.
        Executor* main = nullptr;
        Clock* clock = nullptr;
        // Wall-clock time, the timeline of process launch dates.
        std::function<Date()> wallNow;
        // Reads the file identity of bundles listed under another path.
        std::shared_ptr<const platform::FileSystem> files;
        // Reports changes of the opened applications.
        std::shared_ptr<platform::RunningApplications> runningApplications;
        // Empty: a delay drawn uniformly from 0.05 to 0.15 seconds.
        std::function<double()> randomAnimationDelay;
        // Empty: a sleep on `clock`'s continuous timeline.
        SleepUntilDeadline sleepUntilDeadline;
    };

    static std::shared_ptr<ApplicationLaunchFeedback> make(Environment environment);

    ~ApplicationLaunchFeedback();
    ApplicationLaunchFeedback(const ApplicationLaunchFeedback&) = delete;
    ApplicationLaunchFeedback& operator=(const ApplicationLaunchFeedback&) = delete;

    // Call right before opening the bundle. No request: a launch of it is already shown.
    std::optional<Request> beginLaunch(const Url& bundleURL);
    // Call when opening the bundle answered a running application.
    void attachOpenedApplication(const platform::RunningApplicationRef& application,
                                 const std::optional<Request>& request);
    // Call when the action ended without opening the application.
    void endLaunch(const std::optional<Request>& request);
    // Call with every running-application list passed on to the palettes, in the monitor's order.
    void updateRunningApplications(const std::vector<RunningApplicationDescriptor>& descriptors);

    // A tracked launch answers for itself, both ways; otherwise `fallback`. Reads `launches`.
    bool isLaunchingApplication(const std::optional<Url>& bundleURL, bool fallback) const;
    // Seconds to wait before the launch animation starts; 0 when none is set. Reads `animationDelays`.
    double animationDelay(const std::optional<RunningApplicationIdentity>& identity) const;

    const Launches& launches() const { return launches_.get(); }
    const AnimationDelays& animationDelays() const { return animationDelays_.delays(); }

    // Empty restores the system's random delay.
    void setRandomAnimationDelay(std::function<double()> delay) { animationDelays_.setRandomDelay(std::move(delay)); }
    void setSleepUntilDeadline(SleepUntilDeadline sleep) { sleepUntilDeadline_ = std::move(sleep); }

private:
    explicit ApplicationLaunchFeedback(Environment environment);

    static Task<void> runTimeLimit(std::weak_ptr<ApplicationLaunchFeedback> weak, Url url, Request request,
                                   ContinuousInstant deadline, SleepUntilDeadline sleep);

    const Launch* currentLaunch(const Request& request) const;
    // One notifying mutation of the launch of `request`; nothing when it has gone or was replaced.
    void mutateLaunch(const Request& request, const std::function<void(Launch&)>& edit);
    void settleLaunch(const Request& request);
    void timeLimitReached(const Request& request);
    void evaluateOpenedApplication(const platform::RunningApplicationRef& application, const Request& request);
    std::vector<std::shared_ptr<Connection>>
    observeOpenedApplication(const platform::RunningApplicationRef& application, const Request& request);
    void followRunningApplications(const Launch& launch, const std::vector<const RunningApplicationDescriptor*>& live);
    // The live process in `live` whose bundle is the launch's bundle; nothing when none is.
    const RunningApplicationDescriptor*
    matchingProcess(const Launch& launch, const std::vector<const RunningApplicationDescriptor*>& live) const;

    Environment environment_;
    Observed<Launches> launches_;
    LaunchAnimationDelays animationDelays_;
    SleepUntilDeadline sleepUntilDeadline_;
};

} // namespace zelmar
