#pragma once

// ZelmarVekPresentationWindowObserver follows the windows of one application for the system
// presentation monitor: window creation and focus changes on the application element, and moves,
// resizes, destruction and minimizing on each window. Every notice calls `onChange`; all but moves
// and resizes also make the next `refreshWindows` read the window list again.
// - `refreshWindows` (when `needsWindowRefresh` is set) subscribes the application and every window
//   within 0.2 s of Accessibility time and then `tracksWindowChanges`: every window is followed and
//   there is at least one. Any failure ends the refresh without tracking; what was registered stays
//   recorded and is tried again by the next refresh.
// - `stop` unregisters everything it can within 0.2 s and invalidates the access; it is final.
// ZelmarVekPresentationAXAccess is the observer's Accessibility for one process, every call bound by
// a deadline in seconds of system uptime. Main thread only.

#include "platform/apps/running_applications.h"
#include "platform/windows/accessibility.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class ZelmarVekPresentationAXAccess {
public:
    virtual ~ZelmarVekPresentationAXAccess() = default;

    virtual const platform::RunningApplicationRef& application() const = 0;
    virtual platform::AXElement element() const = 0;
    // The handler takes the notification's name.
    virtual bool start(std::function<void(std::string_view)> onNotification) = 0;
    virtual std::optional<std::vector<platform::AXElement>> readWindows(double deadline) = 0;
    virtual bool addNotification(std::string_view name, const platform::AXElement& element, double deadline) = 0;
    virtual bool removeNotification(std::string_view name, const platform::AXElement& element, double deadline) = 0;
    virtual void invalidate() = 0;
};

// What the system presentation monitor needs of a window observer.
class PresentationWindowObserving {
public:
    virtual ~PresentationWindowObserving() = default;

    virtual void setNeedsWindowRefresh() = 0;
    virtual bool stopped() const = 0;
    virtual bool tracksWindowChanges() const = 0;
    virtual void refreshWindows() = 0;
    virtual void stop() = 0;
    virtual bool processHasTerminated() const = 0;
};

class ZelmarVekPresentationWindowObserver final
    : public PresentationWindowObserving,
      public std::enable_shared_from_this<ZelmarVekPresentationWindowObserver> {
public:
    struct Subscription {
        platform::AXElement element;
        std::set<std::string, std::less<>> names;
    };

    // None when the access cannot start observing.
    static std::shared_ptr<ZelmarVekPresentationWindowObserver>
    create(std::unique_ptr<ZelmarVekPresentationAXAccess> access, std::function<void()> onChange,
           std::function<double()> uptime);
    ~ZelmarVekPresentationWindowObserver() override;
    ZelmarVekPresentationWindowObserver(const ZelmarVekPresentationWindowObserver&) = delete;
    ZelmarVekPresentationWindowObserver& operator=(const ZelmarVekPresentationWindowObserver&) = delete;

    void setNeedsWindowRefresh() override { needsWindowRefresh_ = true; }
    bool needsWindowRefresh() const { return needsWindowRefresh_; }
    bool stopped() const override { return stopped_; }
    bool tracksWindowChanges() const override { return tracksWindowChanges_; }
    void refreshWindows() override;
    void stop() override;
    bool processHasTerminated() const override;

    const Subscription& applicationSubscription() const { return applicationSubscription_; }
    const std::vector<Subscription>& windowSubscriptions() const { return windowSubscriptions_; }

private:
    ZelmarVekPresentationWindowObserver(std::unique_ptr<ZelmarVekPresentationAXAccess> access,
                                        std::function<void()> onChange, std::function<double()> uptime);

    void handleNotification(std::string_view name);
    bool subscribe(std::span<const std::string_view> names, Subscription& subscription, double deadline);
    void unsubscribe(Subscription& subscription, double deadline);

    std::unique_ptr<ZelmarVekPresentationAXAccess> access_;
    std::function<void()> onChange_;
    std::function<double()> uptime_;
    Subscription applicationSubscription_;
    std::vector<Subscription> windowSubscriptions_;
    bool needsWindowRefresh_ = true;
    bool stopped_ = false;
    bool tracksWindowChanges_ = false;
};

} // namespace zelmar
