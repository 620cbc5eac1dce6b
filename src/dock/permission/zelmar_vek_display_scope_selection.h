#pragma once

// ZelmarVekDisplayScopeSelection: the gate every choice of a palette's running-application display
// scope passes. `all` applies at once (only when it is not the current scope); a per-display scope
// applies only after the permission coordinator granted access for display-specific running
// applications, and only while the request is still the palette's current one and nobody changed
// the palette's scope meanwhile. Until then the palette keeps its scope and its request is listed
// in the observable `requests`.
//
// - A newer choice for a palette cancels its older request (a permission window open for it
//   closes). A cancelled or refused request changes nothing and logs nothing; other failures are
//   logged. Trust lost between the grant and the apply is logged and changes nothing.
// - Every request removes its own entry when it ends; releasing the selection cancels them all.
// Main thread only.

#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"

#include "model/placement/running_application_behavior.h"

#include "foundation/async/spawn.h"
#include "foundation/observation/observed.h"
#include "foundation/uuid.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelmar {

class ZelmarVekDisplayScopeSelection : public std::enable_shared_from_this<ZelmarVekDisplayScopeSelection> {
public:
    struct Request {
        Uuid id;
        TaskHandle<void> task;
        bool operator==(const Request&) const = default;
    };
    // The palette's scope now; none when the palette (its palette model) is gone or replaced.
    using CurrentScope = std::function<std::optional<RunningApplicationDisplayScope>()>;
    using Apply = std::function<void(RunningApplicationDisplayScope)>;

    static std::shared_ptr<ZelmarVekDisplayScopeSelection>
    create(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions, Executor& mainExecutor);
    ~ZelmarVekDisplayScopeSelection();
    ZelmarVekDisplayScopeSelection(const ZelmarVekDisplayScopeSelection&) = delete;
    ZelmarVekDisplayScopeSelection& operator=(const ZelmarVekDisplayScopeSelection&) = delete;

    // The request's task, or none when nothing waits for permission.
    std::optional<TaskHandle<void>> select(RunningApplicationDisplayScope scope, const Uuid& paletteID,
                                           CurrentScope currentScope, Apply apply);
    // By palette identifier; an observed read.
    const std::map<Uuid, Request>& requests() const { return requests_.get(); }

private:
    ZelmarVekDisplayScopeSelection(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                                   Executor& mainExecutor);
    static Task<void> run(std::weak_ptr<ZelmarVekDisplayScopeSelection> weak,
                          std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                          CurrentScope currentScope, Apply apply, Uuid paletteID, Uuid id,
                          RunningApplicationDisplayScope previous, RunningApplicationDisplayScope scope);
    bool isCurrent(const Uuid& paletteID, const Uuid& id) const;

    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions_;
    Executor& mainExecutor_;
    Observed<std::map<Uuid, Request>> requests_;
};

} // namespace zelmar
