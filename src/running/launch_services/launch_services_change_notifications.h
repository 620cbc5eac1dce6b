#pragma once

// LaunchServicesChangeNotifications: the one notification block the private registry schedules on
// the main queue, and the handler it calls.
//
// - `start` schedules the block and enables the codes the monitor follows; the handler is called on
//   the main thread, with a Boolean for an attention event (code 563) and nothing for any other
//   change or for a malformed attention event (logged). A second start keeps the first handler.
// - Once `stop` runs, or the notifications are destroyed (which unschedules a block still
//   scheduled), no handler is called again, not even for a notification already queued.
// Not thread-safe: the registry worker serializes every call. The block itself uses only what it
// captured at start.

#include "foundation/async/executors/executor.h"
#include "model/applications/running_application_identity.h"
#include "platform/apps/private_application_services.h"
#include "running/launch_services/launch_services_binding.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class LaunchServicesChangeNotifications {
public:
    using ChangeHandler = std::function<void(RunningApplicationSerialNumber, std::optional<bool> wantsAttention)>;

    // Both are borrowed: the binding outlives the notifications, `mainQueue` their blocks.
    LaunchServicesChangeNotifications(const LaunchServicesBinding& binding, Executor& mainQueue)
        : binding_(binding), mainQueue_(mainQueue) {}
    ~LaunchServicesChangeNotifications();
    LaunchServicesChangeNotifications(const LaunchServicesChangeNotifications&) = delete;
    LaunchServicesChangeNotifications& operator=(const LaunchServicesChangeNotifications&) = delete;

    bool start(ChangeHandler handler);
    void stop();
    bool isObserving() const { return token_.has_value(); }

private:
    const LaunchServicesBinding& binding_;
    Executor& mainQueue_;
    std::shared_ptr<platform::private_ls::NotificationBlock> block_;
    std::optional<platform::private_ls::NotificationToken> token_;
};

} // namespace zelmar
