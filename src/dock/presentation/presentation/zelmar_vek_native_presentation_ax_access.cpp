/*
 * Carries out Accessibility calls for one process under a deadline set by the caller. `create`
 * checks that access is possible, `start` makes the observer, and only then can notifications be
 * added or removed. Reading windows needs no observer. Both the deadline and `uptime` must use the
 * same clock, because each operation subtracts one from the other. `invalidate` drops the observer
 * and its handler, and the destructor calls it too.
 */
#include "dock/presentation/presentation/zelmar_vek_native_presentation_ax_access.h"

#include "foundation/logging/loggers.h"

#include <string>

namespace zelmar {

std::unique_ptr<ZelmarVekNativePresentationAXAccess>
ZelmarVekNativePresentationAXAccess::create(platform::Pid pid, platform::Accessibility& accessibility,
                                            const platform::RunningApplications& running,
                                            std::function<double()> uptime) {
    if (!accessibility.isProcessTrusted()) {
        return nullptr;
    }
    platform::RunningApplicationRef application = running.runningApplication(pid);
    // Refusing a null application here lets `pid` dereference the stored reference without a
    // check.
    if (!application || application->isTerminated) {
        return nullptr;
    }
    return std::unique_ptr<ZelmarVekNativePresentationAXAccess>(new ZelmarVekNativePresentationAXAccess(
        std::move(application), accessibility.applicationElement(pid), accessibility, std::move(uptime)));
}

ZelmarVekNativePresentationAXAccess::ZelmarVekNativePresentationAXAccess(platform::RunningApplicationRef application,
                                                                         platform::AXElement element,
                                                                         platform::Accessibility& accessibility,
                                                                         std::function<double()> uptime)
    : application_(std::move(application)), element_(element), accessibility_(accessibility),
      uptime_(std::move(uptime)) {}

ZelmarVekNativePresentationAXAccess::~ZelmarVekNativePresentationAXAccess() {
    invalidate();
}

bool ZelmarVekNativePresentationAXAccess::start(std::function<void(std::string_view)> onNotification) {
    onNotification_ = std::make_shared<std::function<void(std::string_view)>>(std::move(onNotification));
    // The callback holds the handler weakly, so a notice delivered after `invalidate` finds
    // nothing to call. Locking it keeps the function alive while it runs, even if that call
    // invalidates the access.
    const std::weak_ptr<std::function<void(std::string_view)>> handler = onNotification_;
    platform::AXObserverResult created =
        accessibility_.createObserver(pid(), [handler](const platform::AXElement&, std::string_view name) {
            if (const auto current = handler.lock(); current && *current) {
                (*current)(name);
            }
        });
    // A success status without an observer is a failure too.
    if (created.error != platform::kAXErrorSuccess || !created.observer) {
        Loggers::windows.error("Creating presentation window observer for PID %{public}d failed with AX status "
                               "%{public}d",
                               pid(), created.error);
        return false;
    }
    // The observer is stored before it joins the run loop. It has no notifications yet; those are
    // registered one by one through `addNotification`.
    observer_ = std::move(created.observer);
    accessibility_.addToRunLoop(observer_, nullptr);
    return true;
}

bool ZelmarVekNativePresentationAXAccess::prepareBudget(const platform::AXElement& element, double deadline) {
    // The deadline is a point in time, not a duration: with a deadline of 100.2 and a clock at
    // 100.15, 0.05 seconds remain for this call.
    const double remaining = deadline - uptime_();
    // A time-out of zero means the default one to the Accessibility API, so a spent budget has to
    // fail here and not be passed on.
    if (remaining <= 0) {
        Loggers::windows.error("Presentation AX operation exceeded its budget for PID %{public}d", pid());
        return false;
    }
    const platform::AXError status =
        accessibility_.setMessagingTimeout(element, static_cast<double>(static_cast<float>(remaining)));
    if (status != platform::kAXErrorSuccess) {
        Loggers::windows.error("Setting presentation AX timeout for PID %{public}d failed with status %{public}d",
                               pid(), status);
        return false;
    }
    return true;
}

std::optional<std::vector<platform::AXElement>> ZelmarVekNativePresentationAXAccess::readWindows(double deadline) {
    if (!prepareBudget(element_, deadline)) {
        return std::nullopt;
    }
    const platform::AXAttributeResult result = accessibility_.copyAttribute(element_, platform::kAXWindowsAttribute);
    // An empty array is a valid answer and differs from none. A success status with a missing
    // value or another type counts as a failure, and the log line then shows the success status.
    if (result.error == platform::kAXErrorSuccess && result.value) {
        if (const auto* windows = std::get_if<std::vector<platform::AXElement>>(&*result.value)) {
            return *windows;
        }
    }
    Loggers::windows.error("Reading presentation windows for PID %{public}d failed with AX status %{public}d", pid(),
                           result.error);
    return std::nullopt;
}

bool ZelmarVekNativePresentationAXAccess::addNotification(std::string_view name, const platform::AXElement& element,
                                                          double deadline) {
    // Without an observer the call fails with no log line and without touching the time-out.
    if (!observer_ || !prepareBudget(element, deadline)) {
        return false;
    }
    const platform::AXError status = accessibility_.addNotification(observer_, element, name);
    // A notification that is already registered counts as added, so repeating a registration is
    // harmless.
    if (status == platform::kAXErrorSuccess || status == platform::kAXErrorNotificationAlreadyRegistered) {
        return true;
    }
    Loggers::windows.error("Observing presentation notification %{public}s for PID %{public}d failed with AX status "
                           "%{public}d",
                           std::string(name), pid(), status);
    return false;
}

bool ZelmarVekNativePresentationAXAccess::removeNotification(std::string_view name, const platform::AXElement& element,
                                                             double deadline) {
    if (!observer_ || !prepareBudget(element, deadline)) {
        return false;
    }
    const platform::AXError status = accessibility_.removeNotification(observer_, element, name);
    if (status == platform::kAXErrorSuccess) {
        return true;
    }
    // A missing registration or a vanished element leaves nothing to remove. Answering true lets
    // the caller drop the name instead of trying again.
    if (status == platform::kAXErrorNotificationNotRegistered || status == platform::kAXErrorInvalidUIElement) {
        Loggers::windows.debug("Presentation notification %{public}s for PID %{public}d was already absent with AX "
                               "status %{public}d",
                               std::string(name), pid(), status);
        return true;
    }
    Loggers::windows.error("Removing presentation notification %{public}s for PID %{public}d failed with AX status "
                           "%{public}d",
                           std::string(name), pid(), status);
    return false;
}

void ZelmarVekNativePresentationAXAccess::invalidate() {
    if (observer_) {
        // The member is emptied before the call, so a repeated `invalidate` finds no observer and
        // does not invalidate it twice.
        accessibility_.invalidate(std::exchange(observer_, nullptr));
    }
    onNotification_.reset();
}

} // namespace zelmar
