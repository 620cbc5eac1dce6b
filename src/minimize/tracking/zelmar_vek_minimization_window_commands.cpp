#include "minimize/tracking/zelmar_vek_minimization_window_commands.h"

#include "minimize/tracking/zelmar_vek_minimization_refresh_pass.h"
#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"

#include <memory>
#include <utility>

namespace zelmar {

namespace {

using RefreshReason = ZelmarVekMinimizationRefreshPass::RefreshReason;

} // namespace

std::string ZelmarVekMinimizationWindowCommands::windowText(const ZelmarVekMinimizedWindowID& window) const {
    return std::to_string(window.windowID) + " in PID " + std::to_string(window.processIdentifier);
}

bool ZelmarVekMinimizationWindowCommands::verifyWindowIdentity(
    const ZelmarVekMinimizationAccessibility::WindowObservation& observation,
    const ZelmarVekMinimizedWindowID& window) const {
    const auto application = monitor_.applications().find(window.processIdentifier);
    const auto launchDate =
        application == monitor_.applications().end() ? std::nullopt : application->second.application.launchDate;
    if (launchDate != window.processLaunchDate || !monitor_.identityBridge()) {
        return false;
    }
    const platform::AXWindowNumberResult number = monitor_.accessibility().windowNumber(observation.element);
    return number.error == platform::kAXErrorSuccess && number.number == window.windowID;
}

void ZelmarVekMinimizationWindowCommands::performSetMinimized(const ZelmarVekMinimizedWindowID& window,
                                                              std::function<void(bool)> completion, bool minimized,
                                                              bool focusOnRestore) {
    monitor_.endPendingOperation(window, false);
    const auto tracked = monitor_.windows().find(window);
    if (tracked == monitor_.windows().end() || !verifyWindowIdentity(tracked->second, window)) {
        monitor_.log("Refused minimization operation for invalid window " + windowText(window), LogLevel::error);
        completion(false);
        return;
    }
    const platform::AXElement element = tracked->second.element;
    monitor_.applyMessagingTimeout(element, true, commandTimeout);
    const platform::AXError result =
        monitor_.accessibility().setAttribute(element, platform::kAXMinimizedAttribute, platform::AXValue(minimized));
    monitor_.restoreObservationTimeout(element);
    ZelmarVekMinimizationRefreshPass refresh(monitor_);
    if (result != platform::kAXErrorSuccess) {
        monitor_.log(std::string("AXMinimized=") + (minimized ? "true" : "false") + " failed for window " +
                         windowText(window) + ", error " + std::to_string(result),
                     LogLevel::error);
        refresh.refreshWindows(window.processIdentifier, RefreshReason::changed);
        completion(false);
        return;
    }
    const std::uint64_t serial = monitor_.nextOperationSerial();
    const std::weak_ptr<ZelmarVekMinimizationAccessibility> weakMonitor = monitor_.weak_from_this();
    Timer deadline = monitor_.runLoop()->addTimer(
        monitor_.clock(), monitor_.clock().now() + confirmationDeadline,
        [weakMonitor, window, serial] {
            if (const auto monitor = weakMonitor.lock()) {
                ZelmarVekMinimizationWindowCommands(*monitor).deadlinePassed(window, serial);
            }
        },
        RunLoopModes::common());
    monitor_.setPendingOperation(window,
                                 {minimized, focusOnRestore, std::move(completion), std::move(deadline), serial});
    refresh.refreshWindows(window.processIdentifier, RefreshReason::changed);
}

void ZelmarVekMinimizationWindowCommands::deadlinePassed(const ZelmarVekMinimizedWindowID& window,
                                                         std::uint64_t serial) {
    const auto stillPending = [&] {
        const ZelmarVekMinimizationAccessibility::PendingOperation* pending = monitor_.pendingOperation(window);
        return pending && pending->serial == serial;
    };
    if (!stillPending()) {
        return;
    }
    ZelmarVekMinimizationRefreshPass(monitor_).refreshWindows(window.processIdentifier, RefreshReason::changed);
    if (stillPending()) {
        monitor_.log("Native minimized state confirmation timed out for window " + windowText(window), LogLevel::error);
        monitor_.endPendingOperation(window, false);
    }
}

void ZelmarVekMinimizationWindowCommands::settlePendingOperation(const ZelmarVekMinimizedWindowID& window,
                                                                 bool isMinimized) {
    const ZelmarVekMinimizationAccessibility::PendingOperation* pending = monitor_.pendingOperation(window);
    if (!pending || pending->minimized != isMinimized) {
        return;
    }
    if (!pending->minimized && pending->focusOnRestore) {
        // The focus answers nothing of its own: the confirmed restore is the command's result.
        const std::uint64_t serial = pending->serial;
        performFocus(window, false);
        pending = monitor_.pendingOperation(window);
        if (!pending || pending->serial != serial) {
            return;
        }
    }
    monitor_.endPendingOperation(window, true);
}

bool ZelmarVekMinimizationWindowCommands::performFocus(const ZelmarVekMinimizedWindowID& window,
                                                       bool requiresConfirmedRestore) {
    const auto tracked = monitor_.windows().find(window);
    if (tracked == monitor_.windows().end() || tracked->second.snapshot.isMinimized ||
        !verifyWindowIdentity(tracked->second, window)) {
        monitor_.log("Refused focus for invalid or no longer restored window " + windowText(window), LogLevel::error);
        return false;
    }
    const platform::AXElement element = tracked->second.element;
    if (requiresConfirmedRestore) {
        monitor_.applyMessagingTimeout(element, true, commandTimeout);
        const platform::AXAttributeResult read =
            monitor_.accessibility().copyAttribute(element, platform::kAXMinimizedAttribute);
        monitor_.restoreObservationTimeout(element);
        const bool* minimized = read.value ? std::get_if<bool>(&*read.value) : nullptr;
        if (read.error != platform::kAXErrorSuccess || !minimized || *minimized) {
            monitor_.log("Refused focus without confirmed restored state for window " + windowText(window) +
                             ", error " + std::to_string(read.error),
                         LogLevel::error);
            return false;
        }
    }
    monitor_.applyMessagingTimeout(element, true, commandTimeout);
    const bool focused = raiseAndMakeMain(element, window);
    monitor_.restoreObservationTimeout(element);
    return focused;
}

bool ZelmarVekMinimizationWindowCommands::raiseAndMakeMain(const platform::AXElement& element,
                                                           const ZelmarVekMinimizedWindowID& window) {
    const platform::AXError raised = monitor_.accessibility().performAction(element, platform::kAXRaiseAction);
    if (raised != platform::kAXErrorSuccess) {
        monitor_.log("AXRaise failed for restored window " + windowText(window) + ", error " + std::to_string(raised),
                     LogLevel::error);
    }
    const platform::AXError main =
        monitor_.accessibility().setAttribute(element, platform::kAXMainAttribute, platform::AXValue(true));
    if (main != platform::kAXErrorSuccess && main != platform::kAXErrorAttributeUnsupported) {
        monitor_.log("AXMain failed for restored window " + windowText(window) + ", error " + std::to_string(main),
                     LogLevel::error);
    }
    const auto fatal = [](platform::AXError error) {
        return error == platform::kAXErrorInvalidUIElement || error == platform::kAXErrorAPIDisabled;
    };
    return !fatal(raised) && !fatal(main);
}

} // namespace zelmar
