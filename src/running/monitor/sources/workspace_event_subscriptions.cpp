/*
 * Connects four kinds of workspace and volume events to the handlers given at the start, and keeps
 * the connections in members so that stopping can drop them all. Only the list change is posted to
 * the executor; the others call their handler directly.
 */
#include "running/monitor/sources/workspace_event_subscriptions.h"

#include <utility>

namespace zelmar {

void WorkspaceEventSubscriptions::start(platform::RunningApplications& workspace, platform::Volumes& volumes,
                                        Executor& mainExecutor, WorkspaceEventHandlers handlers) {
    volumeNotifications_.add(volumes.notices().connect(
        [volumesChanged = std::move(handlers.volumesChanged)](const platform::VolumeNotice&) { volumesChanged(); }));
    // The executor is captured by address, and each change posts its own copy of the handler.
    runningApplicationsObservation_ = workspace.runningApplicationsChanged().connect(
        [listChanged = std::move(handlers.listChanged), executor = &mainExecutor] { executor->post(listChanged); });
    platform::ApplicationMessages& messages = workspace.applicationMessages();
    // Held in a local because two connections use it: launches pass it as it is, terminations
    // through a wrapper that drops the application argument.
    const auto launchingOrTerminated = std::move(handlers.launchingOrTerminated);
    applicationMessageObservers_.add(messages.willLaunch.connect(launchingOrTerminated));
    applicationMessageObservers_.add(messages.didLaunch.connect(std::move(handlers.didLaunch)));
    applicationMessageObservers_.add(messages.didTerminate.connect(
        [launchingOrTerminated](const platform::RunningApplicationRef&) { launchingOrTerminated(); }));
}

void WorkspaceEventSubscriptions::stop() {
    runningApplicationsObservation_.disconnect();
    volumeNotifications_.clear();
    applicationMessageObservers_.clear();
}

} // namespace zelmar
