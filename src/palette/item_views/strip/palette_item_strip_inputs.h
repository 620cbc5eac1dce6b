#pragma once

// What a palette's item strip and its parts work from: the services and actions the owner passes
// in, the geometry of one presented frame, the cells laid out for it and what the model and drop
// state said at the last refresh; and the two questions every part asks of the cells: which cell
// lies under a point, and the context of one cell for its interaction rules. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dragdrop/state/palette_drop_state.h"
#include "foundation/async/executors/executor.h"
#include "icons/cache/item_icon_cache.h"
#include "items/interaction/presentation/palette_context_menu_interaction.h"
#include "layout/geometry/metrics/magnification_layout.h"
#include "layout/geometry/presentation/palette_animation_values.h"
#include "palette/item_views/strip/palette_item_cell_rules.h"
#include "palette/item_views/strip/palette_item_drag_starts.h"
#include "palette/item_views/strip/palette_item_strip_tasks.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "palette_model/palette_model.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/animation/animated_value.h"
#include "ui/symbols/symbol_catalog.h"

namespace zelmar {

class IconRenderings;

// What every palette's item views share; all outlive them.
struct PaletteItemViewServices {
    ui::Animator* animator = nullptr;
    Executor* mainExecutor = nullptr;
    ItemIconCache* iconCache = nullptr;
    // The icon images as palettes draw them, shared by every palette; none: the palette keeps its own.
    std::shared_ptr<IconRenderings> iconRenderings;
    const platform::qt::QtTextMeasurement* measurement = nullptr;
    const ui::SymbolCatalog* symbols = nullptr;
    // What lies behind palettes; none: no automatic name contrast.
    WallpaperSampler* wallpaper = nullptr;
    // Drag and drop's drag sources; none: cells start no drags.
    PaletteItemDragStarter* dragStarter = nullptr;
    // Where context menus open; without either, cells open no menus.
    platform::Menus* menus = nullptr;
    const platform::Screens* screens = nullptr;
};

// The central model as the item views ask it; an absent function answers no, nothing or 0.
struct PaletteItemActions {
    // Observed.
    std::function<bool(const PalettePresentationItem&)> isLaunching;
    std::function<double(const std::optional<RunningApplicationIdentity>&)> launchAnimationDelay;
    std::function<std::optional<std::string>(const PalettePresentationItem&, const PaletteConfiguration&)> badgeLabel;
    std::function<bool(const PalettePresentationItem&)> canOpenTrash;
    std::function<void(const PaletteItem&, const Uuid& paletteID, const Uuid& displayRecordID)> removeItem;
    std::function<void(const Uuid& paletteID, const Uuid& displayRecordID, bool isOpen)> reportContextMenuTracking;
    // The cell's context menu; `customizeItem` opens the customization popover for the cell.
    std::function<std::shared_ptr<platform::Menu>(const PalettePresentationItem&, const Uuid& paletteID,
                                                  const Uuid& displayRecordID, std::uint64_t modifierFlags,
                                                  std::function<void()> customizeItem)>
        makeItemMenu;
    // The menu of the palette itself, for a press on its free space; none when the palette has no
    // model there.
    std::function<std::shared_ptr<platform::Menu>(const Uuid& paletteID, const Uuid& displayRecordID)> makePaletteMenu;
};

struct PaletteItemStripHandlers {
    std::function<void(const PalettePresentationItem&, std::uint64_t modifierFlags)> onPrimaryClick;
    // The anchor is the cell's frame on screen.
    std::function<void(const PalettePresentationItem&, const Rect&)> onCustomizeItem;
    TransitionStartHandlers transitions;
    // The window a context menu opens from, read when it opens; none: the standard placement.
    std::function<std::optional<ContextMenuSourceWindow>()> contextMenuWindow;
};

// The part of the presented geometry that does not follow the pointer: made by the root view once
// per laid-out revision and shared by every frame of it, so that a frame copies none of it and the
// strip knows by identity when it moved on.
struct PaletteItemStripGeometry {
    PaletteMetrics metrics;
    std::optional<PaletteItemValues> presentedItemScales;
    std::optional<PaletteItemValues> presentedGapOffsets;
    std::optional<double> presentedGapScale;
    std::optional<std::vector<Rect>> presentedCellRects;
    std::optional<double> renderedContentLength;
    double transitionLengthAlignment = 0.5;
    // The strip's origin in the window content.
    Point contentOrigin;
};

// The geometry the root view presents for one frame.
struct PaletteItemStripFrame {
    // Never null.
    std::shared_ptr<const PaletteItemStripGeometry> geometry = std::make_shared<const PaletteItemStripGeometry>();
    double iconRenderingSize = 0;
    std::optional<PaletteMagnificationLayout> magnification;
    // The strip's origin on screen (y up) when known.
    std::optional<Point> contentOriginInScreen;

    const PaletteMetrics& metrics() const { return geometry->metrics; }
};

// The cells of one frame: what the strip draws and hit-tests.
struct PaletteItemStripCells {
    std::vector<PalettePresentationItem> items;
    std::vector<double> layoutScales;
    std::vector<Rect> baseRects;
    std::vector<Rect> hitRects;
    Size transitionOffset;
    PresentationItemIDs transitioningItemIDs;
};

// What the model and drop state said at the strip's last refresh.
struct PaletteItemStripState {
    PaletteConfiguration configuration;
    std::vector<PalettePresentationItem> displayedItems;
    std::optional<ItemTransitionPresentation> transition;
    std::optional<PaletteDropState::GapPresentation> gap;
    std::optional<PalettePresentationItemID> hiddenItemID;
    std::optional<PalettePresentationItemID> targetedItemID;
    std::optional<PaletteDropState::ItemArrivalPresentation> arrival;
    std::optional<EditingMode> editingMode;
    bool showsItemRemovalButtons = false;
    std::optional<PalettePresentationItemID> folderContentsItemID;
    NameTextShade nameTextShade = NameTextShade::light;
    bool isVisibleForTooltips = true;
    PresentationItemIDs hiddenMinimizedWindowArtwork;
    PresentationItemIDs launchingItemIDs;
    bool usesFastIconRendering = false;

    bool operator==(const PaletteItemStripState&) const = default;
};

// The topmost cell whose hit rectangle holds `point` (strip coordinates); hidden and transitioning
// cells take nothing.
std::optional<std::size_t> stripCellAt(const PaletteItemStripCells& cells, const PaletteItemStripState& state,
                                       Point point);
// The interaction context of cell `index`; it points into `cells` and `frame`.
PaletteItemCellContext stripCellContext(const PaletteItemStripCells& cells, const PaletteItemStripFrame& frame,
                                        const PaletteItemStripState& state, std::size_t index);

} // namespace zelmar
