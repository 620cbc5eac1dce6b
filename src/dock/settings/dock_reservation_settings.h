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
// - Screenshot protection changes the Dock's auto-hide timing ("autohide-time-modifier") as a
//   pending reload, which restarts the Dock, and a restarting Dock shows itself for a moment: the
//   reservation performs such reloads under its cover (`applyPendingReloadsUnderCoverage`, which
//   checks the cover with `verify` before every round). While `isPreparingScreenshotDock` is set the
//   owner defers its own reload work; `resumeDeferredWork` lets it go on. A concealed screenshot
//   restart keeps the Dock auto-hidden until the reservation's reveal lifts it.
// - `changed` is emitted after any of the observed values changed.
// Main thread only.

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <functional>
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

    virtual bool screenshotCaptureIsActive() const = 0;
    virtual bool isPreparingScreenshotDock() const = 0;
    virtual void setPreparingScreenshotDock(bool preparing) = 0;
    // The minimize-effect takeover is still changing the Dock.
    virtual bool isMinimizationTransitioning() const = 0;
    // The pending reload of "autohide-time-modifier"; none when none is outstanding.
    virtual std::optional<Uuid> pendingAutoHideTimingReloadID() const = 0;
    virtual bool hasPendingReloads() const = 0;
    virtual bool isDockRestarting() const = 0;
    virtual Expected<void, Error> setScreenshotRestartConcealed(bool concealed) = 0;
    virtual Expected<void, Error> setScreenshotProtectionEnabled(bool enabled) = 0;
    // Returns once no reload is pending; throws `verify`'s failure, a reload's, or a cancellation
    // once termination began.
    virtual Task<void> applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()> verify) = 0;
    virtual void resumeDeferredWork() = 0;

    virtual Signal<>& changed() = 0;
};

} // namespace zelmar
