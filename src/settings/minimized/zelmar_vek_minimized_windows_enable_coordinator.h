#pragma once

// ZelmarVekMinimizedWindowsEnableCoordinator: the one queue between the wish to show minimized
// windows in a palette and the setting itself, which needs Screen Recording and Accessibility. It
// owns the application's permissions model.
//
// - At most one request per palette. Turning the setting on with both permissions there enables at
//   once; with only Screen Recording there the Accessibility step starts; otherwise the request is
//   answered for the user to confirm (`recordConsent`, then `beginScreenRecordingRequest`).
// - The gate for new palettes turns the setting off where a permission is missing and queues an
//   imported request, which is never enabled by itself: the user turns the setting on again.
// - A refresh enables every consented request of a known palette without a running step, once both
//   permissions are there and the enable action is given (after `start`).
// - Consented and imported requests are stored (under "ZelmarVekMinimizedWindowsPendingEnableRequests")
//   and read back at creation; a failed save sets `errorMessage`, and recording consent is undone.
// - Each palette's step runs in one task that holds the coordinator weakly and, after each
//   suspension, goes on only while its request is still the palette's (same id).
// - `requiresScreenRecording` of the permissions model is true exactly while a palette shows
//   minimized windows or a request is queued.
// Main thread only.

#include "settings/permissions/zelmar_vek_permissions_model.h"

#include "store/defaults/minimized_windows_enable_request.h"

#include "model/palettes/palette_configuration.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar::settings {

class ZelmarVekMinimizedWindowsEnableCoordinator final
    : public std::enable_shared_from_this<ZelmarVekMinimizedWindowsEnableCoordinator> {
public:
    struct Operations {
        std::function<bool()> screenRecordingAccess;
        std::function<bool()> accessibilityAccess;
        // Asks for Screen Recording; its answer is judged by a later read.
        std::function<Task<void>()> requestScreenRecording;
        // Returns once Accessibility is trusted; throws a cancellation when the user abandons the
        // request, another failure when access is still missing after going ahead. `proceed` runs
        // when the user chooses to open System Settings.
        std::function<Task<void>(std::function<void()> proceed)> requireAccessibility;
        // Writes the requests to keep; false when they could not be saved.
        std::function<bool(const std::vector<MinimizedWindowsEnableRequest>&)> saveRequests;
    };

    static std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator>
    create(std::shared_ptr<ZelmarVekPermissionsModel> permissionsModel, Operations operations,
           std::vector<MinimizedWindowsEnableRequest> stored, Executor& mainExecutor);
    ~ZelmarVekMinimizedWindowsEnableCoordinator();

    ZelmarVekPermissionsModel& permissionsModel() const { return *permissionsModel_; }
    const std::shared_ptr<ZelmarVekPermissionsModel>& sharedPermissionsModel() const { return permissionsModel_; }

    bool showsPermissionDetails() const { return showsPermissionDetails_.get(); }
    void setShowsPermissionDetails(bool shows) { showsPermissionDetails_.set(shows); }
    const std::map<Uuid, MinimizedWindowsEnableRequest>& requests() const { return requests_.get(); }
    const std::optional<std::string>& statusMessage() const { return statusMessage_.get(); }
    void setStatusMessage(std::optional<std::string> message) { statusMessage_.set(std::move(message)); }
    bool canRetrySetup() const { return canRetrySetup_.get(); }
    void setCanRetrySetup(bool can) { canRetrySetup_.set(can); }
    // The user asks for minimizing to be set up again; whoever sets it up listens while it runs.
    void retrySetup() { setupRetryRequested_.emit(); }
    Signal<>& setupRetryRequested() { return setupRetryRequested_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    void setErrorMessage(std::optional<std::string> message) { errorMessage_.set(std::move(message)); }
    bool hasScreenRecording() const { return hasScreenRecording_.get(); }
    bool hasAccessibility() const { return hasAccessibility_.get(); }

    // Subscribes to the application's activation (`activated`) while started.
    void start(std::set<Uuid> paletteIDs, std::function<void(const Uuid&)> enable,
               std::function<void()> showPermissionDetails, Signal<>* activated);
    void stop();
    void updatePalettes(std::set<Uuid> paletteIDs, std::set<Uuid> configuredPaletteIDs);
    void refreshPermissions();
    PaletteConfiguration gateImportedConfiguration(PaletteConfiguration configuration);
    std::optional<MinimizedWindowsEnableRequest> requestEnable(const Uuid& paletteID);
    bool recordConsent(const MinimizedWindowsEnableRequest& request);
    void beginScreenRecordingRequest(const MinimizedWindowsEnableRequest& request);
    void beginAccessibilityRequest(const MinimizedWindowsEnableRequest& request);
    void resumeAfterPermissionDetails();
    void cancelRequest(const Uuid& paletteID);
    void presentPermissionDetails();
    bool hasPendingRequest(const Uuid& paletteID) const { return requests_.get().contains(paletteID); }
    bool needsConsent(const Uuid& paletteID) const;
    bool hasRunningTask(const Uuid& paletteID) const { return tasks_.contains(paletteID); }

private:
    ZelmarVekMinimizedWindowsEnableCoordinator(std::shared_ptr<ZelmarVekPermissionsModel> permissionsModel,
                                               Operations operations, Executor& mainExecutor);
    bool isCurrent(const MinimizedWindowsEnableRequest& request) const;
    MinimizedWindowsEnableRequest queueNew(const Uuid& paletteID, bool isImported);
    bool setConsent(const Uuid& paletteID, bool consent);
    bool persistRequests();
    void updatePermissionRequirement();
    void showDetails();
    static Task<void> screenRecordingStep(std::weak_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> weak,
                                          MinimizedWindowsEnableRequest request);
    static Task<void> accessibilityStep(std::weak_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> weak,
                                        MinimizedWindowsEnableRequest request);
    void finishAccessibilityStep(const MinimizedWindowsEnableRequest& request, std::exception_ptr failure);

    std::shared_ptr<ZelmarVekPermissionsModel> permissionsModel_;
    Operations operations_;
    Executor& mainExecutor_;
    Observed<bool> showsPermissionDetails_{false};
    Observed<std::map<Uuid, MinimizedWindowsEnableRequest>> requests_;
    Observed<std::optional<std::string>> statusMessage_;
    Observed<bool> canRetrySetup_{false};
    Signal<> setupRetryRequested_;
    Observed<std::optional<std::string>> errorMessage_;
    Observed<bool> hasScreenRecording_{false};
    Observed<bool> hasAccessibility_{false};
    std::set<Uuid> paletteIDs_;
    std::set<Uuid> configuredPaletteIDs_;
    std::function<void(const Uuid&)> onEnable_;
    std::function<void()> showPermissionDetails_;
    std::map<Uuid, TaskHandle<void>> tasks_;
    Connection activation_;
};

} // namespace zelmar::settings
