#include "app/core/composition/reservation_dock_menu_concealment.h"

#include "foundation/async/cancellation.h"

namespace zelmar::app {

namespace {

// A failed Dock-menu operation leaves the concealment as its Error, so that the concealment logs
// it and puts the Dock back; the Error comes back to the caller unchanged.
Task<void> runDockMenuOperation(DockMenuConcealment::Operation operation) {
    const Expected<void, Error> result = co_await operation();
    if (!result) {
        throw result.error();
    }
}

Task<Expected<void, Error>> concealedDockMenuOperation(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                                                       DockMenuConcealment::Operation operation) {
    const std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator = reservation.lock();
    if (!coordinator) {
        co_return co_await operation();
    }
    std::function<Task<void>()> command = [operation] { return runDockMenuOperation(operation); };
    try {
        co_await coordinator->performConcealedDockMenuOperation(std::move(command));
    } catch (const CancellationError&) {
        co_return unexpected(Error::cancelled());
    } catch (const Error& error) {
        // The operation's own failure, or a mask that could not be shown.
        co_return unexpected(error);
    }
    co_return Expected<void, Error>();
}

} // namespace

Task<Expected<void, Error>> ReservationDockMenuConcealment::perform(Operation operation) {
    // The task holds the reservation as it was at the call, never this adapter.
    return concealedDockMenuOperation(reservation_, std::move(operation));
}

} // namespace zelmar::app
