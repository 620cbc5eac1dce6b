#pragma once

// ShellSources: what the application shell reads of one controller's components: the delegate (the
// Shortcuts actions, the menus' presentation, its own activation, the import windows), its scene
// windows (where the palettes stand, the minimized windows' permissions) and the program around it
// (when the displays settled and the wallpaper was looked at, what the palette windows painted,
// the minimized windows' cells). Made by the delegate with the components it had composed; it
// reads them while their controller lives and is replaced with it.
//
// - The central model and the palette window coordinator are absent once a controller that was
//   taken over released them; every other read is there for the controller's life.
// Main thread only.

#include "app/core/app_components.h"

#include <memory>

namespace zelmar::app {

class ShellSources {
public:
    explicit ShellSources(AppComponents& components) : components_(components) {}

    // Emitted each time a screen change has settled and reached the display directory.
    Signal<>& displaysSettled() const { return components_.displaysSettled; }
    // Emitted after each look of the wallpaper poll.
    Signal<>& wallpaperPolled() const { return components_.wallpaperPolled; }
    // The grid the periodic work at rest falls due on, which one-off work at rest can share.
    TickGrid& periodicTicks() const { return components_.mainThreadTicks; }
    PalettePresentation& palettePresentation() const { return *components_.central.palettePresentation; }
    ZelmarModel* centralModel() const { return components_.central.zelmarModel.get(); }
    PaletteWindowCoordinator* paletteWindowCoordinator() const { return components_.paletteWindows.coordinator.get(); }
    // What the palette windows draw with; made on first use, which needs the Qt application.
    PaletteViews& paletteViews() const { return components_.paletteViews(); }
    RunningApplicationOperations* runningApplicationOperations() const {
        return components_.running.runningApplicationOperations.get();
    }
    const std::shared_ptr<PaletteTemplateTransfer>& paletteTemplateTransfer() const {
        return components_.items.paletteTemplateTransfer;
    }
    settings::ZelmarVekMinimizedWindowsEnableCoordinator* minimizedWindowsEnableCoordinator() const {
        return components_.minimization.minimizedWindowsEnableCoordinator.get();
    }

private:
    AppComponents& components_;
};

} // namespace zelmar::app
