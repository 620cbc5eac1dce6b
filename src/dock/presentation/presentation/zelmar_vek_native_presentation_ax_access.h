#pragma once

// ZelmarVekNativePresentationAXAccess: the presentation window observer's Accessibility for one
// process: its application element and one observer on the main run loop. Each call first turns
// what is left of its deadline into the element's messaging time-out, so no call outlives the
// budget; a spent budget fails the call with a log line. Failures are logged on "windows".
// `create` answers none unless this program is trusted and the process runs. Main thread only.

#include "dock/presentation/presentation/zelmar_vek_presentation_window_observer.h"

#include <functional>
#include <memory>

namespace zelmar {

class ZelmarVekNativePresentationAXAccess final : public ZelmarVekPresentationAXAccess {
public:
    // The facilities outlive the access.
    static std::unique_ptr<ZelmarVekNativePresentationAXAccess> create(platform::Pid pid,
                                                                       platform::Accessibility& accessibility,
                                                                       const platform::RunningApplications& running,
                                                                       std::function<double()> uptime);
    ~ZelmarVekNativePresentationAXAccess() override;
    ZelmarVekNativePresentationAXAccess(const ZelmarVekNativePresentationAXAccess&) = delete;
    ZelmarVekNativePresentationAXAccess& operator=(const ZelmarVekNativePresentationAXAccess&) = delete;

    const platform::RunningApplicationRef& application() const override { return application_; }
    platform::AXElement element() const override { return element_; }
    bool start(std::function<void(std::string_view)> onNotification) override;
    std::optional<std::vector<platform::AXElement>> readWindows(double deadline) override;
    bool addNotification(std::string_view name, const platform::AXElement& element, double deadline) override;
    bool removeNotification(std::string_view name, const platform::AXElement& element, double deadline) override;
    void invalidate() override;

private:
    ZelmarVekNativePresentationAXAccess(platform::RunningApplicationRef application, platform::AXElement element,
                                        platform::Accessibility& accessibility, std::function<double()> uptime);

    bool prepareBudget(const platform::AXElement& element, double deadline);
    platform::Pid pid() const { return application_->processIdentifier; }

    platform::RunningApplicationRef application_;
    platform::AXElement element_;
    platform::Accessibility& accessibility_;
    std::function<double()> uptime_;
    std::shared_ptr<platform::AXObserver> observer_;
    // Shared with the observer's callback, which may outlive a call to `invalidate`.
    std::shared_ptr<std::function<void(std::string_view)>> onNotification_;
};

} // namespace zelmar
