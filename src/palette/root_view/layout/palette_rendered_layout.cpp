/*
 * Turns one frame's animation values into placed geometry in a fixed order: cells and gap, then
 * metrics fitted to the envelope, then size, body and band, and last the magnification.
 * unmagnifiedLayout does the part that is independent of the pointer, magnifyLayout adds the rest
 * to its result, and renderedLayout runs the two in sequence. Item content coordinates run y down
 * from an origin that is kept both in the window and, when there is a window presentation, on
 * screen; without the screen origin the pointer and the visible range are dropped.
 */
#include "palette/root_view/layout/palette_rendered_layout.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/metrics/palette_edit_move_tab_metrics.h"
#include "layout/geometry/presentation/presentation_fitting.h"
#include "layout/geometry/presentation/strip_cell_frames.h"

namespace zelmar {
namespace {

// A rectangle of a y-up space of height `height` turned over into y-down.
Rect turnedOver(const Rect& rect, double height) {
    // The top edge of the y-up space becomes minY: with height 100, a band from 0 to 30 lands at
    // 70 to 100.
    return {rect.minX(), height - (rect.minY() + rect.height()), rect.width(), rect.height()};
}

// The longest length centred on `centre` that stays between `low` and `high`, at most `size`. The
// nearer end decides: centre 30 in 0 to 100 has room for 60, so a size of 80 is cut to 60. A
// centre outside the range gives a negative room, which becomes 0, as does a NaN centre.
double availableLength(double centre, double low, double high, double size) {
    const double room = 2 * std::min(high - centre, centre - low);
    const double available = std::min(room, size);
    return available < 0 || std::isnan(available) ? 0 : available;
}

} // namespace

Rect PaletteRenderedLayout::toScreen(const Rect& rect) const {
    const Point origin = contentOriginInScreen.value_or(Point{});
    // The flip turns the cell's far edge into minY: an origin at y 500 puts a cell from 10 to 40
    // at 460 to 490.
    return {rect.minX() + origin.x, origin.y - rect.maxY(), rect.width(), rect.height()};
}

std::vector<Rect> PaletteRenderedLayout::itemFramesInScreen() const {
    std::vector<Rect> frames;
    // toScreen would fall back to a zero origin here and give frames that look valid but are
    // misplaced.
    if (!contentOriginInScreen) {
        return frames;
    }
    frames.reserve(cells.size());
    for (const Rect& cell : cells) {
        frames.push_back(toScreen(cell));
    }
    return frames;
}

GappedLayout renderedGappedLayout(const PaletteAnimationValues& values, const PaletteMetrics& metrics,
                                  std::span<const PalettePresentationItem> items,
                                  const PaletteRenderedLayoutContext& context) {
    const std::vector<PaletteLayoutItemKind> kinds = stripLayoutItemKinds(items, metrics);
    std::vector<double> scales;
    scales.reserve(items.size());
    std::optional<std::int64_t> hidden;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An item without an animated scale counts as full size. Scales keep the items' indices;
        // the gap's cell comes in through insertGapCells.
        scales.push_back(valueOr(values.itemScales, items[i].id, 1));
        if (!hidden && context.hiddenItemID && items[i].id == *context.hiddenItemID) {
            hidden = static_cast<std::int64_t>(i);
        }
    }
    return insertGapCells(kinds, scales, context.gap, hidden, values.gapScale);
}

FittedPresentation fittedPresentationMetrics(const PaletteAnimationValues& values, const PaletteMetrics& baseMetrics,
                                             std::span<const PalettePresentationItem> items, const Rect& envelope,
                                             const PaletteRenderedLayoutContext& context) {
    PaletteMetrics metrics = baseMetrics;
    // Setting another scale measures the names again.
    metrics.setRuntimeScale(values.runtimeScale > 0 ? values.runtimeScale : 0);
    // Built once the scale is set and before the fit, because the spacer shares and the fit both
    // work on the kinds and scales with the gap included.
    GappedLayout layout = renderedGappedLayout(values, metrics, items, context);
    metrics.layoutItemKinds = layout.layoutItemKinds;
    metrics.flexibleSpacerExtraLength =
        distributeFlexibleSpacerExpansion(layout.layoutItemKinds, layout.cellScales, values.flexibleSpacerExpansion);
    const double width = availableLength(values.center.x, envelope.minX(), envelope.maxX(), values.size.width);
    const double height = availableLength(values.center.y, envelope.minY(), envelope.maxY(), values.size.height);
    metrics =
        fitPresentationMetrics(metrics, layout.cellScales, layout.layoutItemKinds, values.emptyFraction, width, height);
    const Size size =
        animatedPresentationSize(metrics, layout.cellScales, layout.layoutItemKinds, values.emptyFraction);
    return {std::move(metrics), size, std::move(layout)};
}

PaletteRenderedLayout unmagnifiedLayout(const PaletteAnimationValues& values, const PaletteMetrics& baseMetrics,
                                        std::span<const PalettePresentationItem> items, const Rect& envelope,
                                        const PaletteRenderedLayoutContext& context) {
    FittedPresentation fitted = fittedPresentationMetrics(values, baseMetrics, items, envelope, context);
    PaletteRenderedLayout result;
    result.metrics = std::move(fitted.metrics);
    result.windowSize = fitted.size;
    result.gappedLayout = std::move(fitted.layout);
    const PaletteMetrics& m = result.metrics;
    const double s = m.runtimeScale();
    const double W = result.windowSize.width;
    const double H = result.windowSize.height;

    // Names add to the thickness of a horizontal palette alone. One line of text size 10 at scale
    // 1 adds 13 + 2 = 15; with icon size 48 and padding 4 the thickness is 48 + 8 + 15 = 71.
    const double names = m.isHorizontal && m.showNames ? m.nameLineCount() * (m.nameTextSize * 1.3) + 2 * s : 0;
    const double thickness = std::ceil(s * m.iconSize + 2 * s * m.iconPadding + names);
    const double endInset = PaletteEditMoveTabMetrics::forThickness(thickness).endInset;
    const PaletteFrameSolution::Division division = PaletteFrameSolution::contentAndMarginBand(
        context.edge, W, H, std::min(m.margin, PaletteFrameSolution::kLargestClickableBand), endInset);
    result.bodyFrame = turnedOver(division.contentRect, H);
    result.bandFrame = turnedOver(division.clickableMarginBand, H);

    // During an item transition or with a gap open, the edge's default alignment replaces the
    // context's.
    const double alignment = !context.hasItemTransition && !context.gap ? context.contentLengthAlignment
                                                                        : defaultContentLengthAlignment(context.edge);
    const Rect content = bodyFrame(m, result.bodyFrame.width(), result.bodyFrame.height(), alignment);
    const double shift =
        items.empty() ? 0 : emptyFractionLength(m, m.effectiveLayoutItemKinds(), values.emptyFraction) * 0.5;
    // The item area moves by half the empty length, while contentGeometry keeps the unshifted
    // content.
    result.itemContentFrame = m.isHorizontal ? content.offsetBy(shift, 0) : content.offsetBy(0, shift);
    result.contentGeometry = {result.bodyFrame, result.bandFrame, content};
    result.logicalContentOrigin = {result.bodyFrame.minX() + result.itemContentFrame.minX(),
                                   result.bodyFrame.minY() + result.itemContentFrame.minY()};
    const Point& L = result.logicalContentOrigin;
    // Measured down from the envelope's top: centre y 100 and H 60 put the presentation's top at
    // 130, which is 670 below an envelope top of 800, plus L.y. The screen origin subtracts L.y
    // from 130 instead, since y grows upwards there.
    result.contentOrigin = {values.center.x - W / 2 - envelope.minX() + L.x,
                            envelope.maxY() - (values.center.y + H / 2) + L.y};
    if (context.hasWindowPresentation) {
        result.contentOriginInScreen = Point{values.center.x - W / 2 + L.x, values.center.y + H / 2 - L.y};
    }

    std::optional<std::vector<double>> offsets;
    offsets.emplace();
    offsets->reserve(items.size());
    for (const PalettePresentationItem& item : items) {
        offsets->push_back(valueOr(values.gapOffsets, item.id, 0));
    }
    result.cells = computeGappedItemFrames(m, offsets, result.gappedLayout);
    return result;
}

// Works from the unmagnified cells and puts its result in layout.magnification, so the same layout
// can be magnified again for the next pointer position.
void magnifyLayout(PaletteRenderedLayout& layout, std::span<const PaletteLayoutItemKind> kinds,
                   std::optional<Point> pointer, double magnificationProgress,
                   const PaletteRenderedLayoutContext& context) {
    std::optional<ClosedRange> visibleRange;
    if (layout.contentOriginInScreen && context.drawingScreenFrame) {
        const Point O = *layout.contentOriginInScreen;
        const Rect& D = *context.drawingScreenFrame;
        const bool horizontal = context.edge == PaletteEdge::top || context.edge == PaletteEdge::bottom;
        // Relative to the content origin. The vertical case swaps the ends so the lower bound
        // stays first: O.y 700 and a screen from 0 to 900 give -200 to 700.
        visibleRange =
            horizontal ? ClosedRange{D.minX() - O.x, D.maxX() - O.x} : ClosedRange{O.y - D.maxY(), O.y - D.minY()};
    }
    std::optional<Point> contentPointer;
    if (pointer && layout.contentOriginInScreen) {
        const Point O = *layout.contentOriginInScreen;
        contentPointer = Point{pointer->x - O.x, O.y - pointer->y};
    }
    // The body as seen from the item content: an item area starting at (6, 4) in the body puts the
    // background at (-6, -4).
    const Rect background(-layout.itemContentFrame.minX(), -layout.itemContentFrame.minY(), layout.bodyFrame.width(),
                          layout.bodyFrame.height());
    PaletteMagnificationLayout::buildInto(layout.magnification, layout.cells, kinds, layout.metrics, context.edge,
                                          contentPointer, background, context.magnificationAmount,
                                          magnificationProgress, visibleRange);
}

PaletteRenderedLayout renderedLayout(const PaletteAnimationValues& values, const PaletteMetrics& baseMetrics,
                                     std::span<const PalettePresentationItem> items, std::optional<Point> pointer,
                                     const Rect& envelope, double magnificationProgress,
                                     const PaletteRenderedLayoutContext& context) {
    PaletteRenderedLayout result = unmagnifiedLayout(values, baseMetrics, items, envelope, context);
    // The kinds are taken with the fitted metrics, not baseMetrics, to match the cells.
    magnifyLayout(result, stripLayoutItemKinds(items, result.metrics), pointer, magnificationProgress, context);
    return result;
}

} // namespace zelmar
