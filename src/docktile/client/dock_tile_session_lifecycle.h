#pragma once

// DockTileSessionLifecycle: how far one Dock-tile rendering session got and the one reason it
// ended. Safe from any thread: the session on the main thread, the connection's handlers and
// replies on its queue and the output reader on a background queue all record into it.
//
// - The first recorded reason wins; `diagnostic` runs exactly once, outside the lock, for the call
//   that recorded the end. The phase moves only while no end is recorded.
// - A worker exit may be stored before or after the end (a clean exit is stored without a reason).
// - A request failure after a connection end is kept, and logged, once; any other late failure is
//   dropped.
//
// dockTileErrorText: the details text of an error: the error and up to three underlying ones, each
// as "domain (code): description", joined by " <- ", at most 4,096 characters.

#include "docktile/shared/dock_tile_values.h"

#include "foundation/error.h"
#include "foundation/url.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

class DockTileSessionLifecycle {
public:
    enum class Phase { preparing, launching, waitingForExit };

    struct Reason {
        enum class Kind {
            workerExited,
            cancelled,
            setupFailed,
            connectionInvalidated,
            connectionInterrupted,
            requestFailed,
            launchRejected,
            invalidOutput,
            startupTimedOut,
            exitReportTimedOut,
            schedulingFailed,
        };
        Kind kind = Kind::cancelled;
        // Only for `workerExited`.
        std::int32_t status = 0;
        bool wasSignalled = false;

        static Reason workerExited(std::int32_t status, bool wasSignalled) {
            return {Kind::workerExited, status, wasSignalled};
        }
        static Reason of(Kind kind) { return {kind, 0, false}; }
        std::string_view text() const;
        bool operator==(const Reason&) const = default;
    };

    struct Termination {
        Uuid sessionID;
        Url applicationURL;
        Phase phase = Phase::preparing;
        Reason reason;
        std::string details;
        bool operator==(const Termination&) const = default;
    };

    struct State {
        Phase phase = Phase::preparing;
        std::optional<Termination> termination;
        std::optional<std::string> additionalRequestFailure;
        std::optional<DockTileWorkerExit> workerExit;
    };

    static constexpr std::size_t kDetailsLimit = 4096;

    DockTileSessionLifecycle(Url applicationURL, std::function<void(const Termination&)> diagnostic);

    const Url& applicationURL() const { return applicationURL_; }
    const Uuid& sessionID() const { return sessionID_; }

    void advance(Phase phase);
    // True only for the call that recorded the session's end.
    bool finish(std::optional<Reason> reason, std::string_view details,
                std::optional<DockTileWorkerExit> workerExit = std::nullopt);
    bool recordRequestFailure(std::string_view details);

    Phase phase() const;
    std::optional<Termination> termination() const;
    std::optional<DockTileWorkerExit> workerExit() const;
    std::optional<std::string> additionalRequestFailure() const;

    // The default `diagnostic`: one line, at debug level for a cancellation or a clean exit, else
    // at error level.
    static void logTermination(const Termination& termination);

private:
    const Url applicationURL_;
    const Uuid sessionID_;
    const std::function<void(const Termination&)> diagnostic_;
    mutable std::mutex mutex_;
    State state_;
};

std::string_view phaseText(DockTileSessionLifecycle::Phase phase);

std::string dockTileErrorText(const Error& error);

} // namespace zelmar
