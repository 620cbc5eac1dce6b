#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_ax_subscriptions.h"

#include "platform/windows/accessibility.h"

#include "foundation/logging/loggers.h"

#include <array>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
constexpr std::array<Duration, 3> kRetryDelays = {250ms, 1s, 2s};

std::string joined(const std::deque<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += text.empty() ? name : "," + name;
    }
    return text;
}

} // namespace

std::shared_ptr<ZelmarVekScreenshotAXSubscriptions>
ZelmarVekScreenshotAXSubscriptions::create(std::int32_t pid, Subscribe subscribe, Schedule schedule) {
    return std::shared_ptr<ZelmarVekScreenshotAXSubscriptions>(
        new ZelmarVekScreenshotAXSubscriptions(pid, std::move(subscribe), std::move(schedule)));
}

ZelmarVekScreenshotAXSubscriptions::ZelmarVekScreenshotAXSubscriptions(std::int32_t pid, Subscribe subscribe,
                                                                       Schedule schedule)
    : pending_{"AXMenuOpened",           "AXMenuClosed",           "AXWindowCreated",
               "AXFocusedWindowChanged", "AXApplicationActivated", "AXApplicationDeactivated"},
      pid_(pid), subscribe_(std::move(subscribe)), schedule_(std::move(schedule)) {}

ZelmarVekScreenshotAXSubscriptions::~ZelmarVekScreenshotAXSubscriptions() {
    if (const Cancel cancel = std::exchange(cancelRetry_, nullptr)) {
        cancel();
    }
}

void ZelmarVekScreenshotAXSubscriptions::restart() {
    if (stopped_ || pending_.empty() || cancelRetry_) {
        return;
    }
    generation_ = Uuid::random();
    retryIndex_ = 0;
    registrationPass();
}

void ZelmarVekScreenshotAXSubscriptions::stop() {
    stopped_ = true;
    generation_ = Uuid::random();
    if (const Cancel cancel = std::exchange(cancelRetry_, nullptr)) {
        cancel();
    }
}

void ZelmarVekScreenshotAXSubscriptions::registrationPass() {
    while (!stopped_ && !pending_.empty()) {
        const std::string name = pending_.front();
        const std::int32_t status = subscribe_(name);
        if (status == platform::kAXErrorSuccess || status == platform::kAXErrorNotificationAlreadyRegistered) {
            teardownNotifications_.insert(name);
            pending_.pop_front();
            Loggers::dock.debug("Screenshot AX notification registered, PID=%{public}d, notification=%{public}s", pid_,
                                name);
            continue;
        }
        Loggers::dock.error("Adding screenshot AX notification %{public}s failed, PID=%{public}d, status=%{public}d",
                            name, pid_, status);
        if (status == platform::kAXErrorCannotComplete || status == platform::kAXErrorFailure) {
            teardownNotifications_.insert(name);
            scheduleRetry();
            return;
        }
        if (status == platform::kAXErrorAPIDisabled) {
            return;
        }
        pending_.pop_front();
    }
}

void ZelmarVekScreenshotAXSubscriptions::scheduleRetry() {
    if (retryIndex_ >= kRetryDelays.size()) {
        Loggers::dock.error("Screenshot AX registration recovery exhausted, PID=%{public}d, pending=%{public}s", pid_,
                            joined(pending_));
        return;
    }
    const Duration delay = kRetryDelays[retryIndex_++];
    cancelRetry_ = schedule_(delay, [weak = weak_from_this(), generation = generation_] {
        const auto self = weak.lock();
        if (self && !self->stopped_ && self->generation_ == generation) {
            self->cancelRetry_ = nullptr;
            self->registrationPass();
        }
    });
}

} // namespace zelmar
