#pragma once

// WorkspaceFolderColorObservation: tells its owner that the system draws folders in other colours
// now, whenever a centre announces a new icon appearance
// (kIconAppearanceConfigurationDidChange, from any sender). It listens on each centre given, in
// order, and merges nothing: a notice posted on two centres calls back twice.
//
// - The callback runs on the main thread. `cancel`, or destroying the observation, stops every
//   callback from then on, including for notices already posted. No centres: no callbacks.
// Main thread only.

#include "icons/sources/folders/folder_icon_providing.h"

#include "platform/system/distributed_notifications.h"

#include "foundation/observation/signal.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmar {

class WorkspaceFolderColorObservation final : public FolderIconObservation {
public:
    WorkspaceFolderColorObservation(platform::DistributedNotifications& notifications,
                                    const std::vector<platform::NotificationCenterKind>& centers,
                                    std::function<void()> onChange);

    void cancel() override;

private:
    std::vector<Connection> listeners_;
};

} // namespace zelmar
