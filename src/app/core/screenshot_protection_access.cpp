/*
 * Wires the screenshot coordinator to its collaborators through closures and converts the
 * platform's application list into the coordinator's form. One function wraps a ready monitor into
 * start, update and stop callbacks; another creates such a monitor from host facilities, with a
 * callback leading back to the Dock settings. The closures share ownership of the monitor, while
 * the reservation and the settings are held weakly and may be destroyed first.
 */
#include "app/core/screenshot_protection_access.h"

#include "dock/presentation/screenshots/screenshot_monitor_access.h"

#include "foundation/logging/loggers.h"

namespace zelmar::app {

ZelmarVekScreenshotCoordinator::Access
screenshotProtectionAccess(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                           std::shared_ptr<ZelmarVekScreenshotMonitor> monitor) {
    ZelmarVekScreenshotCoordinator::Access access;
    // The weak pointer is passed on unlocked, so holding the access does not keep the reservation
    // alive.
    access.prepareTiming = [reservation = std::move(reservation)] {
        return ZelmarVekDockReservationCoordinator::prepareScreenshotTimingWhenSettled(reservation);
    };
    // This closure and the two below each copy the shared pointer, which keeps the monitor alive
    // as long as one of them exists. They dereference it unchecked, so it must not be null.
    access.start = [monitor](ZelmarVekScreenshotCoordinator::Applications applications) {
        monitor->start(applications);
    };
    access.update = [monitor](ZelmarVekScreenshotCoordinator::Applications applications) {
        monitor->update(applications);
    };
    access.stop = [monitor] { monitor->stop(); };
    return access;
}

std::shared_ptr<ZelmarVekScreenshotMonitor>
makeScreenshotMonitor(const platform::Host& host, std::weak_ptr<ZelmarVekDockSettingsController> dockSettings,
                      Clock& clock, Executor& mainExecutor) {
    // The struct receives the addresses of the clock and the executor, so both must outlive its
    // users.
    ScreenshotSystem system{host.processTable,  host.processControl,      host.permissions, host.eventTaps,
                            host.accessibility, host.runningApplications, &clock,           &mainExecutor};
    // Without system information the tool path keeps its default value.
    if (host.systemInfo) {
        system.captureToolPath = host.systemInfo->systemPath(ZelmarVekScreenshotMonitor::kCaptureToolPath).string();
    }
    return ZelmarVekScreenshotMonitor::create(
        screenshotMonitorAccess(system), ZelmarVekScreenshotMonitor::supportedApplications(),
        [dockSettings = std::move(dockSettings)](bool concealed) {
            // Once the settings are gone, a report is dropped without a log line.
            const auto settings = dockSettings.lock();
            if (!settings) {
                return;
            }
            if (const Expected<void, Error> hidden = settings->setScreenshotCaptureActive(concealed); !hidden) {
                Loggers::dock.error("Updating screenshot Dock concealment failed: %{public}@", hidden.error());
            }
        },
        mainExecutor, system.captureToolPath);
}

ZelmarVekScreenshotCoordinator::Applications
screenshotRunningApplications(const platform::RunningApplications& applications) {
    ZelmarVekScreenshotCoordinator::Applications running;
    for (const platform::RunningApplicationRef& application : applications.runningApplications()) {
        if (!application->isTerminated && application->processIdentifier >= 1) {
            // A missing executable path is passed on as nullopt, which keeps it distinct from an
            // empty path.
            running.push_back(
                {application->processIdentifier, application->bundleIdentifier,
                 application->executablePath ? std::optional(application->executablePath->string()) : std::nullopt});
        }
    }
    return running;
}

} // namespace zelmar::app
