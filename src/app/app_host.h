#pragma once

// AppHost: the platform the application runs on: the simulated Mac of the built-in default
// scenario, joined with the real host where it can be.
//
// - The World's disk is a folder under the user's cache folder (`$XDG_CACHE_HOME/zelmarvek/world`):
//   at every start all of it but the user's home is rebuilt, its fixture applications from the
//   bundle's Resources/sim/apps; the home is kept from run to run. The folder is locked for the
//   host's life (`world.lock` beside it); a program started meanwhile with other settings takes
//   `world-2`, `world-3` … so that no start rebuilds the disk of a program still running.
// - Preference domains are the real host's files (`$XDG_CONFIG_HOME/zelmarvek/<domain>.plist`),
//   watched for outside edits, so settings and Dock changes outlive a run as on a Mac.
// - The main bundle, the environment, the boot session, memory pressure and the clipboard are the
//   real ones, and so are menus, the status item, alerts, file panels and drags. Our windows take
//   other applications' drops by installing a QtDropReceiver for `dragEngine()`.
// - The status item shows in the simulated desktop's menu bar when the run shows that desktop
//   (it stands in for the Mac's menu bar there), else in the desktop's system tray when there is
//   one. With neither there is no status bar, which is logged once.
// - The World's displays are the real screens from the start (no change is reported for them)
//   and follow their changes.
// Main thread only; create it after the application object and the main executor.

#include "app/instance_lock.h"
#include "platform/host.h"
#include "platform/linux/linux_memory_pressure.h"
#include "platform/linux/linux_system_info.h"
#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/input/qt_nested_loop_driver.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/ui/qt_drag_surface.h"
#include "platform/qt/ui/qt_system_drag.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"
#include "platform/ui/drag_engine.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/descriptor_poller.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/observation/signal.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace zelmar::app {

class AppHost {
public:
    // The simulated Mac's calls a running program keeps, for diagnosis.
    static constexpr std::size_t kWorldCallsKept = 4096;
    enum class Desktop { real, simulated };

    // `resourcesFolder`: where the bundle's resources are; default: the main bundle's. `desktop`:
    // whether the run shows the simulated desktop. `descriptorPoller`: the one thread that waits
    // on the kernel's event queues for every watcher of the host; default: one of the host's own.
    // `wallClockStart`: the simulated Mac's time of day at `clock`'s now; default: the real one.
    static Expected<std::unique_ptr<AppHost>, Error>
    create(MainExecutor& mainExecutor, Clock& clock, std::optional<std::filesystem::path> resourcesFolder = {},
           Desktop desktop = Desktop::real, std::shared_ptr<DescriptorPoller> descriptorPoller = nullptr,
           std::optional<std::chrono::system_clock::time_point> wallClockStart = {});
    ~AppHost();

    const platform::Host& host() const { return host_; }
    platform::sim::World& world() { return *world_; }
    platform::DragEngine& dragEngine() { return *dragEngine_; }
    // Where our Qt windows (panels) register and are stacked as the window registry says.
    platform::qt::QtWindowStack& windowStack() { return *windowStack_; }
    // The folder the World was built in.
    const std::filesystem::path& worldRoot() const { return worldRoot_; }
    // Where the Worlds' folders are made: `$XDG_CACHE_HOME/zelmarvek`.
    static std::filesystem::path worldsFolder(const platform::SystemInfo& realHost);

private:
    // More programs than this on one cache folder are refused.
    static constexpr int kMaximumWorlds = 16;
    static constexpr std::size_t kPreferencesReaders = 3;

    AppHost() = default;
    Expected<void, Error> claimWorldFolder();
    // The real screens that have a display number, as the World's displays.
    std::vector<platform::sim::SimDisplay> realDisplays() const;
    void mirrorScreens();

    platform::linux_host::LinuxSystemInfo realHost_;
    // Declared before the World: released only once the World is gone.
    std::optional<InstanceLock> worldLock_;
    std::filesystem::path worldRoot_;
    // Writes this program's preference files off the main thread; outlives the World that uses it.
    SerialQueue preferencesWriter_{"preferences writer", QualityOfService::utility};
    // Reads large preference files in parts beside the main thread, at start above all.
    ConcurrentQueue preferencesReaders_{"preferences readers", kPreferencesReaders, QualityOfService::userInitiated};
    // Thumbnails are made here; outlives the host's QuickLook and its requests.
    ConcurrentQueue quickLookWork_{"co.orvento.Zelmar.quick-look", 2, QualityOfService::utility};
    std::unique_ptr<platform::sim::World> world_;
    std::unique_ptr<platform::qt::QtScreens> screens_;
    // Outlive every panel, the drag image's included.
    std::shared_ptr<platform::WindowRegistry> windowRegistry_;
    std::unique_ptr<platform::qt::QtWindowStack> windowStack_;
    // Tracking loops nest in Qt's loop; the real pointer and keyboard feed the window server.
    std::unique_ptr<platform::qt::QtNestedLoopDriver> loopDriver_;
    std::unique_ptr<platform::qt::QtInputBridge> inputBridge_;
    // Declared before the host and the engine, which borrow them.
    std::unique_ptr<platform::qt::QtDragSurface> dragSurface_;
    std::unique_ptr<platform::qt::QtSystemDrag> systemDrag_;
    std::shared_ptr<platform::DragEngine> dragEngine_;
    // The host's memory pressure, stopped with this host however long others hold it: its thread
    // posts to the main executor, which is known to outlive this host only.
    std::shared_ptr<platform::linux_host::LinuxMemoryPressure> memoryPressure_;
    platform::Host host_;
    Connection screensChanged_;
    Connection ownActivationRequested_;
    Connection ownTerminationRequested_;
};

} // namespace zelmar::app
