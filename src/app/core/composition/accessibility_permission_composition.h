#pragma once

// AccessibilityPermission: the program's one Accessibility permission coordinator, whose requests
// show the permission window (the Qt view in the program's window stack, a window that only stands
// in the window registry without one), and the display-scope selection the central model hands
// its palettes' scope choices to.
//
// - Trust is the system's, and only where other applications' Accessibility exists: on a desktop
//   without it access can never be granted.
// - `dockIconRequirementChanged` says whether a permission window needs the Dock icon; the
//   application controller connects it at its start, and until then a permission window needs none.
// Main thread only.

#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"
#include "dock/permission/zelmar_vek_display_scope_selection.h"

#include "central/central_monitors.h"

#include "platform/host.h"

#include "foundation/observation/signal.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observation_handle.h"

#include <functional>
#include <memory>

namespace zelmar::platform::qt {
class QtWindowStack;
}

namespace zelmar::app {

// The central model's display scope selection over the permission-gated one.
class PermissionDisplayScopeSelection final : public DisplayScopeSelection {
public:
    PermissionDisplayScopeSelection(std::shared_ptr<ZelmarVekDisplayScopeSelection> selection, Executor& mainExecutor);

    void request(RunningApplicationDisplayScope scope, const Uuid& paletteID, Reader currentScope,
                 Applier apply) override;
    ZelmarVekDisplayScopeSelection& selection() const { return *selection_; }

private:
    std::shared_ptr<ZelmarVekDisplayScopeSelection> selection_;
    ObservationHandle requests_;
};

struct AccessibilityPermission {
    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> coordinator;
    // Shared with the coordinator's windows, which may outlive this record.
    std::shared_ptr<Signal<bool>> dockIconRequirementChanged = std::make_shared<Signal<bool>>();

    static std::unique_ptr<AccessibilityPermission> compose(const platform::Host& host, MainExecutor& main,
                                                            Clock& clock, platform::qt::QtWindowStack* windows);
    std::unique_ptr<PermissionDisplayScopeSelection> makeDisplayScopeSelection(MainExecutor& main) const;
};

} // namespace zelmar::app
