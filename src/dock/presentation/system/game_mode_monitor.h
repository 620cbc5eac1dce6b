#pragma once

// GameModeMonitor reads Game Mode from the Darwin notice the system posts when it changes: while
// observing it holds one registration by token and reads the notice's state word (0 off, 1 on;
// anything else, or a failed read, reads as off with a log line on "windows"). A notice for a
// token no longer held does nothing. Without a notification name nothing is ever registered.
// Main thread only; created through `create` (the notice handler holds it weakly).

#include "dock/presentation/system/game_mode_monitoring.h"

#include "platform/system/distributed_notifications.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class GameModeMonitor final : public GameModeMonitoring, public std::enable_shared_from_this<GameModeMonitor> {
public:
    static constexpr const char* kNotificationName = "com.apple.system.console_mode_changed";

    // Without a notification centre, as without a name, nothing is registered.
    static std::shared_ptr<GameModeMonitor> create(std::shared_ptr<platform::DistributedNotifications> notifications,
                                                   std::optional<std::string> notificationName);
    ~GameModeMonitor() override;
    GameModeMonitor(const GameModeMonitor&) = delete;
    GameModeMonitor& operator=(const GameModeMonitor&) = delete;

    void setOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }
    void setMonitoring(bool monitoring) override;
    bool isActive() const override { return isActive_; }
    std::int32_t token() const { return token_; }

private:
    GameModeMonitor(std::shared_ptr<platform::DistributedNotifications> notifications,
                    std::optional<std::string> notificationName)
        : notifications_(std::move(notifications)), notificationName_(std::move(notificationName)) {}

    void handleNotice(std::int32_t token);
    void readState();

    std::shared_ptr<platform::DistributedNotifications> notifications_;
    std::function<void()> onChange_;
    bool isActive_ = false;
    std::optional<std::string> notificationName_;
    std::int32_t token_ = -1;
};

} // namespace zelmar
