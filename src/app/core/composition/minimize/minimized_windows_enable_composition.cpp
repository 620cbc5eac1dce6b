/*
 * Connects the enable coordinator to platform permissions, stored requests and the palette list.
 * The operations are closures over shared handles; the two permission requests are coroutine
 * tasks, while the access checks answer directly. Requests saved in the user defaults are read
 * back at creation, and palette changes arrive later through the apply function.
 */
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

// The shared pointer and the callback are taken by value, so the suspended coroutine keeps its own
// copies. The Expected error becomes an exception here, because a Task<void> has no value to carry
// it in; a cancellation keeps a type of its own so that callers can tell it apart.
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
makeMinimizedWindowsEnableCoordinator(const CompositionRuntime& runtime, Executor& permissionStatus,
                                      const StoreSubgraph& store, const AccessibilityPermission& accessibility) {
    const platform::Host& host = runtime.host;
    // The checks keep the executor's address, so it must outlive the copies held by the closures
    // below.
    const settings::PermissionChecks checks{host.permissions, host.runningApplications, host.workspace,
                                            &permissionStatus};
    settings::ZelmarVekMinimizedWindowsEnableCoordinator::Operations operations;
    operations.screenRecordingAccess = [permissions = host.permissions] {
        return permissions->preflightScreenCapture();
    };
    operations.accessibilityAccess = [permissions = host.permissions] { return permissions->isAccessibilityTrusted(); };
    operations.requestScreenRecording = [checks] { return askScreenRecording(checks); };
    operations.requireAccessibility = [coordinator = accessibility.coordinator](std::function<void()> proceed) {
        return authorizeForMinimizedWindows(coordinator, std::move(proceed));
    };
    operations.saveRequests = [defaults =
                                   store.userDefaults](const std::vector<MinimizedWindowsEnableRequest>& requests) {
        // Without user defaults nothing is written and the answer is false.
        return defaults && writePendingMinimizedWindowsEnableRequests(*defaults, requests);
    };
    // Stays empty without user defaults, so the coordinator starts with no pending requests.
    std::vector<MinimizedWindowsEnableRequest> stored;
    if (store.userDefaults) {
        stored = readPendingMinimizedWindowsEnableRequests(*store.userDefaults);
    }
    return settings::ZelmarVekMinimizedWindowsEnableCoordinator::create(
        settings::ZelmarVekPermissionsModel::create(settings::systemPermissionOperations(checks)),
        std::move(operations), std::move(stored), runtime.main);
}

void minimizedWindowsEnableApply(const ZelmarStore& store,
                                 settings::ZelmarVekMinimizedWindowsEnableCoordinator& coordinator) {
    std::set<Uuid> all;
    std::set<Uuid> configured;
    for (const PaletteConfiguration& palette : store.palettes()) {
        all.insert(palette.id);
        // `configured` is a subset of `all`: a palette with the setting off is still passed as
        // existing.
        if (palette.showsMinimizedWindows) {
            configured.insert(palette.id);
        }
    }
    // Only the palettes are followed; what the coordinator reads and writes in turn is its own.
    withoutObservationTracking([&] { coordinator.updatePalettes(all, configured); });
}

} // namespace zelmar::app
