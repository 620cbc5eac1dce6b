/*
 * Turns a drawn frame into click targets in the margins, geometry for the window's frame
 * presentation and a placement for the drop destination. The entry point compares the frame with a
 * stored basis, so an unchanged frame skips the margins and the geometry, while the drop placement
 * goes by a revision of its own. The geometry is built in a buffer reused between reports, so
 * whatever an earlier report left there is overwritten, reset or trimmed. Item frames sit in a
 * hash map, and remembered walk orders of that map let them be rewritten without a lookup per
 * item.
 */
#include "palette/root_view/reports/palette_frame_reports.h"

#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette/coordination/geometry/palette_window_geometry_reporter.h"
#include "palette/root_view/layout/palette_root_frame.h"

#include <algorithm>
#include <unordered_set>

namespace zelmar {

namespace {

// The input points to an optional, so a null pointer and a pointer to an empty optional both come
// out as no geometry.
std::optional<PaletteTargetWindowGeometry> targetGeometryOf(const PaletteFrameReportInputs& frame) {
    return frame.targetGeometry ? *frame.targetGeometry : std::nullopt;
}

// Without a copy: the basis is compared on every frame.
bool sameTargetGeometry(const std::optional<PaletteTargetWindowGeometry>& basis,
                        const PaletteFrameReportInputs& frame) {
    // Must agree with targetGeometryOf: a null pointer equals an empty basis. Otherwise a frame
    // without target geometry would count as changed each time.
    return frame.targetGeometry ? basis == *frame.targetGeometry : !basis.has_value();
}

} // namespace

// Either pointer may be null. Without a presentation the margins still get their click targets,
// but no geometry is reported.
PaletteFrameReports::PaletteFrameReports(std::shared_ptr<PaletteWindowFramePresentation> presentation,
                                         std::shared_ptr<PaletteDropDestination> dropDestination)
    : presentation_(std::move(presentation)), dropDestination_(std::move(dropDestination)) {}

// The drop destination is handled outside the condition because it gets a call even when the frame
// is unchanged.
void PaletteFrameReports::report(const PaletteFrameReportInputs& frame) {
    if (follow(frame)) {
        const bool horizontal = isHorizontal(frame.state.configuration.edge);
        const Rect margin = magnifiedMarginRect(frame.layout, horizontal);
        placeMargins(frame, margin);
        reportGeometry(frame, margin, editOutlineRect(frame.layout, horizontal));
    }
    placeDropDestination(frame);
}

// Returns whether the frame differs from the one followed last, and stores it as the new basis if
// so. Magnification and hit rectangles are compared by value because they can change while the
// revision stays the same. Progress counts just as zero or above: going from 0.4 to 0.6 is no
// change in itself, but the layout it produces is compared too.
bool PaletteFrameReports::follow(const PaletteFrameReportInputs& frame) {
    const bool magnified = frame.magnificationProgress > 0;
    if (basis_ && basis_->revision == frame.revision && basis_->viewportRevision == frame.viewportRevision &&
        basis_->center == frame.center && basis_->magnified == magnified &&
        basis_->magnification == frame.layout.magnification && basis_->hitRects == frame.cells.hitRects &&
        sameTargetGeometry(basis_->targetGeometry, frame)) {
        return false;
    }
    // The basis is stored before anything is reported. A frame that had no viewport revision is
    // still reported later, since gaining one makes the comparison fail.
    Basis& basis = basis_ ? *basis_ : basis_.emplace();
    basis.revision = frame.revision;
    basis.viewportRevision = frame.viewportRevision;
    basis.center = frame.center;
    basis.magnified = magnified;
    // Assigned, not rebuilt: the vectors keep their room from frame to frame.
    basis.magnification = frame.layout.magnification;
    basis.hitRects = frame.cells.hitRects;
    basis.targetGeometry = targetGeometryOf(frame);
    return true;
}

void PaletteFrameReports::placeDropDestination(const PaletteFrameReportInputs& frame) {
    if (!dropDestination_) {
        return;
    }
    // Everything the placement follows is in the unmagnified layout.
    if (placedRevision_ == frame.revision) {
        dropDestination_->standInNumberedWindow();
        return;
    }
    // Recorded before the origin is checked, so a layout without a place on screen withdraws the
    // placement once per revision, not on each frame.
    placedRevision_ = frame.revision;
    const PaletteRenderedLayout& layout = frame.layout;
    if (!layout.contentOriginInScreen) {
        dropDestination_->setPlacement(std::nullopt);
        return;
    }
    const Point& origin = layout.logicalContentOrigin;
    // toScreen takes rectangles relative to the content origin, so the body is shifted there
    // first. The placement's second member is the reverse offset, from the body's corner to the
    // content: with the origin at (10, 20) and the body at (4, 8) it is (6, 12).
    const Rect body = layout.bodyFrame.offsetBy(-origin.x, -origin.y);
    dropDestination_->setPlacement(
        PaletteDropDestination::Placement{layout.toScreen(body),
                                          {origin.x - layout.bodyFrame.minX(), origin.y - layout.bodyFrame.minY()},
                                          layout.metrics});
}

void PaletteFrameReports::reportGeometry(const PaletteFrameReportInputs& frame, const Rect& margin, const Rect& edit) {
    if (!presentation_ || !frame.viewportRevision) {
        return;
    }
    const PaletteRenderedLayout& layout = frame.layout;
    const PaletteItemStripState& state = frame.state;
    const std::vector<PalettePresentationItem>& items = frame.items;
    // Built over the geometry the presentation handed back for the report before, every field set
    // again: its vectors and item frames keep their room.
    PalettePresentedWindowGeometry& geometry = geometry_;
    // Centre and size give the corner: a centre of (500, 40) and a size of 200 by 60 start the
    // frame at (400, 10).
    geometry.frame = Rect(frame.center.x - layout.windowSize.width / 2, frame.center.y - layout.windowSize.height / 2,
                          layout.windowSize.width, layout.windowSize.height);
    // The items and metrics laid out: without them no reader can tell the frames are of the
    // items it shows, and the tooltip and popovers fall back to unmagnified or made-up anchors.
    geometry.items.clear();
    for (const PalettePresentationItem& item : items) {
        geometry.items.push_back(item.id);
    }
    geometry.metrics = layout.metrics;
    geometry.artworkFrames.clear();
    geometry.targetGeometry = targetGeometryOf(frame);
    geometry.contentOriginInScreen = layout.contentOriginInScreen.value_or(Point{});
    geometry.interactionFrame.reset();
    geometry.magnifiedBackgroundFrame.reset();
    geometry.magnifiedMarginFrame.reset();
    geometry.magnifiedEditFrame.reset();
    screenHitCells_.clear();
    std::size_t regions = 0;
    const bool positiveMargin = layout.metrics.margin > 0;
    const Point& logical = layout.logicalContentOrigin;
    const Rect marginInContent = margin.offsetBy(-logical.x, -logical.y);
    const bool magnified = frame.magnificationProgress > 0 && layout.contentOriginInScreen;
    const bool horizontal = isHorizontal(state.configuration.edge);
    // Needs a place on screen as well as progress, since the frames below are in screen
    // coordinates. The interaction frame starts as the plate and grows to take in the margin, the
    // edit outline and the cells, so icons magnified beyond the plate still lie within it.
    if (magnified) {
        Rect interaction = layout.toScreen(layout.magnification.backgroundFrame);
        geometry.magnifiedBackgroundFrame = interaction;
        if (positiveMargin) {
            geometry.magnifiedMarginFrame = layout.toScreen(marginInContent);
            interaction = interaction.unionWith(*geometry.magnifiedMarginFrame);
        }
        if (state.editingMode) {
            geometry.magnifiedEditFrame = layout.toScreen(edit.offsetBy(-logical.x, -logical.y));
            interaction = interaction.unionWith(*geometry.magnifiedEditFrame);
        }
        // The shorter of the two lists bounds the loop, so screenHitCells_ lines up with the first
        // items by index and may be shorter than the item list.
        const std::size_t framed = std::min(items.size(), layout.magnification.items.size());
        for (std::size_t i = 0; i < framed; ++i) {
            const Rect cell = layout.toScreen(layout.magnification.items[i].hitCell);
            screenHitCells_.push_back(cell);
            interaction = interaction.unionWith(cell);
        }
        setItemFrames(items, itemFacts(frame).unique);
        geometry.interactionFrame = interaction;
    } else {
        geometry.itemFrames.clear();
    }
    if (layout.contentOriginInScreen) {
        const Rect marginInScreen = layout.toScreen(marginInContent);
        const std::vector<bool>& tips = itemFacts(frame).tips;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const PalettePresentationItem& item = items[i];
            const Rect cell = frame.magnificationProgress > 0 && i < layout.magnification.items.size()
                                  ? layout.magnification.items[i].hitCell
                              : i < layout.cells.size() ? layout.cells[i]
                                                        : Rect();
            if (cell.isEmpty() || !tips[i]) {
                continue;
            }
            // A magnified cell's frame on screen is its item frame, worked out above.
            const Rect inScreen = i < screenHitCells_.size() ? screenHitCells_[i] : layout.toScreen(cell);
            std::optional<Rect> marginSlice;
            if (positiveMargin) {
                // The slice spans the cell along the strip and the margin across it. In a
                // horizontal palette, a cell from x 100 to 150 and a margin from y 0 to 8 give a
                // slice 50 wide and 8 high, cut off where the margin ends.
                marginSlice =
                    horizontal
                        ? Rect(inScreen.minX(), marginInScreen.minY(), inScreen.width(), marginInScreen.height())
                        : Rect(marginInScreen.minX(), inScreen.minY(), marginInScreen.width(), inScreen.height());
                *marginSlice = marginSlice->intersection(marginInScreen);
                if (marginSlice->isNull()) {
                    marginSlice.reset();
                }
            }
            setTooltipRegion(regions++, item.id, inScreen, marginSlice);
        }
    }
    // Drops regions left from a longer report: after five regions, a report of three erases the
    // last two. The count cannot exceed the size, because regions are filled from index 0 without
    // gaps.
    geometry.tooltipHitRegions.erase(geometry.tooltipHitRegions.begin() + static_cast<std::ptrdiff_t>(regions),
                                     geometry.tooltipHitRegions.end());
    reportPresentedGeometry(presentation_.get(), frame.viewportRevision, geometry);
}

// Works out, once per revision, which items may show a tooltip and whether all identifiers differ.
// Identifiers A, B, A give three tip entries and unique as false. The returned reference is
// overwritten by the next recomputation.
const PaletteFrameReports::ItemFacts& PaletteFrameReports::itemFacts(const PaletteFrameReportInputs& frame) {
    // What decides them is all in the revision.
    if (facts_.revision == frame.revision && facts_.tips.size() == frame.items.size()) {
        return facts_;
    }
    facts_.revision = frame.revision;
    const PaletteItemStripState& state = frame.state;
    facts_.tips.clear();
    std::unordered_set<PalettePresentationItemID> seen;
    facts_.unique = true;
    for (const PalettePresentationItem& item : frame.items) {
        facts_.tips.push_back(!(isDividerItem(item) || isSpacerItem(item) ||
                                presentationItemIDMatches(item.id, state.hiddenItemID) ||
                                (state.transition && state.transition->transitioningItemIDs.contains(item.id))));
        facts_.unique = seen.insert(item.id).second && facts_.unique;
    }
    return facts_;
}

// Indices must come in rising order from 0, since an index equal to the size appends and a lower
// one overwrites.
void PaletteFrameReports::setTooltipRegion(std::size_t index, const PalettePresentationItemID& id, const Rect& cell,
                                           const std::optional<Rect>& margin) {
    std::vector<PaletteTooltipHitRegion>& regions = geometry_.tooltipHitRegions;
    if (index == regions.size()) {
        regions.push_back({id, cell, margin});
        return;
    }
    // The region of the report before this one's: mostly of the same item, whose identifier then
    // stays without a copy.
    PaletteTooltipHitRegion& region = regions[index];
    if (!(region.itemID == id)) {
        region.itemID = id;
    }
    region.cellFrame = cell;
    region.marginFrame = margin;
}

// Expects as many map entries as hit cells. A walk that breaks off has written correct frames to
// the entries it matched, so trying the other order or falling back to lookups is harmless.
bool PaletteFrameReports::setItemFramesInOrder(const std::vector<PalettePresentationItem>& items) {
    std::unordered_map<PalettePresentationItemID, Rect>& frames = geometry_.itemFrames;
    const std::size_t count = screenHitCells_.size();
    for (const std::vector<std::size_t>& order : frameOrders_) {
        if (order.size() != count) {
            continue;
        }
        // Each entry must hold the item the order names; the first that does not ends the walk.
        std::size_t k = 0;
        for (auto entry = frames.begin(); k < count && entry != frames.end(); ++k, ++entry) {
            const std::size_t i = order[k];
            if (!(entry->first == items[i].id)) {
                break;
            }
            entry->second = screenHitCells_[i];
        }
        if (k == count) {
            return true;
        }
    }
    return false;
}

// Needs distinct items that all have an entry: the lookup is dereferenced unchecked, and each
// address must lead to one index.
void PaletteFrameReports::keepFrameOrder(const std::vector<PalettePresentationItem>& items) {
    const std::unordered_map<PalettePresentationItemID, Rect>& frames = geometry_.itemFrames;
    // Where each item's frame lies, by address: the entries' order then follows from one walk.
    std::vector<std::pair<const Rect*, std::size_t>> places;
    places.reserve(items.size());
    for (std::size_t i = 0; i < screenHitCells_.size(); ++i) {
        places.emplace_back(&frames.find(items[i].id)->second, i);
    }
    std::sort(places.begin(), places.end());
    // The older of the two orders gives way.
    std::swap(frameOrders_[0], frameOrders_[1]);
    std::vector<std::size_t>& order = frameOrders_[0];
    order.clear();
    for (const auto& entry : frames) {
        // Index 0 is the smallest second member, so the search lands on the pair with this entry's
        // address.
        const auto place = std::lower_bound(places.begin(), places.end(), std::pair(&entry.second, std::size_t{0}));
        order.push_back(place->second);
    }
}

// Tries the cheapest way first: a remembered order, then lookups, then a rebuild. Lookups that
// stop at a missing item leave a half-updated map, which the rebuild clears.
void PaletteFrameReports::setItemFrames(const std::vector<PalettePresentationItem>& items, bool unique) {
    std::unordered_map<PalettePresentationItemID, Rect>& frames = geometry_.itemFrames;
    const std::size_t count = screenHitCells_.size();
    // As many distinct items as frames, each of them found: the frames hold exactly these items.
    if (unique && frames.size() == count) {
        // The reports take turns between two maps of the same items: each keeps its entries' order.
        if (setItemFramesInOrder(items)) {
            return;
        }
        std::size_t i = 0;
        for (; i < count; ++i) {
            const auto found = frames.find(items[i].id);
            if (found == frames.end()) {
                break;
            }
            found->second = screenHitCells_[i];
        }
        if (i == count) {
            keepFrameOrder(items);
            return;
        }
    }
    // An item twice keeps its first frame.
    frames.clear();
    for (std::size_t i = 0; i < count; ++i) {
        frames.emplace(items[i].id, screenHitCells_[i]);
    }
    if (unique) {
        keepFrameOrder(items);
    }
}

void PaletteFrameReports::placeMargins(const PaletteFrameReportInputs& frame, const Rect& margin) {
    const PaletteItemStripState& state = frame.state;
    if (frame.layout.metrics.margin <= 0 || state.displayedItems.empty()) {
        margins_.clear();
        return;
    }
    const double left = frame.origin.x + margin.minX();
    const double top = frame.origin.y + margin.minY();
    const bool horizontal = isHorizontal(state.configuration.edge);
    // The strip's start measured from the margin's own corner: a strip at x 30 and a margin at x
    // 12 give 18.
    const double alongAxisOrigin = horizontal ? frame.stripOrigin.x - left : frame.stripOrigin.y - top;
    const PaletteItemStripCells& cells = frame.cells;
    margins_.place(Rect{left, top, margin.width(), margin.height()}, horizontal, alongAxisOrigin,
                   {&cells.items, &cells.hitRects, state.hiddenItemID, &cells.transitioningItemIDs});
}

} // namespace zelmar
