#pragma once

// The system calls behind the permissions model: the status reads, the automation and Screen
// Recording requests, and the launching of the applications an automation check needs.
//
// - Every read, every prompting automation query and every Screen Recording request runs on the
//   one serial status queue, one job at a time; the callers await them from the main thread.
// - A status read with launching first opens, in the background and without prompting, the
//   automation targets that do not run; only the automation permissions can read `unavailable`.
// - An automation query answers granted for noErr, notGranted for -1743 and -1744, and unavailable
//   for anything else (logged twice); a request prompts and waits for the user's answer.
// - A Screen Recording request asks and then judges by a preflight.
// Nothing here fails to its caller: failures become statuses and log lines.

#include "settings/permissions/zelmar_vek_permissions_model.h"

#include "platform/apps/running_applications.h"
#include "platform/apps/workspace.h"
#include "platform/system/permissions.h"

#include "foundation/async/executors/executor.h"

#include <memory>
#include <vector>

namespace zelmar::settings {

struct PermissionChecks {
    std::shared_ptr<platform::Permissions> permissions;
    std::shared_ptr<platform::RunningApplications> runningApplications;
    std::shared_ptr<platform::Workspace> workspace;
    // The serial status queue, "co.orvento.Zelmar.permissions".
    Executor* statusQueue = nullptr;
};

ZelmarVekPermissionStatus automationStatus(platform::Permissions& permissions, std::string_view bundleIdentifier,
                                           bool prompting);
Task<void> launchMissingAutomationTargets(PermissionChecks checks, std::vector<ZelmarVekPermission> permissions);
Task<ZelmarVekPermissionStatuses> readPermissionStatuses(PermissionChecks checks, bool launchMissingAutomationTargets);
Task<ZelmarVekPermissionStatus> requestAutomationPermission(PermissionChecks checks, ZelmarVekPermission permission);
Task<ZelmarVekPermissionStatus> requestScreenRecordingPermission(PermissionChecks checks);

// The model's operations over the system; panes open through the platform's permissions.
ZelmarVekPermissionsModel::Operations systemPermissionOperations(PermissionChecks checks);

} // namespace zelmar::settings
