#include "app/windows/palette_window_composition.h"

#include "palette/window/controller/registered_window_surfaces.h"
#include "palette/window/views/qt_palette_window_surfaces.h"

namespace zelmar::app {

std::unique_ptr<PaletteWindowComposition> PaletteWindowComposition::compose(Inputs inputs) {
    auto composition = std::make_unique<PaletteWindowComposition>();
    const platform::Host& host = *inputs.host;
    if (inputs.windows) {
        composition->surfaces = std::make_unique<views::QtPaletteWindowSurfaces>(*inputs.windows, *inputs.mainExecutor,
                                                                                 std::move(inputs.makeContent));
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
    services.restoreMoveWindows = std::move(inputs.restoreMoveWindows);
    services.isDragSessionActive = std::move(inputs.isDragSessionActive);
    services.dropLayout = std::move(inputs.dropLayout);
    services.systemAppearance = host.systemAppearance.get();
    services.backdropSamplingAvailable = inputs.backdropSamplingAvailable;
    services.sampleWallpaperLuminance = std::move(inputs.sampleWallpaperLuminance);
    services.companionPanels = std::move(inputs.companionPanels);
    composition->factory = makePaletteWindowControllerFactory(services);
    return composition;
}

void PaletteWindowComposition::setGlobalPointerMonitor(std::shared_ptr<GlobalPointerMonitor> monitor) {
    services.globalPointerMonitor = std::move(monitor);
    factory = makePaletteWindowControllerFactory(services);
}

} // namespace zelmar::app
