/*
 * Turns raw system answers into permission statuses and packages them as the operations a
 * permissions model calls. A status read or automation request may first open target applications,
 * then hands one job to the status queue, while a Screen Recording request goes straight to the
 * queue. Each coroutine takes its `PermissionChecks` by value, so its frame keeps the shared
 * services alive across suspensions. Cancellation is checked between steps, and a job already
 * handed to the queue is simply awaited.
 */
#include "settings/permissions/permission_checks.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"
#include "foundation/logging/loggers.h"

namespace zelmar::settings {

namespace {

// Two Apple Event results that mean access is lacking: -1743 when the user has refused, -1744 when
// consent has not been asked for yet and the query was not allowed to prompt.
constexpr platform::Permissions::OSStatus kEventNotPermitted = -1743;
constexpr platform::Permissions::OSStatus kEventWouldRequireUserConsent = -1744;

// For the checks that answer only yes or no, so `unavailable` cannot come from here.
ZelmarVekPermissionStatus statusOf(bool granted) {
    return granted ? ZelmarVekPermissionStatus::granted : ZelmarVekPermissionStatus::notGranted;
}

// An entry may be null or belong to a process that has already ended; neither counts, so an
// application that has just quit is opened again.
bool isApplicationRunning(const platform::RunningApplications& running, std::string_view bundleIdentifier) {
    for (const platform::RunningApplicationRef& application : running.runningApplications(bundleIdentifier)) {
        if (application && !application->isTerminated) {
            return true;
        }
    }
    return false;
}

// Finds the pane by comparing against each pane's own URL. The match is exact, so a URL that
// differs in a single character gives nothing and no pane opens.
std::optional<platform::PrivacyPane> paneOf(const std::string& url) {
    for (const platform::PrivacyPane pane : {platform::PrivacyPane::accessibility, platform::PrivacyPane::automation,
                                             platform::PrivacyPane::screenCapture}) {
        if (platform::privacyPaneURL(pane) == url) {
            return pane;
        }
    }
    return std::nullopt;
}

void logMissingTarget(ZelmarVekPermission permission) {
    Loggers::app.error("Missing Automation target for %{public}s", rawValue(permission));
}

} // namespace

ZelmarVekPermissionStatus automationStatus(platform::Permissions& permissions, std::string_view bundleIdentifier,
                                           bool prompting) {
    // With `prompting` true this call can last as long as the user takes to answer, which is why
    // the request path runs it on the status queue.
    const platform::Permissions::OSStatus result =
        permissions.determinePermissionToAutomate(bundleIdentifier, prompting);
    if (result == 0) {
        return ZelmarVekPermissionStatus::granted;
    }
    Loggers::app.notice("Automation permission query for %{public}s with prompting %{bool,public}d returned OSStatus "
                        "%{public}d",
                        bundleIdentifier, prompting, result);
    // Both codes are an answer from the system, so they must not fall through to `unavailable`,
    // which tells the user that the state could not be determined.
    if (result == kEventWouldRequireUserConsent || result == kEventNotPermitted) {
        return ZelmarVekPermissionStatus::notGranted;
    }
    Loggers::app.error("Could not determine Automation permission for %{public}s: OSStatus %{public}d",
                       bundleIdentifier, result);
    return ZelmarVekPermissionStatus::unavailable;
}

Task<void> launchMissingAutomationTargets(PermissionChecks checks, std::vector<ZelmarVekPermission> permissions) {
    for (const ZelmarVekPermission permission : permissions) {
        // Checked before each target, so a cancelled caller opens no further applications; those
        // already opened stay open.
        if (currentTaskIsCancelled()) {
            co_return;
        }
        const std::optional<std::string_view> target = automationTargetBundleIdentifier(permission);
        // Permissions without an automation target are skipped here, which lets a caller pass the
        // whole list. Without a `runningApplications` service a target counts as not running and
        // is opened.
        if (!target || (checks.runningApplications && isApplicationRunning(*checks.runningApplications, *target))) {
            continue;
        }
        // A missing workspace ends up as a missing location, so the `continue` below also guards
        // the dereference of `checks.workspace` further down.
        const std::optional<Url> location =
            checks.workspace ? checks.workspace->urlForApplication(*target) : std::optional<Url>();
        if (!location) {
            Loggers::app.error("Could not locate Automation target %{public}s for a permission check", *target);
            continue;
        }
        const platform::ApplicationOpenOptions background{.activates = false,
                                                          .allowsRunningApplicationSubstitution = true,
                                                          .addsToRecentItems = false,
                                                          .promptsUserIfNeeded = false};
        const Expected<platform::RunningApplicationRef, Error> opened =
            co_await checks.workspace->openApplication(*location, background);
        if (!opened) {
            // Cancellation ends the whole loop without a log line. Another failure is logged and
            // the loop goes on, so one broken target does not keep the next from being opened.
            if (isCancellation(opened.error())) {
                co_return;
            }
            Loggers::app.error("Could not launch Automation target %{public}s at %{public}s for a permission check: "
                               "%{public}@",
                               *target, location->path(), opened.error());
        }
    }
}

Task<ZelmarVekPermissionStatuses> readPermissionStatuses(PermissionChecks checks, bool launchMissingAutomationTargets) {
    if (launchMissingAutomationTargets) {
        std::vector<ZelmarVekPermission> all(kAllPermissions.begin(), kAllPermissions.end());
        // The `settings::` qualifier is needed: the bool parameter of the same name hides the
        // function here.
        co_await settings::launchMissingAutomationTargets(checks, std::move(all));
    }
    // A cancelled read returns no entries at all, which differs from reporting the permissions as
    // not granted.
    if (currentTaskIsCancelled()) {
        co_return ZelmarVekPermissionStatuses{};
    }
    // Named before the co_await: GCC 12 destroys a temporary lambda with captures twice.
    std::function<ZelmarVekPermissionStatuses()> read = [permissions = checks.permissions] {
        // All four are read in one job, and both automation queries pass false, so a status read
        // brings up no consent prompt.
        return ZelmarVekPermissionStatuses{
            {ZelmarVekPermission::accessibility, statusOf(permissions->isAccessibilityTrusted())},
            {ZelmarVekPermission::finderAutomation, automationStatus(*permissions, "com.apple.finder", false)},
            {ZelmarVekPermission::shortcutsAutomation,
             automationStatus(*permissions, "com.apple.shortcuts.events", false)},
            {ZelmarVekPermission::screenRecording, statusOf(permissions->preflightScreenCapture())},
        };
    };
    co_return co_await performOnQueue(checks.statusQueue, std::move(read));
}

Task<ZelmarVekPermissionStatus> requestAutomationPermission(PermissionChecks checks, ZelmarVekPermission permission) {
    const std::optional<std::string_view> target = automationTargetBundleIdentifier(permission);
    if (!target) {
        logMissingTarget(permission);
        co_return ZelmarVekPermissionStatus::unavailable;
    }
    if (currentTaskIsCancelled()) {
        co_return ZelmarVekPermissionStatus::unavailable;
    }
    std::vector<ZelmarVekPermission> only(1, permission);
    // The outcome of the launch is not returned. If the target could not be opened, the query
    // below still runs and its result decides the status.
    co_await launchMissingAutomationTargets(checks, std::move(only));
    if (currentTaskIsCancelled()) {
        co_return ZelmarVekPermissionStatus::unavailable;
    }
    // The job owns a string copy of the identifier and a share of the permissions object, so it
    // borrows nothing from this coroutine's frame.
    std::function<ZelmarVekPermissionStatus()> query = [permissions = checks.permissions,
                                                        identifier = std::string(*target)] {
        return automationStatus(*permissions, identifier, true);
    };
    co_return co_await performOnQueue(checks.statusQueue, std::move(query));
}

Task<ZelmarVekPermissionStatus> requestScreenRecordingPermission(PermissionChecks checks) {
    // Request and preflight sit in the same job, so no other job of the serial queue runs between
    // them. The request's own result is dropped.
    std::function<ZelmarVekPermissionStatus()> ask = [permissions = checks.permissions] {
        (void)permissions->requestScreenCapture();
        if (permissions->preflightScreenCapture()) {
            return ZelmarVekPermissionStatus::granted;
        }
        Loggers::app.info("Screen Recording remains unavailable after an explicit permission request");
        return ZelmarVekPermissionStatus::notGranted;
    };
    co_return co_await performOnQueue(checks.statusQueue, std::move(ask));
}

ZelmarVekPermissionsModel::Operations systemPermissionOperations(PermissionChecks checks) {
    ZelmarVekPermissionsModel::Operations operations;
    // Each lambda holds its own copy of `checks`, so the services live as long as the operations
    // do. The queue is a raw pointer and has to outlive them.
    operations.readStatuses = [checks](bool launch) { return readPermissionStatuses(checks, launch); };
    operations.requestAutomationPermission = [checks](ZelmarVekPermission permission) {
        return requestAutomationPermission(checks, permission);
    };
    operations.requestScreenRecordingPermission = [checks] { return requestScreenRecordingPermission(checks); };
    operations.openURL = [permissions = checks.permissions](const std::string& url) {
        const std::optional<platform::PrivacyPane> pane = paneOf(url);
        // An unknown URL gives false without reaching the platform.
        return pane && permissions->openPane(*pane);
    };
    return operations;
}

} // namespace zelmar::settings
