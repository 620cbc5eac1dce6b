/*
 * Keeps a cached on/off answer in step with a Darwin notice, using a registration token both as
 * the handle and as the sign that monitoring is on. Turning monitoring on registers and then reads
 * the state word once; each later notice goes through handleNotice, which reads it again and runs
 * the change callback if the answer differs. Turning it off gives the token back and clears the
 * answer.
 */
#include "dock/presentation/system/game_mode_monitor.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

std::shared_ptr<GameModeMonitor>
GameModeMonitor::create(std::shared_ptr<platform::DistributedNotifications> notifications,
                        std::optional<std::string> notificationName) {
    return std::shared_ptr<GameModeMonitor>(new GameModeMonitor(std::move(notifications), std::move(notificationName)));
}

GameModeMonitor::~GameModeMonitor() {
    // Only the switch-off branch runs here; it needs no weak pointer to this object, which can no
    // longer be locked during destruction.
    setMonitoring(false);
}

void GameModeMonitor::setMonitoring(bool monitoring) {
    if (monitoring) {
        // A held token makes a repeated switch-on do nothing, so there is never a second
        // registration whose token would be lost.
        if (token_ != -1 || !notificationName_ || !notifications_) {
            return;
        }
        const platform::DarwinRegistration registration =
            notifications_->registerDarwin(*notificationName_, [weak = weak_from_this()](std::int32_t token) {
                if (const std::shared_ptr<GameModeMonitor> self = weak.lock()) {
                    self->handleNotice(token);
                }
            });
        if (registration.status != platform::kNotifyStatusOK) {
            Loggers::windows.error("Registering Game Mode notification %{public}s failed with status %{public}u",
                                   *notificationName_, registration.status);
            return;
        }
        token_ = registration.token;
        // A notice arrives only on a change, so the state already in force has to be read here;
        // onChange_ stays silent for it.
        readState();
        return;
    }
    // The token is cleared before the cancel, so a notice still on its way for the old
    // registration fails the comparison in handleNotice.
    const std::int32_t held = std::exchange(token_, -1);
    isActive_ = false;
    if (held == -1) {
        return;
    }
    if (const std::uint32_t status = notifications_->cancelDarwin(held); status != platform::kNotifyStatusOK) {
        Loggers::windows.error("Canceling Game Mode notification %{public}s with token %{public}d failed with status "
                               "%{public}u",
                               notificationName_.value_or(""), held, status);
    }
}

void GameModeMonitor::handleNotice(std::int32_t token) {
    // The second test covers a notice carrying -1 while nothing is held, which would otherwise
    // match.
    if (token != token_ || token_ == -1) {
        return;
    }
    const bool wasActive = isActive_;
    readState();
    if (isActive_ != wasActive && onChange_) {
        onChange_();
    }
}

void GameModeMonitor::readState() {
    const platform::DarwinTokenState state = notifications_->darwinTokenState(token_);
    const std::string name = notificationName_.value_or("");
    if (state.status != platform::kNotifyStatusOK) {
        Loggers::windows.error("Reading Game Mode notification %{public}s with token %{public}d failed with status "
                               "%{public}u",
                               name, token_, state.status);
        isActive_ = false;
        return;
    }
    if (state.state > 1) {
        Loggers::windows.error("Game Mode notification %{public}s with token %{public}d returned unsupported state "
                               "%{public}llu",
                               name, token_, static_cast<unsigned long long>(state.state));
    }
    // An unsupported state falls through to here as well: 2 is logged above and then reads as off.
    isActive_ = state.state == 1;
}

} // namespace zelmar
