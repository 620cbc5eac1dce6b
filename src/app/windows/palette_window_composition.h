#pragma once

// PaletteWindowComposition: what the composition root gives the palette window coordinator to make
// its window controllers with: the surfaces the windows come from (Qt panels in the program's
// window stack, or windows that only stand in the window registry when there is no stack, as in
// headless runs and tests) and the controller factory bound to the shared services.
//
// The surfaces outlive every controller the factory makes; keep this object for the run.
// Main thread only.

#include "palette/coordination/coordinator/folder_contents_popups.h"
#include "palette/window/controller/palette_window_controller.h"

#include "platform/host.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>

namespace zelmar::platform::qt {
class QtWindowStack;
}

namespace zelmar::app {

struct PaletteWindowComposition {
    struct Inputs {
        const platform::Host* host = nullptr;
        Executor* mainExecutor = nullptr;
        Clock* clock = nullptr;
        // None: registry-only windows.
        platform::qt::QtWindowStack* windows = nullptr;
        std::shared_ptr<PalettePresentation> presentation;
        std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor;
        // Activation ignoring other applications, then the application object's own.
        std::function<void()> activateApplication;
    };

    static std::unique_ptr<PaletteWindowComposition> compose(Inputs inputs);

    // The one process-wide pointer monitor, when it is composed after the windows' services;
    // controllers made from then on subscribe to it.
    void setGlobalPointerMonitor(std::shared_ptr<GlobalPointerMonitor> monitor);

    std::unique_ptr<PaletteWindowSurfaces> surfaces;
    PaletteWindowControllerServices services;
    PaletteWindowControllerFactory factory;
    // The windows' folder-contents popups, their levels from the same kind of surfaces.
    FolderContentsPopups::PanelFactory makeFolderContentsPanel;
};

} // namespace zelmar::app
