#pragma once

// bindControllerCallbacks: installs, in a fixed order, the callbacks through which the composed
// components reach each other and the controller: the Trash state to the icon cache, the watcher's
// settling to the display directory, palettes and editors, the reservation coordinator's seven
// providers, the Dock position, display selection and pointer notices, screenshot demand, the
// editor requests of the central model, folder contents and customization requests, the companion's
// frames and activation notice, and the updater's Dock-icon requirement.
//
// Every callback holds what it uses weakly (the controller through a weak_ptr, components through
// the controller), does nothing when it is gone and answers the neutral value where it must answer.
// The watcher's screen source is fixed at its construction (the reservation environment's
// snapshots).
//
// reservationCandidates: the palettes that may hold the Dock reservation: none while the displays
// are reconfiguring; otherwise each palette instance on an attached display that has a laid-out
// window, unless the presentation is hidden, Game Mode hides it, or full-screen content hides it.

#include "app/core/app_controller.h"

#include <memory>
#include <vector>

namespace zelmar::app {

void bindControllerCallbacks(const std::shared_ptr<AppController>& controller);

std::vector<ReservationCandidate> reservationCandidates(const StoreSubgraph& store, const CentralModelSubgraph& central,
                                                        const PaletteWindowSubgraph& paletteWindows);

} // namespace zelmar::app
