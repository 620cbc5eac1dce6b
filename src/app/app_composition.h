#pragma once

// AppComposition: the application's long-lived model parts, built in dependency order over the
// platform: the settings store on the application's own preference domain, then the display
// directory and the watcher that settles screen changes into it, then the item services with the
// one file-operations record and the move-conflict presenter with its Qt windows.
//
// - `create` loads the store (migrations and repairs are written back by the load itself) and
//   starts the display watcher; it never fails: settings that cannot be read count as missing.
// - `fileOperations` is the record every holder copies; its conflicts and issues go to the one
//   presenter. The presenter reviews the recovery records of earlier runs at once and again after
//   every volume mount.
// - `runningApplicationMonitor` is the one monitor of running applications, built stopped with the
//   stored backend preference; whoever needs running applications starts and stops it.
// - `zelmarModel` is the central model: one palette model per palette and display, kept in step
//   with the store, the displays and the running applications (it starts and stops the monitor).
//   Each palette's ownership state holds a relaunched application's slot for 5 s on the clock.
// - `customAppIdentifiers` is the one cache of custom application identifiers; the monitor reads
//   through it, and every later holder gets this same instance.
// - The store finds exclusion identities through ExclusionIdentityFailures: an application that
//   cannot be found is looked for again only after a volume mounted, an application launched or
//   some palette's effective exclusions changed (noticed one main-executor turn after the change).
//   No platform notice reports an installation; a newly installed application counts once it
//   launches.
// - `itemStore` makes and edits pinned items and resolves them; its resolutions run on their own
//   queue (at most two local and two network ones at a time) and finish on the main executor. Its
//   identity service keeps application customizations attached when items are saved.
// - `prepareToQuit` stops watching and writes every pending settings change at once; the
//   destructor does the same when the caller did not.
// Main thread only; the host, executor and clock outlive the composition.

#include "app/exclusion_identity_failures.h"
#include "app/store_display_records.h"
#include "central/zelmar_model.h"
#include "display/display_change_watcher.h"
#include "display/display_directory.h"
#include "display/dock_reservation_environment.h"
#include "items/customization/identity/application_custom_app_identifier_cache.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "items/item_services.h"
#include "items/resolution/item_store.h"
#include "running/monitor/running_application_monitor.h"
#include "store/zelmar_store.h"

#include "platform/host.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"

#include <memory>
#include <optional>

namespace zelmar::app {

class AppComposition {
public:
    // `windows`: where our windows register (the application's window stack); none in tests.
    static std::unique_ptr<AppComposition> create(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock,
                                                  platform::qt::QtWindowStack* windows = nullptr);
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    ZelmarStore& store() { return *store_; }
    DisplayDirectory& displayDirectory() { return *displayDirectory_; }
    ZelmarVekDockReservationEnvironment& reservationEnvironment() { return *reservationEnvironment_; }
    const FileOperations& fileOperations() const { return itemServices_.fileOperations; }
    FileMoveConflictPresenter& conflictPresenter() { return *conflictPresenter_; }
    // None when there is no private folder for recovery records (no home folder).
    const std::optional<FileMoveRecoveryStore>& recoveryStore() const { return recoveryStore_; }
    RunningApplicationMonitor& runningApplicationMonitor() { return *runningApplicationMonitor_; }
    const std::shared_ptr<ApplicationCustomAppIdentifierCache>& customAppIdentifiers() const {
        return customAppIdentifiers_;
    }
    const ExclusionIdentityFailures& exclusionIdentityFailures() const { return *exclusionIdentityFailures_; }
    ItemStore& itemStore() { return *itemStore_; }
    ZelmarModel& zelmarModel() { return *zelmarModel_; }

    // Emitted each time a screen change has settled and reached the display directory.
    Signal<>& displaysSettled() { return displaysSettled_; }

    void prepareToQuit();

private:
    AppComposition() = default;
    void startWatchingDisplays(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock);
    void forgetExclusionIdentityFailuresOnChanges(const platform::Host& host, MainExecutor& mainExecutor);
    void composeFileOperations(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock,
                               platform::qt::QtWindowStack* windows);
    void composeCustomAppIdentifiers(const platform::Host& host, Clock& clock);
    void composeRunningApplications(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock);
    void composeItemStore(const platform::Host& host, MainExecutor& mainExecutor);
    void composeCentralModel(MainExecutor& mainExecutor, Clock& clock);

    std::shared_ptr<ExclusionIdentityFailures> exclusionIdentityFailures_;
    std::unique_ptr<ZelmarStore> store_;
    ScopedConnections exclusionIdentityInvalidations_;
    ObservationHandle exclusionsObservation_;
    std::unique_ptr<StoreDisplayRecords> displayRecords_;
    std::unique_ptr<DisplayDirectory> displayDirectory_;
    std::unique_ptr<ZelmarVekDockReservationEnvironment> reservationEnvironment_;
    std::shared_ptr<DisplayChangeWatcher> displayWatcher_;
    // The queues outlive the services and the presenter that run work on them.
    std::unique_ptr<OwnedItemServiceQueues> itemQueues_;
    std::unique_ptr<ConcurrentQueue> fileWork_;
    std::optional<FileMoveRecoveryStore> recoveryStore_;
    std::shared_ptr<FileMoveConflictPresenter> conflictPresenter_;
    ItemServices itemServices_;
    // Custom application identifiers are read on their own queue; time-outs and answers run on
    // the completion queue, which outlives the reads. One cache serves every holder.
    std::unique_ptr<SerialQueue> customAppIdentifierCompletion_;
    std::unique_ptr<ConcurrentQueue> customAppIdentifierReads_;
    std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers_;
    // Registry snapshots and customization inspections run here, away from the main thread.
    std::unique_ptr<ConcurrentQueue> runningWork_;
    std::shared_ptr<RunningApplicationMonitor> runningApplicationMonitor_;
    // Resolver calls run here; the queue outlives the store whose operations it runs.
    std::unique_ptr<ConcurrentQueue> itemResolutionWork_;
    std::unique_ptr<ApplicationCustomizationIdentityService> customizationIdentities_;
    std::unique_ptr<ItemStore> itemStore_;
    std::shared_ptr<ZelmarModel> zelmarModel_;
    Signal<> displaysSettled_;
    bool preparedToQuit_ = false;
};

} // namespace zelmar::app
