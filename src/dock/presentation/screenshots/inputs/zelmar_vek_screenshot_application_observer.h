#pragma once

// ZelmarVekScreenshotApplicationObserver: an Accessibility observer of one screenshot application
// that calls `changed` for each notification it posts: a closed menu, a new window, or other
// activity. Its application element answers within 0.2 s, so a busy application holds the main
// thread no longer. Registration runs through ZelmarVekScreenshotAXSubscriptions and starts again
// when the application finishes launching or becomes active. An observer whose creation failed stays
// inert and says why once. `invalidate` (also at destruction) removes what was registered;
// `changed` is never called after. Main thread only.

#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_ax_subscriptions.h"
#include "dock/presentation/screenshots/zelmar_vek_screenshot_monitor.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/accessibility.h"

#include "foundation/observation/signal.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

class ZelmarVekScreenshotApplicationObserver
    : public std::enable_shared_from_this<ZelmarVekScreenshotApplicationObserver> {
public:
    using Changed = std::function<void(ZelmarVekScreenshotMonitor::ApplicationEvent)>;

    static std::shared_ptr<ZelmarVekScreenshotApplicationObserver>
    create(platform::Pid pid, std::shared_ptr<platform::Accessibility> accessibility,
           std::shared_ptr<platform::RunningApplications> applications, Executor& mainExecutor,
           ZelmarVekScreenshotAXSubscriptions::Schedule schedule, Changed changed);
    ~ZelmarVekScreenshotApplicationObserver();
    ZelmarVekScreenshotApplicationObserver(const ZelmarVekScreenshotApplicationObserver&) = delete;
    ZelmarVekScreenshotApplicationObserver& operator=(const ZelmarVekScreenshotApplicationObserver&) = delete;

    void invalidate();
    bool isObserving() const { return static_cast<bool>(observer_); }
    const std::shared_ptr<ZelmarVekScreenshotAXSubscriptions>& subscriptions() const { return subscriptions_; }

private:
    ZelmarVekScreenshotApplicationObserver(std::shared_ptr<platform::Accessibility> accessibility, Changed changed)
        : accessibility_(std::move(accessibility)), changed_(std::move(changed)) {}
    void open(platform::Pid pid, const std::shared_ptr<platform::RunningApplications>& applications,
              Executor& mainExecutor, ZelmarVekScreenshotAXSubscriptions::Schedule schedule);
    void observeReadiness(const std::shared_ptr<platform::RunningApplications>& applications, platform::Pid pid,
                          Executor& mainExecutor);

    std::shared_ptr<platform::Accessibility> accessibility_;
    Changed changed_;
    std::shared_ptr<platform::AXObserver> observer_;
    platform::AXElement element_;
    std::shared_ptr<ZelmarVekScreenshotAXSubscriptions> subscriptions_;
    std::vector<Connection> readiness_;
    platform::RunningApplicationRef readinessApplication_;
};

} // namespace zelmar
