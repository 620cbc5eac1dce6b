#pragma once

// DockReservationSettings: what the Dock space reservation asks of the owner of the Dock's
// preference domain (the Dock settings controller).
//
// - `reservation` is the one last stored by `setReservation`: the Dock's orientation ("bottom",
//   "left", "right") and tile size. Storing another one (or forcing) applies it to the Dock;
//   none gives the Dock back its own orientation and size.
// - `setReservationConcealed` makes the Dock auto-hide (true) or gives it back its own hiding
//   (false); lifting also ends a concealment for a screenshot restart.
// - The setters report a failure as a value, never by throwing; once termination began they
//   answer a cancellation error and change nothing.
// - `reservationFailure` is the failure of the last attempt to apply the reservation;
//   `pendingReservationOrientation` an orientation the Dock accepted but has not applied yet,
//   which `confirmPendingReservationOrientation` confirms (true) or finds still pending (false).
// - `currentTileSize` reads the Dock's "tilesize"; none when it cannot be read.
// - `changed` is emitted after any of the observed values changed.
// Main thread only.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"

#include <optional>
#include <string>

namespace zelmar {

struct DockReservation {
    std::string orientation;
    double tileSize = 0;

    bool operator==(const DockReservation&) const = default;
};

class DockReservationSettings {
public:
    virtual ~DockReservationSettings() = default;

    virtual std::optional<DockReservation> reservation() const = 0;
    virtual bool reservationIsConcealed() const = 0;
    virtual bool screenshotRestartIsConcealed() const = 0;
    virtual std::optional<Error> reservationFailure() const = 0;
    virtual std::optional<std::string> pendingReservationOrientation() const = 0;
    virtual bool isTerminating() const = 0;

    virtual Expected<void, Error> setReservation(std::optional<DockReservation> reservation, bool force) = 0;
    virtual Expected<void, Error> setReservationConcealed(bool concealed, bool liftScreenshotRestart) = 0;
    virtual Expected<bool, Error> confirmPendingReservationOrientation() = 0;
    virtual std::optional<double> currentTileSize() = 0;

    virtual Signal<>& changed() = 0;
};

} // namespace zelmar
