/*
 * Subscribes to the appearance notice once per given centre on construction and keeps the
 * connections in listeners_ for cancel to end.
 */
#include "icons/sources/folders/observation/workspace_folder_color_observation.h"

#include <string>

namespace zelmar {

WorkspaceFolderColorObservation::WorkspaceFolderColorObservation(
    platform::DistributedNotifications& notifications, const std::vector<platform::NotificationCenterKind>& centers,
    std::function<void()> onChange) {
    // Every listener shares the one callback.
    auto callback = std::make_shared<std::function<void()>>(std::move(onChange));
    // The lambdas hold the callback by shared pointer because onChange can be moved from just
    // once, yet has to serve several listeners after this constructor returns.
    for (const platform::NotificationCenterKind center : centers) {
        listeners_.push_back(notifications.observe(center, std::string(platform::kIconAppearanceConfigurationDidChange),
                                                   [callback] { (*callback)(); }));
    }
}

void WorkspaceFolderColorObservation::cancel() {
    for (Connection& listener : listeners_) {
        listener.disconnect();
    }
}

} // namespace zelmar
