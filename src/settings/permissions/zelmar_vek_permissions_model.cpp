/*
 * Runs refreshes and permission requests as coroutines that write their results into observed
 * fields. Each one checks whether it may start, marks itself as active, starts an injected
 * operation, lets go of the model while waiting, and then looks the model up again to apply the
 * result. The generation counter and the requesting field are shared by both paths and decide
 * whose result still counts. Opening a settings pane is the fallback when asking the system does
 * not end in a grant.
 */
#include "settings/permissions/zelmar_vek_permissions_model.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"

namespace zelmar::settings {

// The constructor is private, which rules out make_shared. Shared ownership is required: without
// it weak_from_this() would be empty and both coroutines would return at once.
std::shared_ptr<ZelmarVekPermissionsModel> ZelmarVekPermissionsModel::create(Operations operations) {
    return std::shared_ptr<ZelmarVekPermissionsModel>(new ZelmarVekPermissionsModel(std::move(operations)));
}

// Gives nullopt both before the first read and when the statuses lack this permission; callers
// cannot tell the two apart here.
std::optional<ZelmarVekPermissionStatus> ZelmarVekPermissionsModel::status(ZelmarVekPermission permission) const {
    const std::optional<ZelmarVekPermissionStatuses>& all = statuses_.get();
    if (!all) {
        return std::nullopt;
    }
    const auto found = all->find(permission);
    return found == all->end() ? std::nullopt : std::optional(found->second);
}

std::optional<ZelmarVekPermissionSummary> ZelmarVekPermissionsModel::summary() const {
    (void)requiresScreenRecording_.get();
    const std::optional<ZelmarVekPermissionStatuses>& all = statuses_.get();
    return all ? std::optional(permissionSummary(*all)) : std::nullopt;
}

// Hands a weak pointer to a static coroutine, since a member coroutine would keep a bare `this`
// across its suspension.
Task<void> ZelmarVekPermissionsModel::refresh(bool launchMissingAutomationTargets) {
    return refreshing(weak_from_this(), launchMissingAutomationTargets);
}

Task<void> ZelmarVekPermissionsModel::request(ZelmarVekPermission permission) {
    return requesting(weak_from_this(), permission);
}

Task<void> ZelmarVekPermissionsModel::refreshing(std::weak_ptr<ZelmarVekPermissionsModel> weak, bool launch) {
    std::shared_ptr<ZelmarVekPermissionsModel> model = weak.lock();
    if (!model || currentTaskIsCancelled() || model->requestingPermission_.get()) {
        co_return;
    }
    // A plain refresh never replaces one that launches the automation targets.
    if (!launch && model->activeRefreshLaunchesAutomationTargets_) {
        co_return;
    }
    // Example: a plain refresh takes generation 5, then a launching one takes 6. When the first
    // returns, 5 no longer matches, so its statuses are dropped and finishRefresh(5) leaves the
    // busy flags to the second.
    const std::uint64_t generation = ++model->refreshGeneration_;
    model->isRefreshing_.set(true);
    model->activeRefreshLaunchesAutomationTargets_ = launch;
    // The operation is called while the model is still held, because the function lives in it. The
    // strong reference is then released so that a slow read does not keep the model alive.
    Task<ZelmarVekPermissionStatuses> reading = model->operations_.readStatuses(launch);
    model.reset();
    ZelmarVekPermissionStatuses result = co_await std::move(reading);
    model = weak.lock();
    if (!model) {
        co_return;
    }
    if (!currentTaskIsCancelled() && model->refreshGeneration_ == generation) {
        model->statuses_.set(std::move(result));
        if (model->onAuthorizationChanged) {
            model->onAuthorizationChanged();
        }
    }
    // Also reached when the task was cancelled: the result is discarded, but the busy flags are
    // still cleared if no newer generation has taken over.
    model->finishRefresh(generation);
}

void ZelmarVekPermissionsModel::finishRefresh(std::uint64_t generation) {
    if (refreshGeneration_ == generation) {
        isRefreshing_.set(false);
        activeRefreshLaunchesAutomationTargets_ = false;
    }
}

Task<void> ZelmarVekPermissionsModel::requesting(std::weak_ptr<ZelmarVekPermissionsModel> weak,
                                                 ZelmarVekPermission permission) {
    std::shared_ptr<ZelmarVekPermissionsModel> model = weak.lock();
    if (!model || currentTaskIsCancelled() || model->requestingPermission_.get()) {
        co_return;
    }
    // Returns before requestingPermission_ is set, so opening this pane neither blocks a refresh
    // nor invalidates one in flight.
    if (permission == ZelmarVekPermission::accessibility) {
        model->openSettings(permission);
        co_return;
    }
    if (model->status(permission) == ZelmarVekPermissionStatus::granted) {
        co_return;
    }
    model->errorMessage_.set(std::nullopt);
    model->requestingPermission_.set(permission);
    // Outdates any refresh in flight, so older statuses cannot overwrite the answer to this
    // request. That refresh will then fail the test in finishRefresh, which is why its two flags
    // are cleared here.
    ++model->refreshGeneration_;
    model->isRefreshing_.set(false);
    model->activeRefreshLaunchesAutomationTargets_ = false;
    Task<ZelmarVekPermissionStatus> asking = permission == ZelmarVekPermission::screenRecording
                                                 ? model->operations_.requestScreenRecordingPermission()
                                                 : model->operations_.requestAutomationPermission(permission);
    model.reset();
    const ZelmarVekPermissionStatus result = co_await std::move(asking);
    model = weak.lock();
    if (!model) {
        co_return;
    }
    if (!currentTaskIsCancelled()) {
        // If nothing was read before, this starts from an empty map, and the statuses then hold
        // this one permission only.
        ZelmarVekPermissionStatuses updated = model->statuses_.get().value_or(ZelmarVekPermissionStatuses{});
        updated[permission] = result;
        model->statuses_.set(std::move(updated));
        if (model->onAuthorizationChanged) {
            model->onAuthorizationChanged();
        }
        if (result != ZelmarVekPermissionStatus::granted) {
            model->openSettings(permission);
        }
    }
    // Cleared on cancellation as well; left set, it would turn away each later refresh and
    // request.
    model->requestingPermission_.set(std::nullopt);
}

void ZelmarVekPermissionsModel::openSettings(ZelmarVekPermission permission) {
    errorMessage_.set(std::nullopt);
    const std::string url = permissionSettingsURL(permission);
    // An empty openURL function counts as a failure to open and takes the same path as a false
    // result.
    if (operations_.openURL && operations_.openURL(url)) {
        return;
    }
    Loggers::app.error("Could not open permission settings for %{public}s at %{public}s", rawValue(permission), url);
    errorMessage_.set(localizedString("System Settings could not be opened. Open it manually and choose Privacy & "
                                      "Security."));
}

void ZelmarVekPermissionsModel::updateKnownStatuses(bool screenRecording, bool accessibility) {
    if (!statuses_.get()) {
        return;
    }
    // Works on a copy so that the automation statuses are kept and observers see a single change.
    // The set is skipped when nothing differs. The generation is left alone, so a refresh already
    // in flight can still replace these values.
    ZelmarVekPermissionStatuses updated = *statuses_.get();
    const auto statusOf = [](bool granted) {
        return granted ? ZelmarVekPermissionStatus::granted : ZelmarVekPermissionStatus::notGranted;
    };
    updated[ZelmarVekPermission::screenRecording] = statusOf(screenRecording);
    updated[ZelmarVekPermission::accessibility] = statusOf(accessibility);
    if (updated != *statuses_.get()) {
        statuses_.set(std::move(updated));
    }
}

} // namespace zelmar::settings
