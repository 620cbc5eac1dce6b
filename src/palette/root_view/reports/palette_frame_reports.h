#pragma once

// PaletteFrameReports: what a root view's drawn frame tells the rest of the program besides its
// pixels: the geometry reported to the window's frame presentation (the frame on screen, the
// magnified frames, each item's frame and tooltip region), the click targets in the palette's
// margins, and where the drop destination finds the palette's body on screen.
//
// Each is worked out again only when what it follows changed since the frame that reported last:
// the view's inputs and the unmagnified part of the layout (named by one revision), the viewport,
// the magnification and the strip's hit cells. A frame that moves none of them (a strip redraw, a bouncing icon) costs
// a few comparisons, and what goes out is what working it out again would give. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dragdrop/drop/palette_drop_destination.h"
#include "dragdrop/margins/clickable_margin_view.h"
#include "palette/item_views/strip/palette_item_strip_inputs.h"
#include "palette/root_view/layout/palette_rendered_layout.h"
#include "palette/window/frame/palette_window_frame_presentation.h"

namespace zelmar {

// One drawn frame and what the view refreshed last.
struct PaletteFrameReportInputs {
    const PaletteRenderedLayout& layout;
    // Advances whenever anything but the pointer and the magnification progress may have changed:
    // the unmagnified part of `layout`, the items, the strip's state (the view's refreshes).
    std::uint64_t revision = 0;
    // The palette's centre on screen (AppKit space).
    Point center;
    double magnificationProgress = 0;
    // In the view (y down): the top left of the palette presentation and the strip's origin.
    Point origin;
    Point stripOrigin;
    const std::vector<PalettePresentationItem>& items;
    const PaletteItemStripState& state;
    // The strip's cells of this frame.
    const PaletteItemStripCells& cells;
    // The viewport the frame was laid out for; none: no geometry is reported.
    std::optional<std::uint64_t> viewportRevision;
    // Where the cells will be at the palette's target, for windows minimized into it; none when
    // null.
    const std::optional<PaletteTargetWindowGeometry>* targetGeometry = nullptr;
};

class PaletteFrameReports {
public:
    // Either may be null: nothing is reported there.
    PaletteFrameReports(std::shared_ptr<PaletteWindowFramePresentation> presentation,
                        std::shared_ptr<PaletteDropDestination> dropDestination);

    void report(const PaletteFrameReportInputs& frame);
    // The click targets of the frame reported last, in the view's coordinates.
    const ClickableMarginView& margins() const { return margins_; }

private:
    // What the geometry report and the margins followed.
    struct Basis {
        std::uint64_t revision = 0;
        std::optional<std::uint64_t> viewportRevision;
        Point center;
        bool magnified = false;
        PaletteMagnificationLayout magnification;
        std::vector<Rect> hitRects;
        std::optional<PaletteTargetWindowGeometry> targetGeometry;
    };

    // Whether `frame` differs from the basis in anything the report or the margins follow; takes
    // it as the new basis when it does.
    bool follow(const PaletteFrameReportInputs& frame);
    void reportGeometry(const PaletteFrameReportInputs& frame, const Rect& margin, const Rect& edit);
    // What the items of a revision are, kept while the revision stays.
    struct ItemFacts {
        std::optional<std::uint64_t> revision;
        // For each item, whether it may have a tooltip region: a cell that is not a divider, a
        // spacer, the hidden item or one in transition.
        std::vector<bool> tips;
        // No item shown twice.
        bool unique = true;
    };
    const ItemFacts& itemFacts(const PaletteFrameReportInputs& frame);
    // The kept geometry's item frames: the first of `items` at their magnified hit cells on screen.
    void setItemFrames(const std::vector<PalettePresentationItem>& items, bool unique);
    // Sets the frames of distinct items by walking the map in an order kept from before; false
    // when neither kept order is the map's.
    bool setItemFramesInOrder(const std::vector<PalettePresentationItem>& items);
    // Keeps which item each entry of the map holds, in the map's order.
    void keepFrameOrder(const std::vector<PalettePresentationItem>& items);
    // The kept geometry's tooltip region `index`, written over the one of the report before.
    void setTooltipRegion(std::size_t index, const PalettePresentationItemID& id, const Rect& cell,
                          const std::optional<Rect>& margin);
    void placeMargins(const PaletteFrameReportInputs& frame, const Rect& margin);
    void placeDropDestination(const PaletteFrameReportInputs& frame);

    std::shared_ptr<PaletteWindowFramePresentation> presentation_;
    std::shared_ptr<PaletteDropDestination> dropDestination_;
    ClickableMarginView margins_;
    std::optional<Basis> basis_;
    // What the next report is built over: the geometry the presentation held before the last one
    // it took, or the last report when it took none.
    PalettePresentedWindowGeometry geometry_;
    // The magnified hit cells of the frame being reported, on screen.
    std::vector<Rect> screenHitCells_;
    // For each of the two maps the reports take turns with, the index of the item each entry
    // holds, in the map's order; the latest first.
    std::array<std::vector<std::size_t>, 2> frameOrders_;
    ItemFacts facts_;
    std::optional<std::uint64_t> placedRevision_;
};

} // namespace zelmar
