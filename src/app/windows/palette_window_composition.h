#pragma once

// PaletteWindowComposition: what the composition root gives the palette window coordinator to make
// its window controllers with: the surfaces the windows come from (Qt panels in the program's
// window stack, or windows that only stand in the window registry when there is no stack, as in
// headless runs and tests) and the controller factory bound to the shared services.
//
// The surfaces outlive every controller the factory makes; keep this object for the run.
// Main thread only.

#include "palette/coordination/panels/companion_panels.h"
#include "palette/window/controller/palette_window_controller.h"

#include "dock/mask/routing/dock_mask_input_router.h"

#include "icons/folder_contents/folder_contents_icon_cache.h"

#include "platform/host.h"
#include "platform/sim/system/sim_text_measurement.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>

class QWidget;

namespace zelmar::platform::qt {
class QtWindowStack;
}

namespace zelmar::app {

// What the windows take of the Dock's part, which is composed after them: asked each time a
// controller is made, so that windows made once it is there follow its pointer monitor and look
// through the Dock's own windows to the window the concealed Dock's input is routed to.
class PaletteWindowDockPort {
public:
    virtual ~PaletteWindowDockPort() = default;
    // None until the Dock's part is composed.
    virtual std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor() const = 0;
    virtual std::weak_ptr<ZelmarVekDockMaskInputRouter> dockMaskInputRouter() const = 0;
};

struct PaletteWindowComposition {
    struct Inputs {
        const platform::Host* host = nullptr;
        Executor* mainExecutor = nullptr;
        Clock* clock = nullptr;
        // None: registry-only windows.
        platform::qt::QtWindowStack* windows = nullptr;
        std::shared_ptr<PalettePresentation> presentation;
        // The pointer monitor windows follow without a port, or while the port has none.
        std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor;
        std::shared_ptr<const PaletteWindowDockPort> dock;
        // Activation ignoring other applications, then the application object's own.
        std::function<void()> activateApplication;
        // The open file-move conflict and issue windows come forward after a press on a palette.
        std::function<void()> restoreMoveWindows;
        // The drag registry's active drag (an observed read); no drag without it.
        std::function<bool()> isDragSessionActive;
        // Each palette's drop gap and dragged-out item; none without it.
        std::function<PaletteDropLayout(const PaletteModel&)> dropLayout;
        // The view a Qt palette window hosts; an empty window without it.
        std::function<std::unique_ptr<QWidget>(const std::shared_ptr<PaletteModel>&,
                                               const std::shared_ptr<PaletteWindowFramePresentation>&,
                                               ItemTransitionRequest)>
            makeContent;
        // The wallpaper sampler's luminance behind a rectangle; none without it.
        std::function<Task<std::optional<double>>(DisplaySnapshot, Rect)> sampleWallpaperLuminance;
        bool baselineSamplingAvailable = false;
        // The icons of the folder-contents popup's rows; none shows placeholders only.
        std::shared_ptr<FolderContentsIconCache> folderContentsIconCache;
        // What moves the Done buttons with their palettes' animations; none moves them at once.
        ui::Animator* animator = nullptr;
        // Companion panels to use instead of the coordination layer's own (Done button, tip,
        // customization popover and folder popup); an empty factory takes the coordination's.
        PaletteCompanionPanelFactories companionPanels;
    };

    static std::unique_ptr<PaletteWindowComposition> compose(Inputs inputs);

    // Lays out the tooltips of windows that are not drawn.
    platform::sim::SimTextMeasurement measurement;
    std::unique_ptr<PaletteWindowSurfaces> surfaces;
    // The services as composed, and as a controller made now takes them: with the port's answers.
    PaletteWindowControllerServices services;
    PaletteWindowControllerServices currentServices() const;
    std::shared_ptr<const PaletteWindowDockPort> dock;
    PaletteWindowControllerFactory factory;
    // The windows' folder-contents popups, their levels from the same kind of surfaces.
    std::shared_ptr<FolderContentsPopupPanels> folderContentsPopups;
};

} // namespace zelmar::app
