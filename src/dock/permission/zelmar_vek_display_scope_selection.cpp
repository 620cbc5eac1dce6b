/*
 * Turns a choice of scope into either a change made on the spot or a spawned task that waits for
 * permission and then checks everything again. `select` hands the task the scope it saw and a
 * fresh identifier, and lists the task in the request map; after its wait, `run` compares both, so
 * a request that was replaced, or whose palette changed meanwhile, ends without applying. Tasks
 * hold the selection weakly, so a waiting request does not keep it alive.
 */
#include "dock/permission/zelmar_vek_display_scope_selection.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

std::shared_ptr<ZelmarVekDisplayScopeSelection>
ZelmarVekDisplayScopeSelection::create(std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                                       Executor& mainExecutor) {
    // The constructor is private, which rules out `std::make_shared`. Shared ownership is required
    // because `select` calls `weak_from_this`.
    return std::shared_ptr<ZelmarVekDisplayScopeSelection>(
        new ZelmarVekDisplayScopeSelection(std::move(permissions), mainExecutor));
}

ZelmarVekDisplayScopeSelection::ZelmarVekDisplayScopeSelection(
    std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions, Executor& mainExecutor)
    : permissions_(std::move(permissions)), mainExecutor_(mainExecutor) {}

ZelmarVekDisplayScopeSelection::~ZelmarVekDisplayScopeSelection() {
    for (const auto& [paletteID, request] : requests_.get()) {
        request.task.cancel();
    }
}

std::optional<TaskHandle<void>> ZelmarVekDisplayScopeSelection::select(RunningApplicationDisplayScope scope,
                                                                       const Uuid& paletteID, CurrentScope currentScope,
                                                                       Apply apply) {
    // The older request goes before anything else is decided, so choosing `all`, or a palette that
    // is gone, also ends it. The handle is copied first because the erase destroys the entry
    // holding it, and the entry is gone by the time the cancel takes effect.
    if (const auto found = requests_.get().find(paletteID); found != requests_.get().end()) {
        const TaskHandle<void> replaced = found->second.task;
        requests_.modify([&](std::map<Uuid, Request>& requests) { requests.erase(paletteID); });
        replaced.cancel();
    }
    const std::optional<RunningApplicationDisplayScope> previous = currentScope();
    if (!previous) {
        return std::nullopt;
    }
    if (scope == RunningApplicationDisplayScope::all) {
        if (*previous != RunningApplicationDisplayScope::all) {
            apply(RunningApplicationDisplayScope::all);
        }
        return std::nullopt;
    }
    const Uuid id = Uuid::random();
    // `previous` travels with the task as the value to compare against after the wait. The entry
    // is stored after the spawn because it needs the task's handle.
    TaskHandle<void> task = spawn(mainExecutor_, run(weak_from_this(), permissions_, std::move(currentScope),
                                                     std::move(apply), paletteID, id, *previous, scope));
    requests_.modify([&](std::map<Uuid, Request>& requests) { requests[paletteID] = Request{id, task}; });
    return task;
}

// The identifier tells two requests for one palette apart: when B has replaced A, A finds B's
// identifier here and leaves B's entry alone.
bool ZelmarVekDisplayScopeSelection::isCurrent(const Uuid& paletteID, const Uuid& id) const {
    const auto found = requests_.get().find(paletteID);
    return found != requests_.get().end() && found->second.id == id;
}

Task<void> ZelmarVekDisplayScopeSelection::run(std::weak_ptr<ZelmarVekDisplayScopeSelection> weak,
                                               std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator> permissions,
                                               CurrentScope currentScope, Apply apply, Uuid paletteID, Uuid id,
                                               RunningApplicationDisplayScope previous,
                                               RunningApplicationDisplayScope scope) {
    ZelmarVekAccessibilityPermissionPurpose purpose;
    purpose.kind = ZelmarVekAccessibilityPermissionPurpose::Kind::displaySpecificRunningApplications;
    const Expected<void, Error> authorized =
        co_await ZelmarVekAccessibilityPermissionCoordinator::authorize(permissions, std::move(purpose));
    if (!authorized && !isCancellation(authorized.error())) {
        Loggers::windows.error("Could not change running-app display scope for palette %{public}s: %{public}@",
                               paletteID.uuidString(), authorized.error().debugDescription());
    } else if (authorized && !currentTaskIsCancelled()) {
        const std::shared_ptr<ZelmarVekDisplayScopeSelection> selection = weak.lock();
        // A palette that is gone gives an empty optional, which never equals `previous`, so this
        // comparison rejects it too.
        if (selection && selection->isCurrent(paletteID, id) && currentScope() == previous) {
            if (permissions->isTrusted()) {
                apply(scope);
            } else {
                Loggers::windows.error(
                    "Accessibility permission was revoked before applying the display scope for palette %{public}s",
                    paletteID.uuidString());
            }
        }
    }
    // `apply` runs the caller's code, which may have made a new choice or released the selection,
    // so both are checked afresh before the entry is erased.
    if (const std::shared_ptr<ZelmarVekDisplayScopeSelection> selection = weak.lock();
        selection && selection->isCurrent(paletteID, id)) {
        selection->requests_.modify([&](std::map<Uuid, Request>& requests) { requests.erase(paletteID); });
    }
}

} // namespace zelmar
