/*
 * Follows the windows of one process through Accessibility notifications. A notification may mark
 * the window list as outdated and then calls the change handler; `refreshWindows` later rereads
 * the list and brings the subscriptions into line with it. Each subscription holds the names
 * registered so far, so an interrupted pass can be continued by a later one.
 * `tracksWindowChanges_` becomes true only when a pass gets through every step and finds at least
 * one window.
 */
#include "dock/presentation/presentation/zelmar_vek_presentation_window_observer.h"

#include <algorithm>
#include <array>

namespace zelmar {
namespace {

// In seconds, shared by all calls of one refresh or stop: a pass begun at 50.0 has until 50.2,
// however many windows there are.
constexpr double kRefreshBudget = 0.2;

constexpr std::array<std::string_view, 3> kApplicationNotifications = {platform::kAXWindowCreatedNotification,
                                                                       platform::kAXFocusedWindowChangedNotification,
                                                                       platform::kAXMainWindowChangedNotification};
constexpr std::array<std::string_view, 5> kWindowNotifications = {
    platform::kAXMovedNotification, platform::kAXResizedNotification, platform::kAXUIElementDestroyedNotification,
    platform::kAXWindowMiniaturizedNotification, platform::kAXWindowDeminiaturizedNotification};

bool contains(const std::vector<platform::AXElement>& elements, const platform::AXElement& element) {
    return std::find(elements.begin(), elements.end(), element) != elements.end();
}

} // namespace

std::shared_ptr<ZelmarVekPresentationWindowObserver>
ZelmarVekPresentationWindowObserver::create(std::unique_ptr<ZelmarVekPresentationAXAccess> access,
                                            std::function<void()> onChange, std::function<double()> uptime) {
    // The reference is taken before ownership moves into the observer; the object itself stays
    // where it is.
    ZelmarVekPresentationAXAccess& started = *access;
    std::shared_ptr<ZelmarVekPresentationWindowObserver> observer(
        new ZelmarVekPresentationWindowObserver(std::move(access), std::move(onChange), std::move(uptime)));
    // The observer owns the access, so a strong reference in this callback could keep both alive
    // in a cycle.
    const std::weak_ptr<ZelmarVekPresentationWindowObserver> weak = observer;
    if (!started.start([weak](std::string_view name) {
            if (const auto self = weak.lock()) {
                self->handleNotification(name);
            }
        })) {
        // Nothing has been subscribed, so marking it stopped makes the destructor's `stop` return
        // without any removal calls.
        observer->stopped_ = true;
        return nullptr;
    }
    return observer;
}

ZelmarVekPresentationWindowObserver::ZelmarVekPresentationWindowObserver(
    std::unique_ptr<ZelmarVekPresentationAXAccess> access, std::function<void()> onChange,
    std::function<double()> uptime)
    : access_(std::move(access)), onChange_(std::move(onChange)),
      uptime_(std::move(uptime)), applicationSubscription_{access_->element(), {}} {}

ZelmarVekPresentationWindowObserver::~ZelmarVekPresentationWindowObserver() {
    stop();
}

bool ZelmarVekPresentationWindowObserver::processHasTerminated() const {
    const platform::RunningApplicationRef& application = access_->application();
    return !application || application->isTerminated;
}

void ZelmarVekPresentationWindowObserver::handleNotification(std::string_view name) {
    if (stopped_) {
        return;
    }
    // A move or resize changes what the windows cover, not which windows there are.
    if (name != platform::kAXMovedNotification && name != platform::kAXResizedNotification) {
        // The flag is set before the handler runs, so a handler that calls `refreshWindows`
        // directly gets a fresh list.
        needsWindowRefresh_ = true;
    }
    if (onChange_) {
        onChange_();
    }
}

void ZelmarVekPresentationWindowObserver::refreshWindows() {
    if (stopped_ || !needsWindowRefresh_) {
        return;
    }
    // Cleared before any call, so a notification arriving during the pass can request another. A
    // pass that ends early leaves tracking off.
    needsWindowRefresh_ = false;
    tracksWindowChanges_ = false;
    const double deadline = uptime_() + kRefreshBudget;
    // Subscribing before reading means a window created in between is still announced.
    if (!subscribe(kApplicationNotifications, applicationSubscription_, deadline)) {
        return;
    }
    const std::optional<std::vector<platform::AXElement>> windows = access_->readWindows(deadline);
    if (!windows) {
        return;
    }
    for (Subscription& subscription : windowSubscriptions_) {
        if (!contains(*windows, subscription.element)) {
            unsubscribe(subscription, deadline);
        }
    }
    std::erase_if(windowSubscriptions_, [&](const Subscription& subscription) {
        // An entry with names left is kept so that a later pass can retry: if three of five
        // removals succeed, it stays with the other two.
        return subscription.names.empty() && !contains(*windows, subscription.element);
    });
    // A window whose notices could not all be removed is still followed; it is not tracked as gone.
    if (std::any_of(windowSubscriptions_.begin(), windowSubscriptions_.end(),
                    [&](const Subscription& subscription) { return !contains(*windows, subscription.element); })) {
        return;
    }
    for (const platform::AXElement& window : *windows) {
        auto found = std::find_if(windowSubscriptions_.begin(), windowSubscriptions_.end(),
                                  [&](const Subscription& subscription) { return subscription.element == window; });
        if (found == windowSubscriptions_.end()) {
            windowSubscriptions_.push_back({window, {}});
            // Adding an element can move the vector's storage, so the iterator is taken again.
            found = std::prev(windowSubscriptions_.end());
        }
        // On failure the names registered so far stay in the entry, and the next pass adds only
        // the missing ones.
        if (!subscribe(kWindowNotifications, *found, deadline)) {
            return;
        }
    }
    tracksWindowChanges_ = !windows->empty();
}

void ZelmarVekPresentationWindowObserver::stop() {
    if (stopped_) {
        return;
    }
    // Set first, so notifications arriving during the removals are ignored and a second `stop`
    // does nothing.
    stopped_ = true;
    tracksWindowChanges_ = false;
    const double deadline = uptime_() + kRefreshBudget;
    for (Subscription& subscription : windowSubscriptions_) {
        unsubscribe(subscription, deadline);
    }
    unsubscribe(applicationSubscription_, deadline);
    // The removals need the observer, so it is invalidated after them. Names that could not be
    // removed are then simply cleared.
    access_->invalidate();
    windowSubscriptions_.clear();
    applicationSubscription_.names.clear();
}

bool ZelmarVekPresentationWindowObserver::subscribe(std::span<const std::string_view> names, Subscription& subscription,
                                                    double deadline) {
    for (const std::string_view name : names) {
        if (subscription.names.contains(name)) {
            continue;
        }
        if (!access_->addNotification(name, subscription.element, deadline)) {
            return false;
        }
        // A name is recorded only after its registration succeeded, so the set does not claim more
        // than was registered.
        subscription.names.emplace(name);
    }
    return true;
}

// Unlike `subscribe`, this goes on after a failure, and failed names stay in the set. Once the
// deadline has passed, the remaining removals fail in turn.
void ZelmarVekPresentationWindowObserver::unsubscribe(Subscription& subscription, double deadline) {
    for (auto name = subscription.names.begin(); name != subscription.names.end();) {
        if (access_->removeNotification(*name, subscription.element, deadline)) {
            name = subscription.names.erase(name);
        } else {
            ++name;
        }
    }
}

} // namespace zelmar
