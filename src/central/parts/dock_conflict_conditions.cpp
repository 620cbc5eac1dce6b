/*
 * Works out which palettes need Dock or Game Mode information, switches the monitors on or off to
 * match, and passes what they report to the palette models. `start` connects the change callbacks,
 * and the two update methods do the work from the list of models given. Each update sets
 * monitoring before it reads the monitor.
 */
#include "central/parts/dock_conflict_conditions.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "display/display_directory.h"
#include "display/dock_position_monitor.h"
#include "palette_model/palette_model.h"

namespace zelmar {

DockConflictConditions::DockConflictConditions(DisplayDirectory& displayDirectory,
                                               DockPositionMonitoring* dockPositionMonitor,
                                               GameModeMonitoring* gameModeMonitor)
    : displayDirectory_(displayDirectory), dockPositionMonitor_(dockPositionMonitor),
      gameModeMonitor_(gameModeMonitor != nullptr ? gameModeMonitor : &inactiveGameMode_) {}

void DockConflictConditions::start(std::function<void()> onDockChange, std::function<void()> onGameModeChange) {
    if (dockPositionMonitor_ != nullptr) {
        dockChanges_ = dockPositionMonitor_->changed().connect(std::move(onDockChange));
    }
    gameModeMonitor_->setOnChange(std::move(onGameModeChange));
}

void DockConflictConditions::stop() {
    // The connection is cut before monitoring ends, so switching the monitor off calls nobody
    // back. With the pointer cleared, a later geometry update finds no geometry and takes away
    // what the models still hold.
    if (dockPositionMonitor_ != nullptr) {
        dockChanges_.disconnect();
        dockPositionMonitor_->setMonitoring(false);
        dockPositionMonitor_ = nullptr;
    }
    gameModeMonitor_->setOnChange({});
    gameModeMonitor_->setMonitoring(false);
    gameModeMonitor_ = &inactiveGameMode_;
}

void DockConflictConditions::updateDockGeometry(const PaletteModels& models) {
    const auto needsGeometry = [](const PaletteConfiguration& configuration) {
        return !configuration.reserveSpaceInMacOS &&
               configuration.dockConflictBehavior != PaletteDockConflictBehavior::none;
    };
    // Keyed by display, so two palettes on one display cost a single geometry read.
    std::set<Uuid> needed;
    for (const auto& model : models) {
        if (needsGeometry(model->configuration())) {
            needed.insert(model->displayRecordID());
        }
    }
    std::map<Uuid, DockGeometry> geometries;
    if (dockPositionMonitor_ != nullptr) {
        dockPositionMonitor_->setMonitoring(!needed.empty());
        for (const auto& display : displayDirectory_.attachedDisplays()) {
            if (needed.contains(display.id())) {
                if (std::optional<DockGeometry> geometry = dockPositionMonitor_->currentGeometry(display.snapshot)) {
                    geometries.emplace(display.id(), *geometry);
                }
            }
        }
    }
    // The copy keeps the models alive and the iteration valid should a setter lead to a change in
    // the caller's list.
    const PaletteModels table = models;
    for (const auto& model : table) {
        std::optional<DockGeometry> geometry;
        // The need is tested again for each model, because a display's geometry may have been read
        // for another palette. If A reserves space and B on the same display does not but has a
        // conflict behavior, B gets the geometry and A gets none.
        if (const auto found = geometries.find(model->displayRecordID());
            found != geometries.end() && needsGeometry(model->configuration())) {
            geometry = found->second;
        }
        if (model->dockConflict().dockGeometry() != geometry) {
            model->dockConflict().setDockGeometry(std::move(geometry));
        }
    }
}

void DockConflictConditions::updateGameModeState(const PaletteModels& models) {
    gameModeMonitor_->setMonitoring(std::any_of(
        models.begin(), models.end(), [](const auto& model) { return model->configuration().hideDuringGameMode; }));
    // Read once, so all models in this pass get the same state.
    const bool active = gameModeMonitor_->isActive();
    const PaletteModels table = models;
    for (const auto& model : table) {
        model->dockConflict().setIsGameModeActive(active);
    }
}

} // namespace zelmar
