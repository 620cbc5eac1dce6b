#pragma once

// ReservationSizing: the sizing stage of the reservation pass. It finds the Dock tile size whose
// depth matches the depth the reserving palette asks for, asks the Dock for it, and waits for the
// Dock's size to settle before the next pass looks again.
//
// - `firstRequest` chooses the tile size of a new reservation: from the Dock's current size and
//   depth when it already sits on the palette's edge, else a size remembered for this palette and
//   display, else the smallest size.
// - `check` decides what a pass does with the depth it observed (the search's step, or nothing
//   while the Dock still has a verified sizing); `accept` remembers a matching one.
// - `requestTileSize` asks the Dock for a size and starts the wait for it to settle. The wait is
//   one task at a time: a new request, `resetCorrection`, `reset` or destruction ends the earlier
//   one, which then does nothing. Once the Dock has settled, `onCorrectionSettled` is called.
// It never records failures or moves masks: the coordinator does. Create with `std::make_shared`.
// Main thread only.

#include "dock/reservation/dock_tile_size_search.h"
#include "dock/reservation/reservation_values.h"

#include "dock/settings/dock_reservation_settings.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class ReservationSizing : public std::enable_shared_from_this<ReservationSizing> {
public:
    struct Collaborators {
        Executor* mainExecutor = nullptr;
        std::shared_ptr<DockReservationSettings> dock;
        std::function<void()> submitMaskGeometry;
        std::function<Task<void>()> waitForSizeCorrection;
    };

    struct FirstRequest {
        double tileSize = kMinimumDockTileSize;
        // At least the requested depth; deeper when the remembered sizing reached further.
        double maskDepth = 0;
    };

    struct Check {
        // The Dock still has the sizing verified on its display: nothing to do.
        bool alreadyVerified = false;
        DockTileSizeSearch::Step step;
    };

    explicit ReservationSizing(Collaborators collaborators);
    ~ReservationSizing();
    ReservationSizing(const ReservationSizing&) = delete;
    ReservationSizing& operator=(const ReservationSizing&) = delete;

    // Called, on the main executor, once the Dock's size has settled after a request.
    std::function<void()> onCorrectionSettled;

    void forgetDetached(const std::set<platform::DisplayID>& attached) { search_.forgetDetached(attached); }

    // `tileSize` the Dock's current one; `startDepth` its depth on the working display, when known;
    // `mismatch` when the Dock sits on another edge than the candidate's.
    FirstRequest firstRequest(const ReservationCandidate& candidate, const DisplaySnapshot& working, double tileSize,
                              double requestedDepth, std::optional<double> startDepth, bool mismatch) const;
    Check check(platform::DisplayID display, const VerifiedSizing& sizing);
    void accept(platform::DisplayID display, const VerifiedSizing& sizing);

    // Asks the Dock for `tileSize` on `orientation`; `before` is the sizing the request corrects,
    // `depth` the depth the Dock had then.
    Expected<void, Error> requestTileSize(const std::string& orientation, double tileSize,
                                          const std::optional<VerifiedSizing>& before, std::optional<double> depth);
    // Starts the wait for a size the Dock was just asked for.
    void startCorrection(std::optional<double> depth, std::optional<GrowthAttempt> growth);

    // Ends the wait under way.
    void resetCorrection();
    // Ends the wait and forgets the search under way (remembered sizings stay).
    void reset();

private:
    static Task<void> correction(std::weak_ptr<ReservationSizing> weak, Uuid id, std::optional<GrowthAttempt> growth,
                                 std::function<Task<void>()> wait);

    Executor& mainExecutor_;
    std::shared_ptr<DockReservationSettings> dock_;
    std::function<void()> submitMaskGeometry_;
    std::function<Task<void>()> waitForSizeCorrection_;
    DockTileSizeSearch search_;
    std::optional<Uuid> correctionID_;
    std::optional<TaskHandle<void>> pendingCorrection_;
    std::optional<double> pendingCorrectionDepth_;
};

} // namespace zelmar
