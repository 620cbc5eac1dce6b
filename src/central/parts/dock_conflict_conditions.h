#pragma once

// DockConflictConditions: the Dock geometry and Game Mode state the central model gives every
// palette model's Dock-conflict part. Owned by the central model, which asks it to update after
// each synchronization and whenever the Dock or Game Mode monitor reports a change.
//
// - The Dock's geometry is watched only while some palette needs it (one that does not reserve
//   space and has a Dock conflict behavior); such a palette gets the geometry of its display, the
//   others none. A model is told only when its geometry changed.
// - Game Mode is watched only while some palette hides during it.
// - Without a Game Mode monitor it uses an inactive one; after `stop` the monitors are left alone,
//   Game Mode reads inactive and the Dock geometry is no longer read.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "central/central_monitors.h"

#include "foundation/observation/signal.h"

namespace zelmar {

class DisplayDirectory;
class DockPositionMonitoring;
class PaletteModel;

class DockConflictConditions {
public:
    using PaletteModels = std::vector<std::shared_ptr<PaletteModel>>;

    DockConflictConditions(DisplayDirectory& displayDirectory, DockPositionMonitoring* dockPositionMonitor,
                           GameModeMonitoring* gameModeMonitor);

    DockConflictConditions(const DockConflictConditions&) = delete;
    DockConflictConditions& operator=(const DockConflictConditions&) = delete;

    void start(std::function<void()> onDockChange, std::function<void()> onGameModeChange);
    void stop();
    void updateDockGeometry(const PaletteModels& models);
    void updateGameModeState(const PaletteModels& models);

private:
    DisplayDirectory& displayDirectory_;
    DockPositionMonitoring* dockPositionMonitor_;
    Connection dockChanges_;
    InactiveGameMode inactiveGameMode_;
    GameModeMonitoring* gameModeMonitor_;
};

} // namespace zelmar
