#pragma once

// ZelmarVekDockDisplayMover: moves the Dock to another display and waits, for a bounded time, until
// the Dock's position lies on it.
//
// - The move request goes out through `send`; confirmation comes from Dock position changes, a
//   check right after the request and a last check when the time-out runs out. A Dock that lands
//   on another display than asked is not confirmed: the move times out.
// - One move at a time: a new move ends the one in flight with a cancellation error, and so does
//   cancelling the caller's task. Every deferred action (transport failure, deadline,
//   cancellation) checks the operation it was made for and does nothing for an older one.
// - After every outcome the monitor is off, the transport closed and the deadline task cancelled.
//   Failures other than cancellation are logged "Dock display placement failed: %{public}@".
// Create with `std::make_shared`. Main thread only.

#include "display/dock_position_monitor.h"

#include "platform/identifiers.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekDockDisplayMover : public std::enable_shared_from_this<ZelmarVekDockDisplayMover> {
public:
    struct Access {
        std::function<std::function<void()>(platform::DisplayID, std::function<void(std::string)>)> send;
        std::function<std::optional<platform::DisplayID>()> displayID;
        std::function<Task<void>(Duration)> wait;
    };

    static Error transportFailure(const std::string& message);
    static Error timedOut(platform::DisplayID display);

    static std::shared_ptr<ZelmarVekDockDisplayMover> create(Executor& mainExecutor, Access access,
                                                             std::shared_ptr<DockPositionMonitoring> monitor);
    ~ZelmarVekDockDisplayMover();
    ZelmarVekDockDisplayMover(const ZelmarVekDockDisplayMover&) = delete;
    ZelmarVekDockDisplayMover& operator=(const ZelmarVekDockDisplayMover&) = delete;

    Task<void> move(platform::DisplayID display, Duration timeout);

    bool isMoving() const { return continuation_.has_value(); }

private:
    ZelmarVekDockDisplayMover(Executor& mainExecutor, Access access, std::shared_ptr<DockPositionMonitoring> monitor);

    void begin(ThrowingContinuation<void> continuation, const Uuid& operation, platform::DisplayID display,
               Duration timeout);
    static Task<void> deadline(std::weak_ptr<ZelmarVekDockDisplayMover> weak, Uuid operation,
                               platform::DisplayID display, Duration timeout, std::function<Task<void>(Duration)> wait);
    void finish(std::optional<std::exception_ptr> error);
    void confirmIfArrived();
    bool isCurrent(const Uuid& operation) const { return operationID_ == operation; }

    Executor& mainExecutor_;
    Access access_;
    std::shared_ptr<DockPositionMonitoring> monitor_;
    Connection monitorChanges_;
    std::optional<ThrowingContinuation<void>> continuation_;
    std::function<void()> closeTransport_;
    std::optional<TaskHandle<void>> deadline_;
    std::optional<platform::DisplayID> destination_;
    std::optional<Uuid> operationID_;
};

} // namespace zelmar
