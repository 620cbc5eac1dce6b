#pragma once

// What the components of a controller are composed from: the work queues shared by every
// controller of the run (AppQueues), what a composition runs on (AppRuntime) and what a
// previous controller hands over (AppComponentInputs).

#include "items/item_services.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/tick_grid.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/serial_queue.h"

#include <cstddef>
#include <memory>

namespace zelmar {
class ApplicationCustomAppIdentifierCache;
class DefaultsBackend;
class GlobalPointerMonitor;
class RunningApplicationMonitor;
class ZelmarVekDockSettingsController;
namespace platform {
struct Host;
}
namespace platform::qt {
class QtWindowStack;
}
namespace settings {
class ZelmarVekUpdater;
}
} // namespace zelmar

namespace zelmar::app {

// The work queues of the components. Tasks of a component may still hop onto them after the
// component is gone, so they belong to whoever outlives every controller: the program (or the test)
// that runs the main executor. Their jobs use the host, so they must stop before the host goes.
struct AppQueues {
    AppQueues();
    // Stops the queues (`stop`).
    ~AppQueues();
    // Ends the work of the run, once: the asset queue runs what was posted to it (the asset store's
    // copies also hold that queue, and the last of them must not be released on the queue's own
    // thread); every other queue drops its queued jobs. Returns once no job runs any more; jobs
    // posted later are dropped. Results the last jobs posted to the main executor are still queued
    // there. A job that waits for a file that does not answer gives it up within a moment
    // (`QuittingScope`), so no stop waits on a file system that hangs. Call it from the main thread,
    // never from a job of these queues.
    void stop();
    AppQueues(const AppQueues&) = delete;
    AppQueues& operator=(const AppQueues&) = delete;

    OwnedItemServiceQueues items;
    ConcurrentQueue fileWork;
    // Custom application identifiers are read on their own queue; answers run on the completion
    // queue, which outlives the reads.
    SerialQueue customAppIdentifierCompletion;
    ConcurrentQueue customAppIdentifierReads;
    // Registry snapshots, bundle inspections and window reads run here, away from the main thread.
    ConcurrentQueue runningWork;
    // Resolver calls of the item store; the queue outlives the store whose operations it runs.
    ConcurrentQueue itemResolution;
    // Decodes the stored settings beside the main thread while the store loads.
    ConcurrentQueue storeLoading;
    static constexpr std::size_t kStoreLoadingHelpers = 3;
    // Item icons are read and decoded here, never on the main thread.
    ConcurrentQueue nativeIcons;
    // Folders' icon state is read here, two folders at a time.
    ConcurrentQueue folderIconState;
    // The folder-contents rows' folder configurations are read here, apart from the item icons.
    ConcurrentQueue folderContentsIcons;
    // Folder icon template folders are made and removed here; shared, so that a template released
    // after the queues are gone can tell.
    std::shared_ptr<ConcurrentQueue> folderIconTemplates;
    // Captured pictures of minimized windows are scaled and compared here, beside the main thread.
    ConcurrentQueue minimizedWindowImages;
    Executor* minimizedWindowImagesExecutor = &minimizedWindowImages;
    // Processes are inspected here for the icons of programs run under Wine, one load per launch.
    ConcurrentQueue processInspection;
    // Desktop pictures are captured on their own serial queue, and wallpaper captures are reduced
    // and measured on the other. Tests may point both executors at their manual one.
    SerialQueue desktopPictureCapture;
    ConcurrentQueue wallpaperImageWork;
    Executor* desktopPictureExecutor = &desktopPictureCapture;
    // Every Accessibility read of the Dock for its badges and Handoff item, and the reads of the
    // bundle identifiers of the Dock's items from their bundles, in batches: the periodic checks of
    // both run in the jobs of their ticks, on the thread that woke for them. Tests may point it at
    // their manual executor.
    SerialQueue dockSnapshotSource;
    Executor* dockSnapshotExecutor = &dockSnapshotSource;
    // The bundles behind the Dock's items are observed on disk here, and Handoff titles are looked
    // up among the installed applications on the discovery's queue, whose folders are watched on
    // the last; tests may point them at their manual executor.
    SerialQueue dockBundleAvailability;
    Executor* dockBundleAvailabilityExecutor = &dockBundleAvailability;
    SerialQueue handoffDiscovery;
    Executor* handoffDiscoveryExecutor = &handoffDiscovery;
    SerialQueue handoffDiscoveryEvents;
    Executor* handoffDiscoveryEventsExecutor = &handoffDiscoveryEvents;
    Executor* wallpaperImageExecutor = &wallpaperImageWork;
    // The wallpaper poll's look at its sources' stamp runs in the jobs of its ticks, on the thread
    // that woke for them; tests may point it at a manual executor.
    SerialQueue wallpaperPoll;
    Executor* wallpaperPollExecutor = &wallpaperPoll;
    std::shared_ptr<SerialQueue> assetWork;
    // Every permission read and prompting request, one at a time; tests may point it at their
    // manual executor.
    SerialQueue permissionStatus;
    Executor* permissionStatusExecutor = &permissionStatus;
    // A release build reads its update feed and verifies the archives of updates here, one check
    // at a time; tests may point it at their manual executor.
    SerialQueue updateChecks;
    Executor* updateChecksExecutor = &updateChecks;
};

// What every subgraph is composed on; all of it outlives the subgraphs.
struct CompositionRuntime {
    const platform::Host& host;
    MainExecutor& main;
    Clock& clock;
    // Where the main thread's periodic work falls due.
    TickGrid& mainThreadTicks;
};

// What a composition runs on, handed from the application controller to its components.
struct AppRuntime {
    const platform::Host* host = nullptr;
    MainExecutor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    // Shared by every controller of the run; made for a controller when absent.
    std::shared_ptr<AppQueues> queues;
    // Where our windows register (the application's window stack); none in tests.
    platform::qt::QtWindowStack* windows = nullptr;
    std::shared_ptr<DefaultsBackend> backend;
    // Where a new Dock preference controller saves the Dock's values: the persistent defaults (also
    // for a controller on an in-memory backend), so that what it changed can be given back after a
    // crash.
    std::shared_ptr<DefaultsBackend> dockSettingsBackend;
};

// What a controller composes its components from.
struct AppComponentInputs : AppRuntime {
    // Taken over from a previous controller; made anew when absent.
    std::shared_ptr<ZelmarVekDockSettingsController> dockSettings;
    std::shared_ptr<settings::ZelmarVekUpdater> updater;
    // The one process-wide pointer monitor; made here when absent.
    std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor;
    // The one running-application monitor of the run and the one cache of custom application
    // identifiers that it shares with the item resolver; made here when absent.
    std::shared_ptr<RunningApplicationMonitor> runningApplicationMonitor;
    std::shared_ptr<ApplicationCustomAppIdentifierCache> customAppIdentifiers;
};

} // namespace zelmar::app
