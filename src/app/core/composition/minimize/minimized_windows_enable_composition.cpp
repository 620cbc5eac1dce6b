#include "app/core/composition/minimize/minimized_windows_enable_composition.h"

#include "settings/permissions/permission_checks.h"

#include "foundation/async/cancellation.h"
#include "foundation/observation/observation_tracking.h"

#include <stdexcept>

namespace zelmar::app {

namespace {

// The answer is judged by the coordinator's next read.
Task<void> askScreenRecording(settings::PermissionChecks checks) {
    (void)co_await settings::requestScreenRecordingPermission(checks);
}

} // namespace

Task<void> authorizeForMinimizedWindows(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> coordinator,
                                        std::function<void()> proceed) {
    const Expected<void, Error> authorized = co_await ZelmarVekAccessibilityPermissionCoordinator::authorize(
        coordinator, {ZelmarVekAccessibilityPermissionPurpose::Kind::minimizedWindows, {}}, std::move(proceed));
    if (!authorized) {
        if (isCancellation(authorized.error())) {
            throw CancellationError();
        }
        throw std::runtime_error(authorized.error().localizedDescription());
    }
}

std::shared_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator>
makeMinimizedWindowsEnableCoordinator(AppComponents& c, const platform::Host& host, Executor& main) {
    const settings::PermissionChecks checks{host.permissions, host.runningApplications, host.workspace,
                                            c.queues->permissionStatusExecutor};
    if (!c.authorizeAccessibilityForMinimizedWindows && c.accessibilityPermission) {
        c.authorizeAccessibilityForMinimizedWindows =
            [coordinator = c.accessibilityPermission->coordinator](std::function<void()> proceed) {
                return authorizeForMinimizedWindows(coordinator, std::move(proceed));
            };
    }
    settings::ZelmarVekMinimizedWindowsEnableCoordinator::Operations operations;
    operations.screenRecordingAccess = [permissions = host.permissions] {
        return permissions->preflightScreenCapture();
    };
    operations.accessibilityAccess = [permissions = host.permissions] { return permissions->isAccessibilityTrusted(); };
    operations.requestScreenRecording = [checks] { return askScreenRecording(checks); };
    operations.requireAccessibility = [&c](std::function<void()> proceed) {
        return c.authorizeAccessibilityForMinimizedWindows(std::move(proceed));
    };
    operations.saveRequests = [defaults =
                                   c.store.userDefaults](const std::vector<MinimizedWindowsEnableRequest>& requests) {
        return defaults && writePendingMinimizedWindowsEnableRequests(*defaults, requests);
    };
    std::vector<MinimizedWindowsEnableRequest> stored;
    if (c.store.userDefaults) {
        stored = readPendingMinimizedWindowsEnableRequests(*c.store.userDefaults);
    }
    return settings::ZelmarVekMinimizedWindowsEnableCoordinator::create(
        settings::ZelmarVekPermissionsModel::create(settings::systemPermissionOperations(checks)),
        std::move(operations), std::move(stored), main);
}

void minimizedWindowsEnableApply(AppComponents& c) {
    std::set<Uuid> all;
    std::set<Uuid> configured;
    for (const PaletteConfiguration& palette : c.store.store->palettes()) {
        all.insert(palette.id);
        if (palette.showsMinimizedWindows) {
            configured.insert(palette.id);
        }
    }
    // Only the palettes are followed; what the coordinator reads and writes in turn is its own.
    withoutObservationTracking([&] { c.minimizedWindowsEnableCoordinator->updatePalettes(all, configured); });
}

} // namespace zelmar::app
