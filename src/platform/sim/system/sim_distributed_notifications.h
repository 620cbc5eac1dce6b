#pragma once

// SimDistributedNotifications: the session's notification centres on the simulated Mac, one bus
// for this program and the simulated processes. A post reaches the observers from the World's main
// executor; posts are recorded as "DistributedNotifications" in the call log.
// The workspace centre announces kIconAppearanceConfigurationDidChange whenever the World's icon
// appearance or its accent colour changes: folders take their tint from the accent colour here.
// The distributed centre announces kSelectedKeyboardInputSourceChanged when the keyboard's layout
// changes (WorldKeyboard).
// Darwin registrations by token fail with kNotifyStatusFailed under the fault rules
// "DistributedNotifications.registerDarwin", ".darwinTokenState" and ".cancelDarwin" (argument: the
// name); the tokens count up from 1.
// Main thread only; the World outlives it.

#include "platform/system/distributed_notifications.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::platform::sim {

class World;

class SimDistributedNotifications final : public DistributedNotifications {
public:
    explicit SimDistributedNotifications(World& world);

    Connection observe(NotificationCenterKind center, std::string name, std::function<void()> onNotice) override;
    void post(std::string_view name) override;
    void post(NotificationCenterKind center, std::string_view name) override;
    void postDarwin(std::string_view name, std::uint64_t state = 0) override;
    std::uint64_t darwinState(std::string_view name) const override;
    DarwinRegistration registerDarwin(std::string_view name, std::function<void(std::int32_t)> handler) override;
    DarwinTokenState darwinTokenState(std::int32_t token) const override;
    std::uint32_t cancelDarwin(std::int32_t token) override;
    // The names registered by token now, one entry per registration.
    std::vector<std::string> darwinRegistrations() const;

private:
    struct TokenRegistration {
        std::string name;
        Connection connection;
    };

    using Key = std::pair<NotificationCenterKind, std::string>;
    void deliver(NotificationCenterKind center, std::string_view name);

    World& world_;
    std::map<Key, std::shared_ptr<Signal<>>> signals_;
    std::map<std::string, std::uint64_t, std::less<>> states_;
    std::map<std::int32_t, TokenRegistration> tokens_;
    std::int32_t lastToken_ = 0;
    ScopedConnections appearance_;
};

} // namespace zelmar::platform::sim
