#pragma once

// PaletteWindowSubgraph: the palette-window part of the composition: where palette windows are
// made (Qt panels hosting the palette views when there is a window stack, registry-only windows
// otherwise), the side of the icon cache that a palette's first presentation waits on, and the
// palette window coordinator over the central model. With palette views, their context menus ask
// the coordinator for the Dock position the reservation takes on a display, and the ends of their
// drag sessions make the coordinator look at the pointer again.

#include <memory>

#include "app/core/app_component_inputs.h"
#include "app/windows/palette_window_composition.h"
#include "foundation/observation/signal.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/coordination/presentation/item_icon_preparing.h"

namespace zelmar::app {

struct AppComponents;

struct PaletteWindowSubgraph {
    std::unique_ptr<PaletteWindowComposition> windows;
    std::shared_ptr<ItemIconPreparing> iconPreparation;
    std::shared_ptr<PaletteWindowCoordinator> coordinator;
    // The end of every native drag session of our drag sources reaches the coordinator.
    Connection dragSessionEnds;

    // Reads what the components composed before it and makes their palette views when needed.
    static PaletteWindowSubgraph compose(const AppComponentInputs& inputs, AppComponents& c);
};

} // namespace zelmar::app
