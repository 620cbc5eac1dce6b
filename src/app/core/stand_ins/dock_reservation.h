#pragma once

// Stand-ins for the Dock space reservation: the reservation coordinator with its seven providers,
// the Dock display selection and the space-reservation pointer monitor. The coordinator keeps no
// reservation: stopping it for termination runs a stopping task that answers `concealmentSucceeds`
// and takes the mask down, so the termination sequence can be driven both ways.
// Main thread only; the executor outlives the coordinator's tasks.

#include "app/core/stand_ins/lifecycle.h"

#include "display/display_identity.h"

#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app::stand_in {

struct ReservationCandidate {
    PaletteInstanceID instanceID;
    std::string name;
    bool reserveSpaceInMacOS = false;
    PaletteVisibility visibility = PaletteVisibility::show;
    double iconSize = 0;
    PaletteEdge edge = PaletteEdge::bottom;
    platform::DisplayID displayID = 0;
    Rect displayFrame;
    Rect backgroundFrame;
};

class DockReservationCoordinator {
public:
    explicit DockReservationCoordinator(Executor& mainExecutor) : mainExecutor_(mainExecutor) {}

    std::function<std::vector<ReservationCandidate>()> candidates;
    std::function<std::vector<platform::DisplayID>(const Uuid& paletteID)> maskDisplayIDs;
    std::function<std::vector<DisplaySnapshot>()> snapshots;
    std::function<bool()> screenshotDemand;
    std::function<bool()> initialLayoutIsReady;
    std::function<std::set<PaletteInstanceID>()> liveSizingInstanceIDs;
    std::function<std::set<PaletteInstanceID>()> editingInstanceIDs;
    std::function<void()> onInitialPreparationCompleted;

    Lifecycle lifecycle;
    bool startedDeferred = false;
    bool hasMask = false;
    bool concealmentSucceeds = true;
    int updateRequests = 0;
    int positionChanges = 0;
    std::optional<TaskHandle<bool>> stoppingTask;

    void start(bool initialPresentationDeferred) {
        lifecycle.start();
        startedDeferred = initialPresentationDeferred;
    }
    // A second stop while the stopping task exists leaves that task in place.
    void stop(bool forTermination) {
        lifecycle.stop();
        if (forTermination && !stoppingTask) {
            stoppingTask = spawn(mainExecutor_, conceal(concealmentSucceeds));
            hasMask = hasMask && !concealmentSucceeds;
        }
    }
    void setNeedsUpdate() { ++updateRequests; }
    void dockPositionChanged() { ++positionChanges; }

private:
    static Task<bool> conceal(bool succeeds) { co_return succeeds; }

    Executor& mainExecutor_;
};

class DockDisplaySelection {
public:
    std::function<void()> onChange;
    std::optional<Point> lastPointer;
    void pointerMoved(Point location) { lastPointer = location; }
};

class SpaceReservationPointerMonitor {
public:
    std::function<void(Point)> onChange;
    bool isEnabled = false;
};

} // namespace zelmar::app::stand_in
