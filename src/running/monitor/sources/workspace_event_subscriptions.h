#pragma once

// WorkspaceEventSubscriptions: the monitor's subscriptions to the workspace (its list of running
// applications and its application messages) and to volume notices, held until `stop`.
//
// - A change of the list reaches `listChanged` in a later turn of the main executor, since the
//   workspace reports it while its list is still being changed; messages and notices arrive as
//   they are sent.
// - One handler takes the mount, unmount and rename notices alike.
// The handlers must not reach an owner that may be gone; the monitor's hold it weakly.

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"
#include "platform/apps/running_applications.h"
#include "platform/files/volumes.h"

#include <functional>

namespace zelmar {

struct WorkspaceEventHandlers {
    std::function<void()> listChanged;
    // An application will launch or has terminated.
    std::function<void()> launchingOrTerminated;
    std::function<void(const platform::RunningApplicationRef&)> didLaunch;
    std::function<void()> volumesChanged;
};

class WorkspaceEventSubscriptions {
public:
    // `mainExecutor` outlives the subscriptions and the turns they post.
    void start(platform::RunningApplications& workspace, platform::Volumes& volumes, Executor& mainExecutor,
               WorkspaceEventHandlers handlers);
    void stop();

private:
    Connection runningApplicationsObservation_;
    ScopedConnections volumeNotifications_;
    ScopedConnections applicationMessageObservers_;
};

} // namespace zelmar
