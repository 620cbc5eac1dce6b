#pragma once

// PaletteViews: what the application's palette windows draw with, made once per run: the frame
// clock of their animations, the view environment over the system appearance, the pinned text
// measurement and the symbols, the registry of drags with the cursor of internal drags, each
// palette's drop state and the drop destination of its window, and the factory of the root view a
// palette window hosts. The root views reach the central model through weak
// actions, so a window outliving the model draws on and does nothing; they reach their window
// through its frame presentation: their tooltips go there, their alerts are sheets of it, and their
// bouncing icons draw beyond the palette in its panel. Main thread only; needs the Qt application
// (the text measurement does), so the composition makes it on first use.

#include "app/core/palette_drag_starter.h"
#include "dragdrop/drop/palette_drop_destination.h"
#include "dragdrop/session/drag_session_registry.h"
#include "dragdrop/state/palette_drop_state.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/root_view/palette_root_view.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "palette/window/views/qt_palette_window_surfaces.h"
#include "platform/host.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/animation/animator.h"
#include "ui/environment/environment.h"
#include "ui/symbols/symbol_catalog.h"

#include <map>
#include <memory>

namespace zelmar {
class ZelmarModel;
}

namespace zelmar::app {

// Where the system Dock sits on a display while a palette reserves the Dock's space, as the
// palettes' context menus ask when they open.
class ReservationDockPositions {
public:
    virtual ~ReservationDockPositions() = default;
    // None while no palette reserves space, and for a display that is not attached or has no Dock.
    virtual std::optional<DockPosition> dockPosition(platform::DisplayID display) const = 0;
};

class PaletteViews {
public:
    // Without `reservationDock` the context menus know no Dock position. `liquidGlassTintAmount`:
    // the system's glass tint amount, an observed read; none: the material's default.
    PaletteViews(const platform::Host& host, MainExecutor& main, Clock& clock, ItemIconCache& icons,
                 WallpaperSampler& wallpaper, std::weak_ptr<ZelmarModel> model,
                 std::shared_ptr<DropItemStore> dropItems = nullptr,
                 std::shared_ptr<const ReservationDockPositions> reservationDock = nullptr,
                 std::function<double()> liquidGlassTintAmount = {});
    PaletteViews(const PaletteViews&) = delete;
    PaletteViews& operator=(const PaletteViews&) = delete;

    // The drop state of a palette on a display, made on first use.
    std::shared_ptr<PaletteDropState> dropState(const PaletteInstanceID& instance);
    DragSessionRegistry& dragSessions() { return dragSessions_; }
    InternalDragCursorController& dragCursor() { return dragCursor_; }
    // Where the settings windows' application lists stand while they are live, for the drags of
    // application tiles into them.
    ApplicationBundleIdentifierDropViews& applicationLists() { return applicationLists_; }
    // The drop destination of a palette's window; it takes drags once the window reports where the
    // palette is drawn.
    std::shared_ptr<PaletteDropDestination> makeDropDestination(const std::shared_ptr<PaletteModel>& model,
                                                                std::function<platform::WindowNumber()> window);
    ui::Animator& animator() { return animator_; }
    // Once the palettes are still: lets go of the icons rendered for what no cell shows now but
    // those at `magnifiedIconSizes` (what the next magnification draws). The material treatments
    // of the wide strip a magnified palette reads stay: treating it again made the next first
    // hover's turn three times as long.
    // True when it kept a rendering at those sizes that no cell shows.
    bool releaseImagesNotShown(const std::vector<double>& magnifiedIconSizes);
    // Root views for palette windows.
    views::QtPaletteWindowSurfaces::ContentFactory contentFactory();

private:
    std::unique_ptr<QWidget> makeRootView(const std::shared_ptr<PaletteModel>& model,
                                          const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                                          ItemTransitionRequest requestItemTransition);

    const platform::Host& host_;
    MainExecutor& main_;
    ItemIconCache& icons_;
    // Palettes showing the same applications draw them from one rendering of each icon.
    std::shared_ptr<IconRenderings> iconRenderings_ = std::make_shared<IconRenderings>();
    WallpaperSampler& wallpaper_;
    std::weak_ptr<ZelmarModel> model_;
    std::shared_ptr<const ReservationDockPositions> reservationDock_;
    std::function<double()> liquidGlassTintAmount_;
    ui::Animator animator_;
    std::shared_ptr<ui::Environment> environment_;
    ObservationHandle reduceMotion_;
    platform::qt::QtTextMeasurement measurement_;
    ui::SymbolCatalog symbols_;
    DragSessionRegistry dragSessions_;
    InternalDragCursorController dragCursor_;
    ApplicationBundleIdentifierDropViews applicationLists_;
    std::shared_ptr<DropItemStore> dropItems_;
    views::PaletteDragImageRenderer dragImages_;
    std::map<PaletteInstanceID, std::shared_ptr<PaletteDropState>> dropStates_;
    // One per palette window, kept as long as the views that borrow them.
    std::map<PaletteInstanceID, std::shared_ptr<PaletteDragStarter>> dragStarters_;
};

// The bundled artwork for items without an icon of their own, from the main bundle's resources.
std::function<std::optional<Bytes>(const std::string& fileName)> bundledItemArtwork(const platform::Host& host);

} // namespace zelmar::app
