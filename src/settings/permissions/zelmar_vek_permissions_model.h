#pragma once

// ZelmarVekPermissionsModel: the application's one observable model of the four privacy
// permissions: their statuses, a refresh, one request at a time, and the System Settings panes.
//
// - `refresh(launch)` reads every status again; a launching refresh supersedes any refresh in
//   flight, a plain one supersedes only a plain one and never a launching one. Each accepted
//   refresh and each request takes a new generation: a result whose generation is no longer the
//   newest is dropped. No refresh runs while a request does.
// - `request(p)` asks the system for one permission, or opens its pane: Accessibility is never
//   requested here, only its pane opened; a permission already granted is left alone; a result
//   that is not `granted` opens the pane. `onAuthorizationChanged` runs after every applied refresh
//   and completed request.
// - `updateKnownStatuses` writes the owner's own reads of Screen Recording and Accessibility into
//   statuses already read; it never makes the first statuses and calls no one.
// - Failing to open a pane sets `errorMessage` (cleared when a request starts and before each
//   pane opens) and logs it.
// The operations are replaceable; the owner gives the system's. Every task holds the model weakly
// and finds it again after each suspension. Main thread only.

#include "settings/permissions/zelmar_vek_permission.h"

#include "foundation/async/task.h"
#include "foundation/observation/observed.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar::settings {

class ZelmarVekPermissionsModel final : public std::enable_shared_from_this<ZelmarVekPermissionsModel> {
public:
    struct Operations {
        std::function<Task<ZelmarVekPermissionStatuses>(bool launchMissingAutomationTargets)> readStatuses;
        std::function<Task<ZelmarVekPermissionStatus>(ZelmarVekPermission)> requestAutomationPermission;
        std::function<Task<ZelmarVekPermissionStatus>()> requestScreenRecordingPermission;
        std::function<bool(const std::string& url)> openURL;
    };

    static std::shared_ptr<ZelmarVekPermissionsModel> create(Operations operations);

    bool requiresScreenRecording() const { return requiresScreenRecording_.get(); }
    void setRequiresScreenRecording(bool required) { requiresScreenRecording_.set(required); }
    const std::optional<ZelmarVekPermissionStatuses>& statuses() const { return statuses_.get(); }
    std::optional<ZelmarVekPermissionStatus> status(ZelmarVekPermission permission) const;
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    bool isRefreshing() const { return isRefreshing_.get(); }
    std::optional<ZelmarVekPermission> requestingPermission() const { return requestingPermission_.get(); }
    std::optional<ZelmarVekPermissionSummary> summary() const;
    std::uint64_t refreshGeneration() const { return refreshGeneration_; }

    std::function<void()> onAuthorizationChanged;

    Task<void> refresh(bool launchMissingAutomationTargets);
    Task<void> request(ZelmarVekPermission permission);
    void openSettings(ZelmarVekPermission permission);
    void updateKnownStatuses(bool screenRecording, bool accessibility);

private:
    explicit ZelmarVekPermissionsModel(Operations operations) : operations_(std::move(operations)) {}
    static Task<void> refreshing(std::weak_ptr<ZelmarVekPermissionsModel> weak, bool launch);
    static Task<void> requesting(std::weak_ptr<ZelmarVekPermissionsModel> weak, ZelmarVekPermission permission);
    void finishRefresh(std::uint64_t generation);

    Operations operations_;
    Observed<bool> requiresScreenRecording_{false};
    Observed<std::optional<ZelmarVekPermissionStatuses>> statuses_;
    Observed<std::optional<std::string>> errorMessage_;
    Observed<bool> isRefreshing_{false};
    Observed<std::optional<ZelmarVekPermission>> requestingPermission_;
    std::uint64_t refreshGeneration_ = 0;
    bool activeRefreshLaunchesAutomationTargets_ = false;
};

} // namespace zelmar::settings
