#pragma once

// PaletteItemStripView: the strip of one palette's item cells, as a part of the palette's root view.
// It works in three layers, back to front:
// 1. one rectangle per displayed item (its cell), from the model, the drop state and the geometry
//    the root view presents frame by frame (or, without presented values, the strip cell frames);
// 2. the artwork of every cell (icons and names) drawn in one pass from the artwork records;
// 3. one interaction cell per item over it, which takes presses, clicks and drags and carries the
//    edit-mode decorations (spacer outline, removal button).
// Bouncing copies of launching icons are drawn last, by the owner, above everything.
//
// - `refresh` runs inside the owner's observed update: it reads the model and the drop state, keeps
//   the launching icons and the arrival scale in step and (re)starts the three tasks (drop gap,
//   arrival, transition artwork). `present` hands it the geometry of one frame; `paint` draws it.
// - Pointer events come in strip coordinates and go to the topmost cell whose hit rectangle holds
//   the point; a press that moves more than 4 points starts the cell's drag, when it has one.
// - `redraw` fires whenever something only drawn (an arrival, a bounce) moved.
// Main thread only; the services outlive the strip.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dragdrop/state/palette_drop_state.h"
#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"
#include "icons/cache/item_icon_cache.h"
#include "items/interaction/item_press_machine.h"
#include "items/interaction/presentation/palette_context_menu_interaction.h"
#include "layout/geometry/metrics/magnification_layout.h"
#include "layout/geometry/presentation/palette_animation_values.h"
#include "palette/item_views/artwork/palette_item_artwork_layers.h"
#include "palette/item_views/icon/palette_item_icon_view.h"
#include "palette/item_views/strip/palette_item_cell_rules.h"
#include "palette/item_views/strip/palette_item_drag_starts.h"
#include "palette/item_views/strip/palette_item_strip_tasks.h"
#include "palette/model/palette_model.h"
#include "palette/root_view/launch/palette_launching_icon.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/animation/animated_value.h"
#include "ui/symbols/symbol_catalog.h"
#include "ui/views/keyed_task.h"

class QPainter;

namespace zelmar {

// What every palette's item views share; all outlive them.
struct PaletteItemViewServices {
    ui::Animator* animator = nullptr;
    Executor* mainExecutor = nullptr;
    ItemIconCache* iconCache = nullptr;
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

// The geometry the root view presents for one frame.
struct PaletteItemStripFrame {
    PaletteMetrics metrics;
    double iconRenderingSize = 0;
    std::optional<PaletteItemValues> presentedItemScales;
    std::optional<PaletteItemValues> presentedGapOffsets;
    std::optional<double> presentedGapScale;
    std::optional<std::vector<Rect>> presentedCellRects;
    std::optional<PaletteMagnificationLayout> magnification;
    std::optional<double> renderedContentLength;
    double transitionLengthAlignment = 0.5;
    // The strip's origin in the window content, and on screen (y up) when known.
    Point contentOrigin;
    std::optional<Point> contentOriginInScreen;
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

class PaletteItemStripView {
public:
    PaletteItemStripView(std::shared_ptr<PaletteModel> model, std::shared_ptr<PaletteDropState> dropState,
                         PaletteItemViewServices services, PaletteItemActions actions,
                         PaletteItemStripHandlers handlers, PaletteLaunchAnimationDrawingSpace* drawingSpace);
    ~PaletteItemStripView();
    PaletteItemStripView(const PaletteItemStripView&) = delete;
    PaletteItemStripView& operator=(const PaletteItemStripView&) = delete;

    void refresh(const ui::Transaction& transaction, const ui::EnvironmentValues& environment);
    void present(PaletteItemStripFrame frame);
    void paint(QPainter& painter, const ui::EnvironmentValues& environment);
    // The bouncing copies, in the coordinates of a painter whose origin is `stripOrigin` away from
    // the strip's.
    void paintLaunchCopies(QPainter& painter, QPointF stripOrigin, const ui::EnvironmentValues& environment);

    // Pointer events, strip coordinates; true when a cell took the event.
    // `secondary`: the secondary (right) button.
    bool mousePressed(Point point, std::uint64_t modifierFlags, bool secondary = false);
    // A press beside cell `index` in a margin, inside `target` (strip coordinates), where the
    // cell's margin target lies: the cell's press, click and menu, but no drag.
    bool marginPressed(std::size_t index, const Rect& target, Point point, std::uint64_t modifierFlags,
                       bool secondary = false);
    bool hasCellAt(Point point) const { return cellAt(point).has_value(); }
    // Whether a plain primary press at `point` lands on a cell that has the palette window restore
    // moved windows only after its click.
    bool defersMoveWindowRestoration(Point point) const;
    // The palette window took the click: the pending press ends, and its release is no click.
    void cancelPendingPress() { pressMachine_.cancelPendingPress(); }
    bool mouseDragged(Point point);
    bool mouseReleased(Point point, std::uint64_t modifierFlags, bool secondary = false);

    const std::optional<PalettePresentationItemID>& pressedItemID() const { return pressedItemID_; }
    void setPressedItemID(std::optional<PalettePresentationItemID> id);
    const PaletteItemStripCells& cells() const { return cells_; }
    // The launching icon of a displayed cell; none before the cell's first refresh.
    const PaletteLaunchingIcon* launchingIcon(const PalettePresentationItemID& id) const;
    // The icon preparation size of the current frame (the ceiling icons are prepared for).
    double iconPreparationSize() const;
    Signal<>& redraw() { return redraw_; }

    // What the model and drop state said at the last refresh.
    struct ObservedState {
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
    };
    const ObservedState& state() const { return state_; }

private:
    // The cell under a press, which takes the press's later events.
    struct Press {
        std::size_t cell;
        Point cellOrigin;
        bool inMargin = false;
    };

    PaletteItemStripCells computeCells(const PaletteItemStripFrame& frame) const;
    ArtworkLayerRecords artworkRecords() const;
    PaletteItemIconView iconView(const IconLayerRecord& record) const;
    void updateLaunchingIcons(const ui::EnvironmentValues& environment);
    std::optional<std::size_t> cellAt(Point point) const;
    PaletteItemCellContext cellContext(std::size_t index) const;
    // `bounds`: where the press may be released to click (strip coordinates).
    void pressCell(std::size_t index, const Rect& bounds, Point point, std::uint64_t modifierFlags, bool secondary,
                   bool inMargin);
    ItemPressEvent pressEvent(platform::EventType type, Point point, std::uint64_t modifierFlags) const;
    // A point of the strip on screen (y up); none before the strip is placed on screen.
    std::optional<Point> screenPoint(Point point) const;
    void presentContextMenu(const PalettePresentationItem& item, const Rect& cellRect, const ItemPressEvent& event);
    // A secondary or Control press on the strip's free space: the palette's menu at the pointer.
    void presentPaletteMenu(Point point, std::uint64_t modifierFlags, bool secondary);
    // Pops up what `menuProvider` gives beside the palette, centred on `centre` or on the pointer.
    void presentMenu(std::function<std::shared_ptr<platform::Menu>(const ItemPressEvent&)> menuProvider,
                     bool centersOnSourceView, Point centre, const ItemPressEvent& event);
    void paintCellDecorations(QPainter& painter, const ui::EnvironmentValues& environment);

    std::shared_ptr<PaletteModel> model_;
    std::shared_ptr<PaletteDropState> dropState_;
    PaletteItemViewServices services_;
    PaletteItemActions actions_;
    PaletteItemStripHandlers handlers_;
    PaletteLaunchAnimationDrawingSpace* drawingSpace_;

    ObservedState state_;
    PaletteItemStripFrame frame_;
    PaletteItemStripCells cells_;
    std::optional<PalettePresentationItemID> pressedItemID_;
    std::optional<Press> press_;
    ItemPressMachine pressMachine_;
    std::unique_ptr<PaletteContextMenuInteraction> contextMenus_;
    // Set while a context menu is tracked: presses then belong to the menu.
    bool isPresentingContextMenu_ = false;
    IconArtwork artwork_;
    ui::AnimatedValue<double> arrivalIconScale_;
    std::unordered_map<PalettePresentationItemID, std::unique_ptr<PaletteLaunchingIcon>> launchingIcons_;
    std::unordered_map<PalettePresentationItemID, Connection> launchRedraws_;
    ui::KeyedTask<std::optional<std::uint64_t>> gapTask_;
    ui::KeyedTask<std::optional<std::uint64_t>> arrivalTask_;
    ui::KeyedTask<TransitionArtworkKey> transitionArtworkTask_;
    Signal<> redraw_;
    Connection arrivalRedraw_;
};

} // namespace zelmar
