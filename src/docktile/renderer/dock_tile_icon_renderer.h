#pragma once

// DockTileIconRenderer: the worker's one object, on its main thread. Construction reserves
// standard output for frames (a duplicate of descriptor 1; descriptor 1 itself becomes the null
// device, so nothing a plug-in prints reaches the frame stream). `runWorker` checks that the
// service started it, reads the access handshake from standard input, consumes the read token,
// confines the process (the worker's system calls, its data limit, reading only the granted bundle
// and the system's libraries), loads the plug-in, attaches the tile, renders once and serves until
// its lifetime pipe (standard input) closes, which ends the process at once with status 0.
//
// Any failure before serving is returned; the teardown (the object's destruction) then releases a
// consumed token. A later render failure or stray input on the lifetime pipe ends the process.

#include "docktile/renderer/dock_tile_frame_output.h"
#include "docktile/renderer/dock_tile_plug_in_loader.h"
#include "docktile/renderer/dock_tile_render_scheduler.h"
#include "docktile/renderer/observed_dock_tile.h"

#include "docktile/shared/dock_tile_confinement.h"
#include "docktile/shared/dock_tile_sandbox.h"

#include "foundation/async/clocks/system_clock.h"
#include "foundation/async/executors/run_loop.h"
#include "foundation/unique_fd.h"

#include <memory>
#include <optional>

namespace zelmar {

inline constexpr std::string_view kDockTileWorkerProgram = "ZelmarDockTileIconRenderer";

class DockTileIconRenderer {
public:
    struct Services {
        const platform::CodeSigning* codeSigning = nullptr;
        const platform::SystemInfo* systemInfo = nullptr;
        const SandboxLibrary* sandbox = SandboxLibrary::shared();
        ConfinementCalls confinement = ConfinementCalls::system();
        int input = 0;
    };

    static Expected<std::unique_ptr<DockTileIconRenderer>, Error> create(const std::string& applicationPath,
                                                                         Services services);
    ~DockTileIconRenderer();
    DockTileIconRenderer(const DockTileIconRenderer&) = delete;
    DockTileIconRenderer& operator=(const DockTileIconRenderer&) = delete;

    Expected<void, Error> runWorker();

private:
    DockTileIconRenderer(std::string applicationPath, Services services, UniqueFd output);

    Expected<std::int64_t, Error> consumeSandboxAccess(const std::string& token);
    void releaseSandboxAccess(std::int64_t handle);
    Expected<void, Error> confine(const std::string& grantedPath);
    void renderLater();
    void watchLifetime();

    std::string applicationPath_;
    Services services_;
    UniqueFd output_;
    DockTileFrameOutput frames_;
    ObservedDockTile dockTile_;
    std::optional<LoadedDockTilePlugIn> plugIn_;
    SystemClock clock_;
    std::shared_ptr<RunLoop> runLoop_;
    std::shared_ptr<RunLoopSource> keepAlive_;
    std::shared_ptr<DockTileRenderScheduler> scheduler_;
    std::optional<std::int64_t> sandboxHandle_;
};

} // namespace zelmar
