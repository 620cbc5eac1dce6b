#include "running/launch_tracking.h"

namespace zelmar {

struct LaunchTracking::State {
    Executor* main;
    LaunchTrackingHooks hooks;
    Signposter signposter;
    Launches launches;
};

LaunchTracking::LaunchTracking(Executor& main, LaunchTrackingHooks hooks, Signposter signposter)
    : state_(std::make_shared<State>(State{&main, std::move(hooks), signposter, {}})) {}

LaunchTracking::~LaunchTracking() = default;

bool LaunchTracking::trackLaunch(const RunningApplicationIdentity&, const platform::RunningApplicationRef&,
                                 const std::optional<WallDate>&, bool) {
    return false;
}

void LaunchTracking::pruneLaunches(const IdentitySet&) {}

void LaunchTracking::completeLaunch(const RunningApplicationIdentity&) {}

void LaunchTracking::finishLaunchesOfApplication(const platform::RunningApplicationRef&) {}

void LaunchTracking::cancelTimeoutTasks() {}

ContinuousInstant LaunchTracking::launchDeadline(const std::optional<WallDate>&) const {
    return state_->hooks.monotonicNow() + kLaunchTimeLimit;
}

const LaunchTracking::Launches& LaunchTracking::applicationLaunches() const {
    return state_->launches;
}

} // namespace zelmar
