/*
 * Measures the free span around a palette on its edge, picks the largest runtime scale at which
 * its content fits there, and places the scaled content inside. resolvePaletteResize works in a
 * fixed order: limits, then the effective anchor, which decides how much of the span counts as
 * available, then scale, then start. The two fitting functions can also be called alone, so they
 * repair their own inputs. Nothing is kept between calls: the last layout arrives in the request.
 */
#include "layout/geometry/placement/palette_resize.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/placement/runtime_scale_search.h"

namespace zelmar {
namespace {

constexpr double kTolerance = 0.001;

// Measures on a copy, so the caller's metrics keep their own scale.
double contentLengthAtScale(const PaletteMetrics& metrics, double scale) {
    if (scale == metrics.runtimeScale()) {
        return metrics.contentLength();
    }
    PaletteMetrics scaled = metrics.lengthProbe();
    scaled.setRuntimeScale(scale);
    return scaled.contentLength();
}

// The room between the corners' claims and the obstacles around the palette.
struct Limits {
    double lower = 0;
    double upper = 0;
};

Limits resizeLimits(const PaletteResizeRequest& request, double edgeLength, double margin, double offset, double length,
                    GeometryInputRepair& repair) {
    const double end = offset + length;
    const double middle = offset + length / 2;
    Limits limits{request.exclusions.lowerClearance(margin), edgeLength - request.exclusions.upperClearance(margin)};
    limits.upper = std::max(limits.upper, limits.lower);
    // For a body from 100 to 300 with margin 10 and an obstacle from 400 to 500 with margin 4, the
    // gap is the larger margin, 10, not the sum, so the obstacle claims 390 to 510. Its centre 450
    // lies beyond the body's middle 200, so `upper` drops to at most 390.
    for (const EdgeObstacle& obstacle : request.obstacles) {
        const double a = repair.length(obstacle.interval.lower, "obstacle");
        const double b = repair.length(obstacle.interval.upper, "obstacle");
        const double gap = std::max(0.0, std::max(repair.length(obstacle.margin, "obstacle margin"), margin));
        const double before = a - gap;
        const double after = b + gap;
        const double centre = (a + b) / 2;
        // The centre test covers obstacles that already overlap the body: they still limit the
        // side their centre lies on.
        if (after <= offset + kTolerance || centre < middle) {
            limits.lower = std::max(limits.lower, after);
        }
        if (end - kTolerance <= before || middle < centre) {
            limits.upper = std::min(limits.upper, before);
        }
    }
    // Obstacles on both sides can cross, say lower 300 and upper 250. The room then becomes empty
    // at 300 instead of inverted, which the later min and max clamps rely on.
    limits.upper = std::max(limits.upper, limits.lower);
    return limits;
}

// `free` never leaves this function: touching one limit pins that end, touching both or neither
// resizes around the middle. A body that starts at the lower limit with room after its end acts as
// `cornerMin` and keeps its start.
PaletteAnchor effectiveAnchor(PaletteAnchor anchor, const Limits& limits, double offset, double end) {
    if (anchor != PaletteAnchor::free) {
        return anchor;
    }
    const bool startPinned = std::fabs(offset - limits.lower) <= kTolerance;
    const bool endPinned = std::fabs(end - limits.upper) <= kTolerance;
    if (startPinned && !endPinned) {
        return PaletteAnchor::cornerMin;
    }
    if (endPinned && !startPinned) {
        return PaletteAnchor::cornerMax;
    }
    return PaletteAnchor::center;
}

} // namespace

PaletteResizeResult resolvePaletteResize(const PaletteResizeRequest& request) {
    GeometryInputRepair repair("resolvePaletteResize");
    std::optional<PaletteMetrics> metricsStorage;
    const PaletteMetrics& metrics = usableMetrics(request.metrics, metricsStorage, repair);
    const double edgeLength = repair.length(request.edgeLength, "edge length");
    const double offset = repair.length(request.offset, "offset");
    const double length = repair.length(request.length, "length");
    const double margin = metrics.margin;
    const double end = offset + length;
    const double middle = offset + length / 2;

    const Limits limits = resizeLimits(request, edgeLength, margin, offset, length, repair);
    const PaletteAnchor anchor = effectiveAnchor(request.anchor, limits, offset, end);
    const double clampedStart = std::min(limits.upper, std::max(offset, limits.lower));
    const double clampedEnd = std::max(limits.lower, std::min(limits.upper, end));
    double available = 0;
    switch (anchor) {
    case PaletteAnchor::cornerMin:
        available = std::max(0.0, limits.upper - clampedStart);
        break;
    case PaletteAnchor::cornerMax:
        available = std::max(0.0, clampedEnd - limits.lower);
        break;
    case PaletteAnchor::center:
    case PaletteAnchor::free: {
        const double before = middle - limits.lower;
        const double after = limits.upper - middle;
        // The nearer limit bounds growth around the middle: with limits 100 and 400 and the middle
        // at 300, the sides offer 200 and 100, so 200 is available.
        available = before > 0 && after > 0 ? 2 * std::min(before, after) : 0;
        break;
    }
    }

    const double fullLength = metrics.contentLength();
    const double scale = fittingRuntimeScale(metrics, available, kTolerance);
    const double scaledLength = contentLengthAtScale(metrics, scale);
    double start = clampedStart;
    if (anchor == PaletteAnchor::cornerMax) {
        start = clampedEnd - scaledLength;
    } else if (anchor != PaletteAnchor::cornerMin) {
        start = std::max(limits.lower, middle - scaledLength / 2);
        if (start + scaledLength > limits.upper) {
            start = limits.upper - scaledLength;
        }
    }
    // The lower limit wins when even the scaled content is longer than the room: with limits 10
    // and 100 and a length of 120, the start is 10 and the content runs past the upper limit.
    const double resolvedOffset =
        std::min(std::max(limits.upper - scaledLength, limits.lower), std::max(start, limits.lower));
    // The same test by which `fittingRuntimeScale` returns 1, so an excess within the tolerance
    // neither shrinks the palette nor marks it as limited.
    const bool isLimited = fullLength > available + kTolerance;

    // A shrunken palette that re-solving would not visibly change keeps exactly what it had.
    const double previousScale = repair.scale(request.previousRuntimeScale, "previous runtime scale");
    if (isLimited && request.previousLayoutUse == PreviousLayoutUse::keepWhenUnchanged && request.previousMetrics &&
        previousScale > 0 && previousScale <= 1) {
        std::optional<PaletteMetrics> previousStorage;
        const PaletteMetrics& previous = usableMetrics(*request.previousMetrics, previousStorage, repair);
        const double previousLength = contentLengthAtScale(previous, previousScale);
        if (std::fabs(offset - resolvedOffset) <= kTolerance &&
            std::fabs(previousLength - scaledLength) <= kTolerance) {
            // Hands back the old offset rather than the resolved one, so differences within the
            // tolerance do not add up over repeated calls.
            return {previous, offset, previousScale, true};
        }
    }
    return {metrics, resolvedOffset, scale, isLimited};
}

double fittingRuntimeScale(const PaletteMetrics& givenMetrics, double available, double tolerance) {
    GeometryInputRepair repair("fittingRuntimeScale");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    available = repair.length(available, "available length");
    tolerance = repair.length(tolerance, "tolerance");
    if (metrics.contentLength() <= available + tolerance) {
        return 1;
    }
    const double minimum = metrics.minimumRuntimeScale();
    return largestFittingRuntimeScale(metrics, minimum, available, tolerance).value_or(minimum);
}

std::optional<double> largestFittingRuntimeScale(const PaletteMetrics& givenMetrics, double minimumScale,
                                                 double available, double tolerance) {
    GeometryInputRepair repair("largestFittingRuntimeScale");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    minimumScale = repair.scale(minimumScale, "minimum scale");
    available = repair.length(available, "available length");
    tolerance = repair.length(tolerance, "tolerance");
    // One working copy: assigning a scale recomputes its name line counts from the other fields.
    PaletteMetrics scaled = metrics.lengthProbe();
    // Line counts change with the scale, so the length can jump between two scales; the
    // breakpoints tell the search where. Each probe sets its scale before measuring and so does
    // not depend on the probe before it.
    return largestValidRuntimeScale(nameLineBreakpoints(metrics, minimumScale), minimumScale, [&](double scale) {
        scaled.setRuntimeScale(scale);
        return scaled.contentLength() <= available + tolerance;
    });
}

} // namespace zelmar
