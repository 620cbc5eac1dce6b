#pragma once

// SimDistributedNotifications: the session's notification centres on the simulated Mac, one bus
// for this program and the simulated processes. A post reaches the observers from the World's main
// executor; posts are recorded as "DistributedNotifications" in the call log.
// The workspace centre announces kIconAppearanceConfigurationDidChange whenever the World's icon
// appearance or its accent colour changes: folders take their tint from the accent colour here.
// The distributed centre announces kSelectedKeyboardInputSourceChanged when the keyboard's layout
// changes (WorldKeyboard).
// Main thread only; the World outlives it.

#include "platform/system/distributed_notifications.h"

#include <map>
#include <memory>
#include <utility>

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

private:
    using Key = std::pair<NotificationCenterKind, std::string>;
    void deliver(NotificationCenterKind center, std::string_view name);

    World& world_;
    std::map<Key, std::shared_ptr<Signal<>>> signals_;
    std::map<std::string, std::uint64_t, std::less<>> states_;
    ScopedConnections appearance_;
};

} // namespace zelmar::platform::sim
