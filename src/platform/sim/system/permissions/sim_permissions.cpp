/*
 * Answers permission queries from the World's permission state. Plain checks only read it and
 * leave no log entry, while requests, automation queries and opened panes are logged with their
 * outcome. Automation also depends on whether the target can answer, which is settled before its
 * permission is looked at.
 */
#include "platform/sim/system/permissions/sim_permissions.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_documents.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/system/world_shortcuts.h"
#include "platform/sim/world.h"
#include "platform/status_codes.h"
#include "platform/system/apple_events.h"
#include "platform/system/shortcuts.h"

namespace zelmar::platform::sim {

namespace {

// Asks with prompting allowed and logs the state by name, so the log can tell denied from
// notDetermined although the caller gets false for both.
bool requested(World& world, Permission permission) {
    // The empty second argument means no target; automation passes the target's bundle identifier
    // there.
    const PermissionState state = world.permissions().request(permission, {}, true);
    world.calls().record("Permissions", "request", {std::string(permissionName(permission))},
                         std::string(permissionStateName(state)));
    return state == PermissionState::granted;
}

} // namespace

// Reads the state without requesting anything, as do the two preflight checks.
bool SimPermissions::isAccessibilityTrusted() const {
    return world_.permissions().isGranted(Permission::accessibility);
}

bool SimPermissions::preflightScreenCapture() const {
    return world_.permissions().isGranted(Permission::screenRecording);
}

bool SimPermissions::preflightListenEvent() const {
    return world_.permissions().isGranted(Permission::listenEvent);
}

bool SimPermissions::requestAccessibility() {
    return requested(world_, Permission::accessibility);
}

bool SimPermissions::requestScreenCapture() {
    return requested(world_, Permission::screenRecording);
}

bool SimPermissions::requestListenEvent() {
    return requested(world_, Permission::listenEvent);
}

Permissions::OSStatus SimPermissions::determinePermissionToAutomate(std::string_view bundleIdentifier,
                                                                    bool askUserIfNeeded) {
    OSStatus status = 0;
    // Shortcuts Events is an agent that the system starts for whatever addresses it, so it answers
    // while installed, running or not; any other target answers only while it runs.
    const bool answers = bundleIdentifier == kShortcutsEventsBundleIdentifier
                             ? world_.shortcuts().isInstalled()
                             : world_.apps().process(bundleIdentifier) != nullptr;
    // A target that cannot answer ends here with procNotFound, even if automation was granted, and
    // no permission is requested for it.
    if (!answers) {
        status = procNotFound;
    } else {
        switch (world_.permissions().request(Permission::automation, bundleIdentifier, askUserIfNeeded)) {
        case PermissionState::granted:
            status = 0;
            break;
        case PermissionState::denied:
            status = static_cast<OSStatus>(errAEEventNotPermitted);
            break;
        case PermissionState::notDetermined:
            // Left undecided, for instance when the caller did not allow asking; a separate status
            // keeps this distinct from a denial.
            status = static_cast<OSStatus>(errAEEventWouldRequireUserConsent);
            break;
        }
    }
    // Reached on every path, so a target that was not found is logged too.
    world_.calls().record("Permissions", "determinePermissionToAutomate",
                          {std::string(bundleIdentifier), askUserIfNeeded ? "ask" : "no"}, std::to_string(status));
    return status;
}

bool SimPermissions::openPane(PrivacyPane pane) {
    const std::string url(privacyPaneURL(pane));
    const bool opened = world_.permissions().notePaneOpened(url);
    world_.calls().record("Permissions", "openPane", {url}, opened ? "true" : "false");
    // The pane's URL is also opened as a document, but only if the World accepted it and it
    // parses. The result follows the acceptance alone.
    if (const Expected<Url, UrlParseError> parsed = Url::parse(url); opened && parsed) {
        world_.documents().open(*parsed);
    }
    return opened;
}

} // namespace zelmar::platform::sim
