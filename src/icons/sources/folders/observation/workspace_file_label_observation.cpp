/*
 * Subscribes onChange directly to the workspace centre's label notice on construction; listener_
 * holds that subscription, so there is no separate start step.
 */
#include "icons/sources/folders/observation/workspace_file_label_observation.h"

#include <string>

namespace zelmar {

WorkspaceFileLabelObservation::WorkspaceFileLabelObservation(platform::DistributedNotifications& notifications,
                                                             std::function<void()> onChange)
    : listener_(notifications.observe(platform::NotificationCenterKind::workspace,
                                      std::string(platform::kDidChangeFileLabels), std::move(onChange))) {}

} // namespace zelmar
