/*
 * Computes where the cells, icons, names and background of a palette lie while icons near the
 * pointer are enlarged. `buildInto` repairs its inputs, turns the magnification amount and
 * progress into one extra scale, and moves both ends of the background through `Spread` to find
 * the shift that keeps the palette in its visible range. It then moves each cell by its own spread
 * plus that common shift and grows the icon in place. Growth and spread are both taken from the
 * unmagnified coordinates, so a result never feeds into the next one.
 */
#include "layout/geometry/metrics/magnification_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"

namespace zelmar {
namespace {

// Moves standardized `rect` by `delta` along the main axis, as Rect::offsetBy does.
Rect movedAlong(const Rect& rect, bool horizontal, double delta) {
    const double dx = horizontal ? delta : 0;
    const double dy = horizontal ? 0 : delta;
    return {rect.origin.x + dx, rect.origin.y + dy, rect.size.width, rect.size.height};
}

// How the origin of a square growing by `growth` away from `edge` moves.
Point growthShift(PaletteEdge edge, double growth) {
    // The side facing the screen edge stays put and the other axis grows evenly both ways. For a
    // growth of 20 on the bottom edge the origin moves by (-10, -20), so the square's lower side
    // keeps its place.
    switch (edge) {
    case PaletteEdge::top:
        return {-growth / 2, 0};
    case PaletteEdge::bottom:
        return {-growth / 2, -growth};
    case PaletteEdge::left:
        return {0, -growth / 2};
    case PaletteEdge::right:
        break;
    }
    return {-growth, -growth / 2};
}

// How a name label follows its icon growing by `growth`.
Point nameShift(PaletteEdge edge, double growth) {
    // On the top edge the icon's lower side drops by the full growth, on the bottom edge it does
    // not move, and on the side edges it drops by half while the icon's centre moves half the
    // growth away from the screen edge. A growth of 20 on the left edge thus moves the name by
    // (10, 10).
    switch (edge) {
    case PaletteEdge::top:
        return {0, growth};
    case PaletteEdge::bottom:
        return {0, 0};
    case PaletteEdge::left:
        return {growth / 2, growth / 2};
    case PaletteEdge::right:
        break;
    }
    return {-growth / 2, growth / 2};
}

// magnifiedPosition over finite inputs: what build uses once it has repaired its own.
double spreadPosition(double x, double extraScale, double radius, double pointer) {
    // An extra scale or radius that is not positive moves nothing.
    if (!(extraScale > 0) || !(radius > 0)) {
        return x;
    }
    const double distance = x - pointer;
    // The shift is the integral of the raised cosine from the pointer out to `reach`, so it is 0
    // at the pointer and constant from the radius on. With extra scale 1 and radius 200, a point
    // 100 away moves by 0.5 * (100 + 63.7) = 81.8 and one 200 or more away by 100.
    const double reach = std::min(radius, std::fabs(distance));
    const double shift =
        (extraScale / 2) * (reach + (radius / std::numbers::pi) * std::sin(std::numbers::pi * reach / radius));
    return distance < 0 ? x - shift : x + shift;
}

// spreadPosition around one pointer for many coordinates. Everything a radius or more away moves by
// the same shift, worked out once.
class Spread {
public:
    Spread(double extraScale, double radius, double pointer)
        : extraScale_(extraScale), radius_(radius), pointer_(pointer), moves_(extraScale > 0 && radius > 0) {}

    bool moves() const { return moves_; }
    // Not const, because the first far coordinate fills in the cached shift.
    double position(double x) {
        if (!moves_) {
            return x;
        }
        const double distance = x - pointer_;
        if (!(std::fabs(distance) >= radius_)) {
            return spreadPosition(x, extraScale_, radius_, pointer_);
        }
        if (!farShiftKnown_) {
            farShiftKnown_ = true;
            // The same expression as in `spreadPosition` with `reach` equal to the radius,
            // rounding included, so both routes give a far coordinate the same shift.
            farShift_ = (extraScale_ / 2) *
                        (radius_ + (radius_ / std::numbers::pi) * std::sin(std::numbers::pi * radius_ / radius_));
        }
        return distance < 0 ? x - farShift_ : x + farShift_;
    }

private:
    double extraScale_;
    double radius_;
    double pointer_;
    bool moves_;
    bool farShiftKnown_ = false;
    double farShift_ = 0;
};

// The icon and name frames within a cell of one size: cells of a palette mostly share their size,
// so a layout works them out once per run of equal cells.
class CellFrames {
public:
    explicit CellFrames(const PaletteMetrics& metrics) : metrics_(metrics) {}

    // Must be called before `icon` or `name` is read, since both return references to what the
    // last fit stored. Sizes compare exactly; a cell of another size replaces the frames.
    void fit(double width, double height) {
        if (known_ && width == width_ && height == height_) {
            return;
        }
        known_ = true;
        width_ = width;
        height_ = height;
        icon_ = zelmar::iconFrame(metrics_, width, height);
        name_ = nameLabelFrame(metrics_, width, height);
    }
    const Rect& icon() const { return icon_; }
    const std::optional<Rect>& name() const { return name_; }

private:
    // Held by reference, so the metrics must outlive this object.
    const PaletteMetrics& metrics_;
    bool known_ = false;
    double width_ = 0;
    double height_ = 0;
    Rect icon_;
    std::optional<Rect> name_;
};

} // namespace

double magnifiedIconSize(double iconSize, double magnificationAmount) {
    GeometryInputRepair repair("magnifiedIconSize");
    iconSize = repair.length(iconSize, "icon size");
    // A non-finite amount counts as about half way.
    const double normalised = !std::isfinite(magnificationAmount) ? 0.49
                              : magnificationAmount <= 0.01       ? 0.0
                                                                  : std::min(1.0, magnificationAmount) - 0.01;
    // For an icon of 48 the result runs from 49 to max(96, 128) = 128; an amount of 0.5 gives 79 *
    // 0.49 / 0.99 + 49, about 88.1. For an icon of 100 the upper end is 200.
    return (std::max(2 * iconSize, 128.0) - (1 + iconSize)) * (normalised / 0.99) + (1 + iconSize);
}

double magnifiedPosition(double x, double extraScale, double radius, double pointer) {
    GeometryInputRepair repair("magnifiedPosition");
    x = repair.length(x, "coordinate");
    extraScale = repair.length(extraScale, "extra scale");
    radius = repair.length(radius, "radius");
    pointer = repair.length(pointer, "pointer");
    return spreadPosition(x, extraScale, radius, pointer);
}

PaletteMagnificationLayout PaletteMagnificationLayout::build(std::span<const Rect> cellFrames,
                                                             std::span<const PaletteLayoutItemKind> kinds,
                                                             const PaletteMetrics& metrics, PaletteEdge edge,
                                                             std::optional<Point> pointer, const Rect& backgroundFrame,
                                                             double magnificationAmount, double magnificationProgress,
                                                             std::optional<ClosedRange> visibleRange) {
    PaletteMagnificationLayout layout;
    buildInto(layout, cellFrames, kinds, metrics, edge, pointer, backgroundFrame, magnificationAmount,
              magnificationProgress, visibleRange);
    return layout;
}

void PaletteMagnificationLayout::buildInto(PaletteMagnificationLayout& layout, std::span<const Rect> cellFrames,
                                           std::span<const PaletteLayoutItemKind> kinds, const PaletteMetrics& metrics,
                                           PaletteEdge edge, std::optional<Point> pointer, const Rect& backgroundFrame,
                                           double magnificationAmount, double magnificationProgress,
                                           std::optional<ClosedRange> visibleRange) {
    GeometryInputRepair repair("PaletteMagnificationLayout.build");
    // `usable` may refer into `storage`, and `inCell` below keeps a reference to `usable`, so this
    // has to live until the function ends.
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& usable = usableMetrics(metrics, storage, repair);
    const Rect background = repair.rect(backgroundFrame, "background frame");
    if (visibleRange) {
        visibleRange->lower = repair.length(visibleRange->lower, "visible range");
        visibleRange->upper = repair.length(visibleRange->upper, "visible range");
    }
    const bool horizontal = isHorizontal(edge);
    const double s = usable.runtimeScale();
    const double icon = usable.iconSize * s;
    const double padding = usable.effectivePadding();
    // `std::clamp` would pass a NaN through, hence the separate test.
    const double progress = std::isfinite(magnificationProgress) ? std::clamp(magnificationProgress, 0.0, 1.0) : 0.0;
    const double radius = 4 * icon;
    const double along = pointer ? (horizontal ? pointer->x : pointer->y) : 0;
    // The pointer is tested here rather than repaired, because a coordinate replaced by 0 would
    // magnify around the wrong place. A positive icon size is also what makes the division for
    // `extra` possible.
    const bool magnifies = pointer && std::isfinite(along) && icon > 0 && !cellFrames.empty();
    const double p = magnifies ? along : 0;
    // Growth at the pointer as a fraction of the icon: 48 growing to 128 at progress 0.5 gives 0.5
    // * 80 / 48 = 0.83, which is 40 points.
    const double extra = magnifies ? progress * (magnifiedIconSize(icon, magnificationAmount) - icon) / icon : 0;

    const double low = horizontal ? background.minX() : background.minY();
    const double high = horizontal ? background.maxX() : background.maxY();
    Spread spread(extra, radius, p);
    const double spreadLow = spread.position(low);
    const double spreadHigh = spread.position(high);
    // Keep the spread palette on screen: centred when it is longer than the range, else shifted
    // just inside.
    double shift = 0;
    // `before` is positive when the palette sticks out at the low end, `after` negative when it
    // does at the high end, and `before > after` means it is longer than the range. In a range of
    // 0 to 1000, a spread of -40 to 700 shifts by 40 and one of 400 to 1060 by -60; one of -50 to
    // 1100 shifts by -25 and sticks out 75 on both sides. An unmagnified palette is not shifted.
    if (extra > 0 && visibleRange) {
        const double before = visibleRange->lower - spreadLow;
        const double after = visibleRange->upper - spreadHigh;
        if (before > after) {
            shift = (before + after) / 2;
        } else if (before >= 0) {
            shift = before;
        } else if (after < 0) {
            shift = after;
        }
    }
    layout.backgroundFrame = background.standardized();
    if (horizontal) {
        layout.backgroundFrame.origin.x = spreadLow + shift;
        layout.backgroundFrame.size.width = spreadHigh - spreadLow;
    } else {
        layout.backgroundFrame.origin.y = spreadLow + shift;
        layout.backgroundFrame.size.height = spreadHigh - spreadLow;
    }

    // Written over the items of the layout before: its room is kept.
    layout.items.resize(cellFrames.size());
    CellFrames inCell(usable);
    for (std::size_t index = 0; index < cellFrames.size(); ++index) {
        const Rect& given = cellFrames[index];
        // Cell frames come every frame and are nearly always finite: those pass without a repair.
        const Rect cell = (isFiniteRect(given) ? given : repair.rect(given, "cell frame")).standardized();
        const bool isIcon = index >= kinds.size() || kinds[index].isIcon();
        const double width = cell.width();
        const double height = cell.height();
        double anchor = horizontal ? cell.midX() : cell.midY();
        if (!horizontal && isIcon) {
            // On the side edges the icon's part of the cell is the anchor, so the height of a name
            // does not shift the centre. With icon size 48, padding 8 and scale 1 it lies 28 below
            // the cell's top, however tall the cell is.
            anchor = cell.minY() + 0.5 * (usable.iconSize + padding) * s;
        }
        const double distance = anchor - p;
        // For an icon of 48 that may reach 128 the radius is 192: growth is 80 at the pointer, 40
        // at a distance of 96 and 0 from 192 on.
        const double growth = isIcon && radius > 0 && std::isfinite(distance) && std::fabs(distance) < radius
                                  ? icon * extra * (1 + std::cos(std::numbers::pi * distance / radius)) / 2
                                  : 0;
        const double move = shift + (spread.moves() ? spread.position(anchor) - anchor : 0);

        PaletteMagnifiedItem& item = layout.items[index];
        inCell.fit(width, height);
        item.labelCell = movedAlong(cell, horizontal, move);
        Point square;
        if (isIcon || horizontal) {
            const Rect& iconInCell = inCell.icon();
            // Here the icon's y within the cell counts up from the cell's bottom: in a cell 80
            // high, an icon of 48 at y 30 starts 80 - 78 = 2 below the top.
            square = {item.labelCell.minX() + iconInCell.minX(), item.labelCell.maxY() - (iconInCell.minY() + icon)};
        } else {
            // A spacer or divider on a side edge gets a square centred in its own cell instead.
            square = {item.labelCell.midX() - icon / 2, item.labelCell.midY() - icon / 2};
        }
        const Point grown = growthShift(edge, growth);
        item.iconFrame = Rect(square.x + grown.x, square.y + grown.y, icon + growth, icon + growth);
        // Items are reused between layouts, so a name left from the last one has to be cleared.
        item.nameFrame.reset();
        if (isIcon) {
            if (const std::optional<Rect>& name = inCell.name()) {
                const Point follow = nameShift(edge, growth);
                item.nameFrame = name->offsetBy(item.labelCell.minX() + follow.x, item.labelCell.minY() + follow.y);
            }
        }
        item.hitCell =
            Rect(item.labelCell.minX() + grown.x, item.labelCell.minY() + grown.y, width + growth, height + growth);
        if (isIcon) {
            item.hitCell = item.hitCell.unionWith(item.iconFrame);
        }
        // At rest the name adds nothing to the click area; it joins only once the icon has grown.
        if (growth > 0 && item.nameFrame) {
            item.hitCell = item.hitCell.unionWith(*item.nameFrame);
        }
    }
}

} // namespace zelmar
