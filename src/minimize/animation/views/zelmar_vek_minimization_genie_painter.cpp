#include "minimize/animation/views/zelmar_vek_minimization_genie_painter.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmar {

namespace {

// A strip's outline in device pixels, named along the flight's axis: edge A and edge B are the two
// cuts (lines across the flight), each from its start to its end across the flight.
struct DeviceStrip {
    QPointF aStart, aEnd, bStart, bEnd;
};

// Device lines of a strip that one scaled copy draws: `count` lines from `line`, each from `first`
// to `last` across the flight, showing the slice from `sourceLow` to `sourceHigh` along it.
struct LineRun {
    double line = 0;
    int count = 0;
    double first = 0;
    double last = 0;
    double sourceLow = 0;
    double sourceHigh = 0;
    // What the slice advances per line, from the run's first two lines.
    double step = 0;
};

// Draws one strip line by line in device pixels: rows for top and bottom palettes, columns for side
// ones. The projective map of a slice onto a strip whose cuts lie across the flight sends every
// device line parallel to the cuts to one line of the slice and is affine along it, so each line
// is a scaled copy of its slice line. A flight only ever shrinks the image, where a filter over
// two neighbours smooths nothing, so each line is copied by nearest sample: the painter's plain
// scaling blit, several times cheaper than its filtered path and within half a source pixel of
// the exact map. Neighbouring lines whose ends and slice lines stay within a quarter of a source
// pixel of one scaled copy are drawn as that one copy: most of a strip while the window has not yet
// bent far, which matters most for columns, each a walk down the whole image. False when the
// strip's outline is mirrored across the flight, which the scaling path cannot draw.
bool drawLineByLine(QPainter& painter, const QImage& image, const QRectF& slice, const QTransform& toDevice,
                    const DeviceStrip& strip, bool rows) {
    const auto along = [rows](QPointF point) { return rows ? point.y() : point.x(); };
    const auto across = [rows](QPointF point) { return rows ? point.x() : point.y(); };
    const auto at = [rows](double alongValue, double acrossValue) {
        return rows ? QPointF(acrossValue, alongValue) : QPointF(alongValue, acrossValue);
    };
    if (across(strip.aEnd) < across(strip.aStart) || across(strip.bEnd) < across(strip.bStart)) {
        return false;
    }
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible) {
        return false;
    }
    const double a = along(strip.aStart);
    const double b = along(strip.bStart);
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    const double sliceLow = rows ? slice.top() : slice.left();
    const double sliceHigh = rows ? slice.bottom() : slice.right();
    const double sliceAcross = rows ? slice.width() : slice.height();
    constexpr double kTolerance = 0.25;
    const auto draw = [&](const LineRun& run) {
        const double length = std::max(run.sourceHigh - run.sourceLow, 1e-3);
        const QRectF target = rows ? QRectF(run.first, run.line, run.last - run.first, run.count)
                                   : QRectF(run.line, run.first, run.count, run.last - run.first);
        const QRectF source = rows ? QRectF(slice.left(), run.sourceLow, slice.width(), length)
                                   : QRectF(run.sourceLow, slice.top(), length, slice.height());
        painter.drawImage(target, image, source);
    };
    LineRun run;
    // Every pixel whose centre lies in the strip, so that neighbouring strips neither overlap nor
    // leave a gap.
    for (double line = std::ceil(low - 0.5); line + 0.5 < high; ++line) {
        const double share = (line + 0.5 - a) / (b - a);
        const double first = across(strip.aStart) + share * (across(strip.bStart) - across(strip.aStart));
        const double last = across(strip.aEnd) + share * (across(strip.bEnd) - across(strip.aEnd));
        const double middle = (first + last) / 2;
        const double from = along(fromDevice.map(at(line, middle)));
        const double to = along(fromDevice.map(at(line + 1, middle)));
        const double sourceLow = std::clamp(std::min(from, to), sliceLow, sliceHigh);
        // A line of the slice compressed to nothing still samples the slice where it lies.
        const double sourceHigh = std::clamp(std::max(from, to), sliceLow, sliceHigh);
        // How far across the device a quarter of a source pixel reaches.
        const double reach = kTolerance * (last - first) / sliceAcross;
        const bool joins =
            run.count > 0 && to > from && run.sourceHigh > run.sourceLow && std::abs(first - run.first) <= reach &&
            std::abs(last - run.last) <= reach &&
            (run.count == 1 || std::abs(sourceLow - (run.sourceLow + run.count * run.step)) <= kTolerance);
        if (joins) {
            if (run.count == 1) {
                run.step = sourceLow - run.sourceLow;
            }
            run.sourceHigh = sourceHigh;
            ++run.count;
            continue;
        }
        if (run.count > 0) {
            draw(run);
        }
        run = LineRun{line, 1, first, last, sourceLow, sourceHigh, 0};
    }
    if (run.count > 0) {
        draw(run);
    }
    return true;
}

} // namespace

int ZelmarVekMinimizationGeniePainter::paint(
    QPainter& painter, const std::vector<ZelmarVekMinimizationGenieGeometry::Quadrilateral>& strips,
    PaletteEdge edge) const {
    const auto count = static_cast<double>(strips.size());
    const double width = image_.width();
    const double height = image_.height();
    const bool rows = isHorizontal(edge);
    const auto flipped = [this](Point point) { return QPointF(point.x, viewportHeight_ - point.y); };
    int drawn = 0;
    painter.save();
    // Each strip's map goes on top of the painter's own transform (a view's viewport offset). Line
    // by line needs device lines that stay parallel to the cuts: a translation and an upright scale.
    const QTransform world = painter.transform();
    // In device pixels, with the device's own scale (a high-density backing store's) taken in.
    const QTransform base = painter.deviceTransform();
    const QTransform deviceSpace = base.inverted() * world;
    const bool upright = base.type() <= QTransform::TxScale && base.m11() > 0 && base.m22() > 0;
    const bool columnar = !rows && ZelmarVekMinimizationGenieColumns::canDraw(image_);
    for (std::size_t k = 0; k < strips.size(); ++k) {
        const auto& strip = strips[k];
        if (!strip.transform()) {
            continue;
        }
        const double near = static_cast<double>(k) / count;
        const double far = static_cast<double>(k + 1) / count;
        // The slice in image coordinates (y down), corners in the order of the strip's outline:
        // bottom left, bottom right, top right, top left.
        const QRectF slice = rows ? QRectF(QPointF(0, height * (1 - far)), QPointF(width, height * (1 - near)))
                                  : QRectF(QPointF(width * near, 0), QPointF(width * far, height));
        const QPolygonF from{slice.bottomLeft(), slice.bottomRight(), slice.topRight(), slice.topLeft()};
        const QPolygonF to{flipped(strip.bottomLeft), flipped(strip.bottomRight), flipped(strip.topRight),
                           flipped(strip.topLeft)};
        QTransform transform;
        if (!QTransform::quadToQuad(from, to, transform)) {
            continue;
        }
        const QTransform toDevice = transform * base;
        if (upright) {
            const QPointF bottomLeft = base.map(to[0]);
            const QPointF bottomRight = base.map(to[1]);
            const QPointF topRight = base.map(to[2]);
            const QPointF topLeft = base.map(to[3]);
            // Rows: the cuts are the bottom and top edges, left to right; columns: the left and
            // right ones, top to bottom in the device's y-down space.
            const DeviceStrip device = rows ? DeviceStrip{bottomLeft, bottomRight, topLeft, topRight}
                                            : DeviceStrip{topLeft, bottomLeft, topRight, bottomRight};
            if (columnar && columns_.add(image_, slice, toDevice, {topLeft, bottomLeft, topRight, bottomRight})) {
                ++drawn;
                continue;
            }
            painter.setTransform(deviceSpace);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            const bool done = drawLineByLine(painter, image_, slice, toDevice, device, rows);
            painter.setTransform(world);
            if (done) {
                ++drawn;
                continue;
            }
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setTransform(transform * world);
        painter.drawImage(slice, image_, slice);
        painter.setTransform(world);
        ++drawn;
    }
    painter.setTransform(deviceSpace);
    columns_.draw(painter, image_);
    painter.restore();
    return drawn;
}

QRegion
ZelmarVekMinimizationGeniePainter::bounds(const std::vector<ZelmarVekMinimizationGenieGeometry::Quadrilateral>& strips,
                                          PaletteEdge edge) const {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // A bent frame narrows from the window to the cell: a rectangle around each run of neighbouring
    // strips leaves most of the empty corners out, and a few of them keep the region simple. The
    // painter's blits of rows run slower inside a clip of several rectangles than they gain, the
    // column copies not: one rectangle for rows.
    const std::size_t runs = isHorizontal(edge) ? 1 : 16;
    const std::size_t perRun = std::max<std::size_t>(1, (strips.size() + runs - 1) / runs);
    QRegion region;
    for (std::size_t first = 0; first < strips.size(); first += perRun) {
        double left = kInfinity;
        double right = -kInfinity;
        double top = kInfinity;
        double bottom = -kInfinity;
        for (std::size_t k = first; k < std::min(strips.size(), first + perRun); ++k) {
            const auto& strip = strips[k];
            for (const Point corner : {strip.bottomLeft, strip.bottomRight, strip.topLeft, strip.topRight}) {
                // A corner off every number belongs to a strip that is never drawn.
                if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) {
                    continue;
                }
                left = std::min(left, corner.x);
                right = std::max(right, corner.x);
                top = std::min(top, viewportHeight_ - corner.y);
                bottom = std::max(bottom, viewportHeight_ - corner.y);
            }
        }
        if (left <= right) {
            // A line copy lands on whole pixels and may round out by one past the outline.
            region += QRectF(QPointF(left, top), QPointF(right, bottom)).toAlignedRect().adjusted(-1, -1, 1, 1);
        }
    }
    return region;
}

QRegion ZelmarVekMinimizationGeniePainter::repaintArea(const QRegion& covered, const QRegion& shown) {
    if (covered.rectCount() <= 1 && shown.rectCount() <= 1) {
        return covered.boundingRect().united(shown.boundingRect());
    }
    return covered.united(shown);
}

} // namespace zelmar
