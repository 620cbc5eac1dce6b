#include "app/windows/palette_window_composition.h"

#include "palette/coordination/views/folder_contents_level_widget.h"
#include "palette/window/controller/registered_window_surfaces.h"
#include "palette/window/views/qt_palette_window_surfaces.h"

namespace zelmar::app {

std::unique_ptr<PaletteWindowComposition> PaletteWindowComposition::compose(Inputs inputs) {
    auto composition = std::make_unique<PaletteWindowComposition>();
    const platform::Host& host = *inputs.host;
    if (inputs.windows) {
        composition->surfaces = std::make_unique<views::QtPaletteWindowSurfaces>(*inputs.windows, *inputs.mainExecutor);
    } else {
        composition->surfaces = std::make_unique<RegisteredWindowSurfaces>(*host.windowRegistry);
    }
    PaletteWindowControllerServices& services = composition->services;
    services.mainExecutor = inputs.mainExecutor;
    services.clock = inputs.clock;
    services.surfaces = composition->surfaces.get();
    services.presentation = std::move(inputs.presentation);
    services.globalPointerMonitor = std::move(inputs.globalPointerMonitor);
    services.windowServer = host.windowServer.get();
    services.pointerInput = host.pointerInput.get();
    services.filePanels = host.filePanels.get();
    services.activateApplication = std::move(inputs.activateApplication);
    composition->factory = makePaletteWindowControllerFactory(services);

    FolderContentsPanelController::Services popup;
    popup.mainExecutor = inputs.mainExecutor;
    popup.clock = inputs.clock;
    popup.pointerInput = host.pointerInput.get();
    popup.activateApplication = services.activateApplication;
    if (inputs.windows) {
        popup.makeLevelView = [stack = inputs.windows, main = inputs.mainExecutor] {
            return std::make_unique<views::QtFolderContentsLevelView>(*stack, *main);
        };
    } else {
        popup.makeLevelView = [registry = host.windowRegistry] {
            return std::make_unique<RegisteredFolderContentsLevelView>(*registry);
        };
    }
    composition->makeFolderContentsPanel = [popup = std::move(popup)] {
        return FolderContentsPanelController::create(popup);
    };
    return composition;
}

void PaletteWindowComposition::setGlobalPointerMonitor(std::shared_ptr<GlobalPointerMonitor> monitor) {
    services.globalPointerMonitor = std::move(monitor);
    factory = makePaletteWindowControllerFactory(services);
}

} // namespace zelmar::app
