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
// - Pointer events come in strip coordinates and go to its presses (palette_item_strip_presses.h).
// - `redraw` fires whenever something only drawn (an arrival, a bounce) moved.
// Main thread only; the services outlive the strip.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/observation/signal.h"
#include "palette/item_views/artwork/palette_item_artwork_layers.h"
#include "palette/item_views/icon/palette_item_icon_view.h"
#include "palette/item_views/names/palette_strip_names_view.h"
#include "palette/item_views/strip/palette_item_strip_inputs.h"
#include "palette/item_views/strip/palette_item_strip_presses.h"
#include "palette/item_views/strip/palette_strip_launching_icons.h"
#include "palette/item_views/strip/resolved_cell_icons.h"
#include "ui/views/keyed_task.h"

class QPainter;
class QRegion;

namespace zelmar {

// A notification badge as the strip shows it, for assistive technologies.
struct ShownNotificationBadge {
    PalettePresentationItemID id;
    std::string label;
    // In strip coordinates, magnified and moved with its cell.
    QRectF frame;
};

class PaletteItemStripView {
public:
    PaletteItemStripView(std::shared_ptr<PaletteModel> model, std::shared_ptr<PaletteDropState> dropState,
                         PaletteItemViewServices services, PaletteItemActions actions,
                         PaletteItemStripHandlers handlers, PaletteLaunchAnimationDrawingSpace* drawingSpace);
    ~PaletteItemStripView();
    PaletteItemStripView(const PaletteItemStripView&) = delete;
    PaletteItemStripView& operator=(const PaletteItemStripView&) = delete;

    // True when what the model and the drop state say changed since the last refresh.
    bool refresh(const ui::Transaction& transaction, const ui::EnvironmentValues& environment);
    void present(const PaletteItemStripFrame& frame);
    void paint(QPainter& painter, const ui::EnvironmentValues& environment);
    // Once the strip is at rest: what measured names moving over the wallpaper goes.
    void releaseNameRowSums() { names_.releaseRowSums(); }
    // Once the palettes are still: the icon images made for what the cells no longer show go, but
    // those rendered at `keptRenderingSize` (the next magnification's), if one is given; true when
    // it kept such an image that no cell shows.
    bool releaseArtworkNotShown(std::optional<double> keptRenderingSize);
    // The bounding rectangle of where the frame presented last draws differently from the one
    // painted last (empty: nowhere), in the coordinates of a painter whose origin is `stripOrigin`
    // away from the strip's; none when it all may (another state, size, rendering, environment or
    // screen position, the edit-mode decorations, launching icons).
    std::optional<QRect> changedSincePaint(QPointF stripOrigin, const ui::EnvironmentValues& environment);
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
    bool hasCellAt(Point point) const { return stripCellAt(cells_, state_, point).has_value(); }
    // Whether a plain primary press at `point` lands on a cell that has the palette window restore
    // moved windows only after its click.
    bool defersMoveWindowRestoration(Point point) const;
    // The palette window took the click: the pending press ends, and its release is no click.
    void cancelPendingPress() { presses_.cancelPendingPress(); }
    bool mouseDragged(Point point);
    bool mouseReleased(Point point, std::uint64_t modifierFlags, bool secondary = false);

    const std::optional<PalettePresentationItemID>& pressedItemID() const { return pressedItemID_; }
    void setPressedItemID(std::optional<PalettePresentationItemID> id);
    const PaletteItemStripCells& cells() const { return cells_; }
    // The artwork records of the current cells, made once for the frame that `present` handed in
    // and drawn by both paints.
    const ArtworkLayerRecords& artworkRecords();
    // The launching icon of a displayed cell; none before the cell's first refresh.
    const PaletteLaunchingIcon* launchingIcon(const PalettePresentationItemID& id) const { return launching_.of(id); }
    // The notification badges of the cells the current frame shows, in cell order.
    std::vector<ShownNotificationBadge> notificationBadges(double displayScale);
    // The icon preparation size of the current frame (the ceiling icons are prepared for).
    double iconPreparationSize() const;
    Signal<>& redraw() { return redraw_; }

    using ObservedState = PaletteItemStripState;
    const ObservedState& state() const { return state_; }

private:
    PaletteItemStripCells computeCells(const PaletteItemStripFrame& frame,
                                       std::vector<PalettePresentationItem> items) const;
    // Where the cells take presses in `frame`: their base rectangles or magnified cells, moved with
    // the transition.
    static void placeHitRects(PaletteItemStripCells& cells, const PaletteItemStripFrame& frame);
    // Cells of a new frame or state: their artwork records are made again when next asked for.
    void setCells(PaletteItemStripCells cells);
    void makeArtworkRecords(ArtworkLayerRecords& records);
    // `preparationSize`: iconPreparationSize(), the same for every cell of a paint.
    PaletteItemIconView iconView(const IconLayerRecord& record, double preparationSize) const;
    void updateLaunchingIcons(const ui::EnvironmentValues& environment);
    void paintCellDecorations(QPainter& painter, const ui::EnvironmentValues& environment);

    // What the last paint drew, to tell what the next frame changes.
    struct Painted {
        std::shared_ptr<const ArtworkLayerRecords> records;
        std::shared_ptr<const PaletteItemStripGeometry> geometry;
        double iconRenderingSize = 0;
        double iconPreparationSize = 0;
        Size transitionOffset;
        std::optional<Point> contentOriginInScreen;
        ui::EnvironmentValues environment;
        // By cell: what it drew beyond its icon's square.
        std::vector<std::uint8_t> extras;
    };

    std::shared_ptr<PaletteModel> model_;
    std::shared_ptr<PaletteDropState> dropState_;
    PaletteItemViewServices services_;
    PaletteItemActions actions_;
    PaletteItemStripHandlers handlers_;
    PaletteLaunchAnimationDrawingSpace* drawingSpace_;

    ObservedState state_;
    PaletteItemStripFrame frame_;
    PaletteItemStripCells cells_;
    // The geometry `cells_` were laid out for, with the items and state of the last refresh.
    std::shared_ptr<const PaletteItemStripGeometry> cellsGeometry_;
    // artworkStackSize of that geometry's metrics.
    std::optional<Size> cellsStackSize_;
    // The artwork traits of `cells_`, made again after a refresh or a press changed them; empty
    // until asked for.
    std::vector<ArtworkItemTraits> traits_;
    // Shared with what the last paint drew.
    std::shared_ptr<const ArtworkLayerRecords> records_;
    // Where records are made: one of them not held by `records_` or the last paint is written
    // over, so a frame's records take no new room.
    std::array<std::shared_ptr<ArtworkLayerRecords>, 2> recordBuffers_;
    std::optional<Painted> painted_;
    std::optional<PalettePresentationItemID> pressedItemID_;
    PaletteItemStripPresses presses_;
    IconArtwork artwork_{services_.iconRenderings};
    PaletteStripNamesView names_;
    ResolvedCellIcons resolvedIcons_;
    ui::AnimatedValue<double> arrivalIconScale_;
    // As the last refresh found the cells (a frame keeps the cells of its refresh).
    PaletteStripLaunchingIcons launching_;
    ui::KeyedTask<std::optional<std::uint64_t>> gapTask_;
    ui::KeyedTask<std::optional<std::uint64_t>> arrivalTask_;
    ui::KeyedTask<TransitionArtworkKey> transitionArtworkTask_;
    Signal<> redraw_;
    Connection arrivalRedraw_;
};

} // namespace zelmar
