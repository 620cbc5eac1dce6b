#pragma once

// ReservationDockMenuConcealment: Dock-menu commands run behind the Dock reservation's masks. The
// running applications are composed before the Dock's part that makes the reservation, so the
// composition binds the reservation once it is made; before that, and once the reservation is gone,
// operations run unconcealed. It holds the reservation weakly. Main thread only.

#include "dock/permission/dock_menu_concealment.h"
#include "dock/reservation/dock_reservation_coordinator.h"

#include <memory>

namespace zelmar::app {

class ReservationDockMenuConcealment final : public DockMenuConcealment {
public:
    void bind(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation) { reservation_ = std::move(reservation); }
    bool isBound() const { return !reservation_.expired(); }

    Task<Expected<void, Error>> perform(Operation operation) override;

private:
    std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation_;
};

} // namespace zelmar::app
