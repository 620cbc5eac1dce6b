/*
 * Listens to one process's accessibility notifications and passes them to a callback as screenshot
 * events. create builds the object and then calls open, which sets up the application element, the
 * AX observer and the subscriptions in that order, each step needing the one before. Changes in
 * the application's readiness restart the subscriptions. invalidate takes all of this down again
 * and also runs from the destructor.
 */
#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_application_observer.h"

#include "foundation/logging/loggers.h"

namespace zelmar {
namespace {

// In seconds; limits how long a call to an unresponsive application can block.
constexpr double kMessagingTimeout = 0.2;

// Matches whole names only: "AXWindowCreated" gives windowCreated, while a name such as
// "AXMenuOpened" falls through to other.
ZelmarVekScreenshotMonitor::ApplicationEvent eventNamed(std::string_view notification) {
    using Event = ZelmarVekScreenshotMonitor::ApplicationEvent;
    return notification == "AXMenuClosed"      ? Event::menuClosed
           : notification == "AXWindowCreated" ? Event::windowCreated
                                               : Event::other;
}

} // namespace

std::shared_ptr<ZelmarVekScreenshotApplicationObserver> ZelmarVekScreenshotApplicationObserver::create(
    platform::Pid pid, std::shared_ptr<platform::Accessibility> accessibility,
    std::shared_ptr<platform::RunningApplications> applications, Executor& mainExecutor,
    ZelmarVekScreenshotAXSubscriptions::Schedule schedule, Changed changed) {
    std::shared_ptr<ZelmarVekScreenshotApplicationObserver> observer(
        new ZelmarVekScreenshotApplicationObserver(std::move(accessibility), std::move(changed)));
    // Kept out of the constructor because open uses weak_from_this, which is empty until a
    // shared_ptr owns the object. If open gives up, the caller still gets a non-null observer, but
    // one that delivers no events.
    observer->open(pid, applications, mainExecutor, std::move(schedule));
    return observer;
}

ZelmarVekScreenshotApplicationObserver::~ZelmarVekScreenshotApplicationObserver() {
    invalidate();
}

void ZelmarVekScreenshotApplicationObserver::open(platform::Pid pid,
                                                  const std::shared_ptr<platform::RunningApplications>& applications,
                                                  Executor& mainExecutor,
                                                  ZelmarVekScreenshotAXSubscriptions::Schedule schedule) {
    element_ = accessibility_->applicationElement(pid);
    // Set before any notification is added, so that those requests are already bounded.
    if (const platform::AXError status = accessibility_->setMessagingTimeout(element_, kMessagingTimeout);
        status != platform::kAXErrorSuccess) {
        Loggers::dock.error("Setting screenshot AX timeout failed, PID=%{public}d, status=%{public}d", pid, status);
        return;
    }
    platform::AXObserverResult created = accessibility_->createObserver(
        pid, [weak = weak_from_this()](const platform::AXElement&, std::string_view notification) {
            const auto self = weak.lock();
            if (self && self->changed_) {
                // Called through a copy because the callback may lead to invalidate, which clears
                // changed_ and would destroy the function while it runs.
                const Changed changed = self->changed_;
                changed(eventNamed(notification));
            }
        });
    if (created.error != platform::kAXErrorSuccess || !created.observer) {
        Loggers::dock.error("Creating screenshot AX observer failed, PID=%{public}d, status=%{public}d", pid,
                            created.error);
        return;
    }
    observer_ = std::move(created.observer);
    // The subscriptions decide which names to add and when; this closure only carries out one
    // addition. After invalidate it reports an invalid observer instead of using a released one.
    subscriptions_ = ZelmarVekScreenshotAXSubscriptions::create(
        pid,
        [weak = weak_from_this()](const std::string& notification) {
            const auto self = weak.lock();
            if (!self || !self->observer_) {
                return platform::kAXErrorInvalidUIElementObserver;
            }
            return self->accessibility_->addNotification(self->observer_, self->element_, notification);
        },
        std::move(schedule));
    accessibility_->addToRunLoop(observer_, nullptr);
    // Needs subscriptions_ to exist, since the handlers take a weak reference to it. The first
    // restart comes last, when the run loop source and the readiness handlers are in place.
    observeReadiness(applications, pid, mainExecutor);
    subscriptions_->restart();
}

void ZelmarVekScreenshotApplicationObserver::observeReadiness(
    const std::shared_ptr<platform::RunningApplications>& applications, platform::Pid pid, Executor& mainExecutor) {
    readinessApplication_ = applications ? applications->runningApplication(pid) : nullptr;
    // Without a running application to watch, the restart at the end of open is the only one
    // requested here.
    if (!readinessApplication_) {
        return;
    }
    using Property = platform::RunningApplicationProperty;
    for (const Property property : {Property::isFinishedLaunching, Property::isActive}) {
        readiness_.push_back(applications->observe(readinessApplication_, property,
                                                   [&mainExecutor, property, application = readinessApplication_,
                                                    subscriptions = std::weak_ptr(subscriptions_)] {
                                                       // The property is read when the posted task runs,
                                                       // not when the change is reported. An application
                                                       // that became active and inactive again before then
                                                       // causes no restart. The weak reference makes a late
                                                       // task harmless once the subscriptions are gone.
                                                       mainExecutor.post([property, application, subscriptions] {
                                                           const bool ready = property == Property::isFinishedLaunching
                                                                                  ? application->isFinishedLaunching
                                                                                  : application->isActive;
                                                           if (const auto alive = subscriptions.lock();
                                                               alive && ready) {
                                                               alive->restart();
                                                           }
                                                       });
                                                   }));
    }
}

// Callbacks and readiness handlers go first, then the subscriptions stop, so that nothing new is
// added while names are being removed. A second call finds observer_ null and skips the removal.
void ZelmarVekScreenshotApplicationObserver::invalidate() {
    changed_ = nullptr;
    readiness_.clear();
    readinessApplication_.reset();
    if (subscriptions_) {
        subscriptions_->stop();
    }
    if (const std::shared_ptr<platform::AXObserver> observer = std::exchange(observer_, nullptr)) {
        for (const std::string& name :
             subscriptions_ ? subscriptions_->teardownNotifications() : std::set<std::string>{}) {
            const platform::AXError status = accessibility_->removeNotification(observer, element_, name);
            // Either status can simply mean that the registration or the application is already
            // gone, hence the debug level. No failure ends the loop, so the remaining names are
            // still tried and the observer is still invalidated.
            if (status == platform::kAXErrorNotificationNotRegistered || status == platform::kAXErrorCannotComplete) {
                Loggers::dock.debug(
                    "Screenshot AX subscription already unavailable, notification=%{public}s, status=%{public}d", name,
                    status);
            } else if (status != platform::kAXErrorSuccess) {
                Loggers::dock.error("Removing screenshot AX notification %{public}s failed, status=%{public}d", name,
                                    status);
            }
        }
        accessibility_->invalidate(observer);
    }
}

} // namespace zelmar
