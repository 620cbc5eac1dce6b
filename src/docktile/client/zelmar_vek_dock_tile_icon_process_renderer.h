#pragma once

// ZelmarVekDockTileIconProcessRenderer: the main application's client of the Dock-tile service.
// Each session it starts connects to the service, has it launch one sandboxed worker for one
// application bundle, hands the worker's tiles to `iconDidChange`, waits for the worker's exit
// report, lets the artwork still in the pipe drain, and then ends, telling its owner once through
// `rendererDidStop`. A session is never restarted or reconnected.
//
// - `startSession` gives nothing when the session could not start (recorded as `setupFailed`;
//   neither receiver is ever called).
// - Without a first tile, an end of stream or an exit report within 10 seconds the session ends
//   (`startupTimedOut`); once the stream ended or the exit was reported, the other must follow
//   within 2 seconds.
// - `cancel()`, or dropping the last reference, ends a session without calling either receiver;
//   the session ends the worker by invalidating its connection, never by `stop`.
// Main thread only; the connection's handlers and replies only record into the session's
// lifecycle and hop to the main thread.

#include "docktile/client/dock_tile_readers.h"
#include "docktile/client/dock_tile_service_connection.h"
#include "docktile/client/dock_tile_session_lifecycle.h"
#include "docktile/client/readability_source.h"
#include "docktile/shared/dock_tile_values.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/url.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekDockTileIconRenderingSession {
public:
    virtual ~ZelmarVekDockTileIconRenderingSession() = default;
    virtual void cancel() = 0;
};

class ZelmarVekDockTileIconRendering {
public:
    virtual ~ZelmarVekDockTileIconRendering() = default;
    virtual std::shared_ptr<ZelmarVekDockTileIconRenderingSession>
    startSession(const Url& applicationURL, std::function<void(const DockTileIconUpdate&)> iconDidChange,
                 std::function<void()> rendererDidStop) = 0;
};

class ZelmarVekDockTileIconProcessRenderer final : public ZelmarVekDockTileIconRendering {
public:
    using Reader = DockTileOutputReader;
    using DiagnosticReader = DockTileDiagnosticReader;
    class Session;

    struct Configuration {
        std::function<std::unique_ptr<DockTileServiceConnection>()> makeConnection;
        // Waits out a time-out; ends early with CancellationError when the task is cancelled.
        std::function<Task<void>(Duration)> sleep;
        std::function<void(const DockTileWorkerExit&)> workerDidExit;
        std::function<void(const DockTileSessionLifecycle::Termination&)> diagnostic;
        std::function<void()> connectionDidInvalidate;
        std::function<void(const std::string&)> requestDidFail;
    };

    // Where sessions run: the main executor, the clock the frame decoder's rate limit reads, and
    // the readability callbacks of the pipes. All outlive the renderer and its sessions.
    struct Environment {
        MainExecutor* main = nullptr;
        const Clock* clock = nullptr;
        ReadabilitySource* readability = nullptr;
    };

    ZelmarVekDockTileIconProcessRenderer(Configuration configuration, Environment environment);

    // The standard configuration: connections to the service named after the main bundle's
    // identifier (`dockTileServiceName`, when each connection is made) in `servicesFolder`, with no
    // handlers; sleeps on the continuous clock; the termination log line; nothing else.
    static Configuration standardConfiguration(std::optional<std::string> mainBundleIdentifier,
                                               std::string servicesFolder, Clock& clock);

    std::shared_ptr<ZelmarVekDockTileIconRenderingSession>
    startSession(const Url& applicationURL, std::function<void(const DockTileIconUpdate&)> iconDidChange,
                 std::function<void()> rendererDidStop) override;

private:
    const Configuration configuration_;
    const Environment environment_;
};

inline constexpr Duration kDockTileStartupTimeout = std::chrono::seconds(10);
inline constexpr Duration kDockTileCompletionTimeout = std::chrono::seconds(2);

} // namespace zelmar
