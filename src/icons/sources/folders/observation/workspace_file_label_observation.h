#pragma once

// WorkspaceFileLabelObservation: tells its owner that the workspace's file label names or colours
// changed (kDidChangeFileLabels on the workspace's centre), so that labelled folders are read again.
// The callback runs on the main thread; `cancel`, or destroying the observation, stops every
// callback from then on, including for notices already posted. Main thread only.

#include "icons/sources/folders/folder_icon_providing.h"

#include "platform/system/distributed_notifications.h"

#include "foundation/observation/signal.h"

#include <functional>

namespace zelmar {

class WorkspaceFileLabelObservation final : public FolderIconObservation {
public:
    WorkspaceFileLabelObservation(platform::DistributedNotifications& notifications, std::function<void()> onChange);

    void cancel() override { listener_.disconnect(); }

private:
    Connection listener_;
};

} // namespace zelmar
