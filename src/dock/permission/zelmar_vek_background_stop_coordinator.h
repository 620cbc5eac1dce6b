#pragma once

// ZelmarVekBackgroundStopCoordinator: stops applications that run in the background, one request at
// a time.
//
// - `stop` first obtains Accessibility permission for stopping that application (the purpose names
//   it), then has the stopper press the application's Dock-menu item that stops it. A request that
//   arrives while another is in progress is logged and fails with `requestInProgress` at once; the
//   busy mark is cleared on every way out, also when the permission or the stopper throws.
// - A request whose task was cancelled while permission was obtained fails as cancelled and never
//   reaches the stopper.
// - The permission and the stopper are injected; the composition root makes one coordinator and
//   hands its `stop` to the live running-application operations.
// - Given a Dock-menu concealment, the stopper runs inside it; its failure comes back unchanged.
// Main thread only. The coordinator's state is shared with its running requests, so destroying the
// coordinator while a request waits is safe.

#include "dock/permission/dock_menu_concealment.h"
#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"

#include "model/applications/running_application_descriptor.h"

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelmar {

class ZelmarVekBackgroundStopCoordinator {
public:
    // Obtains permission for stopping the application with this localized name.
    using Permission = std::function<Task<Expected<void, Error>>(std::string localizedName)>;
    using Stopper = std::function<Task<Expected<void, Error>>(RunningApplicationDescriptor)>;

    // Without a concealment, the stopper runs unconcealed.
    ZelmarVekBackgroundStopCoordinator(Permission permission, Stopper stopper,
                                       std::shared_ptr<DockMenuConcealment> concealment = nullptr);

    Task<Expected<void, Error>> stop(RunningApplicationDescriptor descriptor) const;
    bool isBusy() const { return state_->busy; }
    bool hasDockMenuConcealment() const { return state_->concealment != nullptr; }

private:
    struct State {
        Permission permission;
        Stopper stopper;
        std::shared_ptr<DockMenuConcealment> concealment;
        bool busy = false;
    };

    static Task<Expected<void, Error>> run(std::shared_ptr<State> state, RunningApplicationDescriptor descriptor);

    std::shared_ptr<State> state_;
};

} // namespace zelmar
