/*
 * Computes the outer size of a palette while cells appear, vanish or the palette empties, and
 * shrinks its runtime scale until that size fits a given room. animatedPresentationSize combines
 * the scaled cells, the rest of the content length and emptyFractionLength, then adds insets and
 * bands. fitPresentationMetrics calls it at many trial scales. Since the length jumps where a name
 * gains a line, it uses nameLineSignature to split the scales into plateaus of constant line
 * counts and searches them from the largest down.
 */
#include "layout/geometry/presentation/presentation_fitting.h"

#include <algorithm>
#include <cmath>

#include "foundation/logging/loggers.h"
#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/metrics/palette_edit_move_tab_metrics.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "layout/geometry/presentation/gapped_layout.h"

namespace zelmar {
namespace {

// Slack for rounding, so a size that equals the room apart from floating-point error still fits.
constexpr double kFitTolerance = 0.001;
constexpr int kPlateauHalvings = 32;
// 24 halvings narrow the final range to about a 16.8 millionth of the plateau.
constexpr int kFitHalvings = 24;

double clampedFraction(double fraction) {
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
}

bool fits(const Size& size, double width, double height) {
    return size.width <= width + kFitTolerance && size.height <= height + kFitTolerance;
}

// The metrics at runtime scale `scale`: unchanged at their own scale, else with names re-measured.
PaletteMetrics metricsAtScale(const PaletteMetrics& metrics, double scale) {
    if (scale == metrics.runtimeScale()) {
        return metrics;
    }
    // Setting another scale measures the names again.
    PaletteMetrics result = metrics;
    result.setRuntimeScale(scale);
    return result;
}

} // namespace

// The length by which the content exceeds a palette holding just its first cell, weighted by the
// fraction. With a content length of 300, a first cell of 60, end padding 5 and fraction 0.5, this
// is (300 - 70) * 0.5 = 115.
double emptyFractionLength(const PaletteMetrics& givenMetrics, std::span<const PaletteLayoutItemKind> kinds,
                           double fraction) {
    GeometryInputRepair repair("emptyFractionLength");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    const double phi = clampedFraction(fraction);
    const double first = metrics.cellLength(kinds.empty() ? PaletteLayoutItemKind::item() : kinds.front());
    return (metrics.contentLength() - (first + 2 * metrics.endPadding())) * phi;
}

Size animatedPresentationSize(const PaletteMetrics& givenMetrics, std::span<const double> scales,
                              std::span<const PaletteLayoutItemKind> kinds, double emptyFraction) {
    GeometryInputRepair repair("animatedPresentationSize");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    const double s = metrics.runtimeScale();
    const double spacing = metrics.scaledSpacing();
    const PaletteLayoutItemKind item = PaletteLayoutItemKind::item();
    const double first = metrics.cellLength(kinds.empty() ? item : kinds.front());

    double scaledRun = 0;
    if (scales.empty()) {
        scaledRun = std::max(first + spacing, 0.0);
    } else {
        for (std::size_t i = 0; i < scales.size(); ++i) {
            const double length = metrics.cellLength(i < kinds.size() ? kinds[i] : item);
            // Every cell is counted with one spacing after it; the surplus one is taken off when
            // the body is formed.
            scaledRun += (length + spacing) * clampedCellScale(scales[i]);
        }
        // The run never drops below one full first cell, so the palette does not collapse while
        // its cells shrink away.
        scaledRun = std::max(scaledRun, first + spacing);
    }
    double fullRun = 0;
    if (kinds.empty()) {
        fullRun = first + spacing;
    } else {
        for (const PaletteLayoutItemKind& kind : kinds) {
            fullRun += metrics.cellLength(kind) + spacing;
        }
    }
    const double endPadding = metrics.endPadding();
    const double scaledBody = scaledRun - spacing + 2 * endPadding;
    const double fullBody = fullRun - spacing + 2 * endPadding;
    // What the content length holds beyond the cells at full scale; it keeps its size while the
    // cells are scaled.
    const double remainder = metrics.contentLength() - fullBody;
    const double phi = clampedFraction(emptyFraction);
    // The last two terms trade places as the fraction grows. With no cells and no scales, the body
    // is one cell and both terms weight the same remainder, so the length is contentLength() at
    // any fraction.
    const double length = scaledBody + remainder * (1 - phi) + emptyFractionLength(metrics, kinds, phi);

    double thickness = s * metrics.iconSize + 2 * s * metrics.iconPadding;
    if (metrics.isHorizontal && metrics.showNames) {
        // Labels thicken a horizontal palette: 1.3 text sizes per line plus a gap that follows the
        // runtime scale.
        thickness += metrics.nameLineCount() * (metrics.nameTextSize * 1.3) + 2 * s;
    }
    // Rounded up before the inset is looked up, so inset and depth rest on the same whole
    // thickness.
    const double roundedThickness = std::ceil(thickness);
    const double endInset = PaletteEditMoveTabMetrics::forThickness(roundedThickness).endInset;
    const double presentationLength = length + 2 * endInset;
    // A margin wider than the largest clickable band adds no more than that band.
    const double depth = roundedThickness + std::min(metrics.margin, PaletteFrameSolution::kLargestClickableBand) +
                         PaletteFrameSolution::kEditRingThickness;
    return metrics.isHorizontal ? Size{presentationLength, depth} : Size{depth, presentationLength};
}

// Equal signatures at two scales mean the same line counts. An empty one means names cannot wrap,
// so all scales form a single plateau; cells without a name count as 1 to keep the positions
// aligned.
std::vector<int> nameLineSignature(const PaletteMetrics& metrics, std::span<const PaletteLayoutItemKind> kinds) {
    if (!metrics.showNames || metrics.nameLineLimit < 2) {
        return {};
    }
    if (metrics.isHorizontal) {
        return {metrics.nameLineCount()};
    }
    std::vector<int> signature;
    signature.reserve(kinds.size());
    for (const PaletteLayoutItemKind& kind : kinds) {
        signature.push_back(
            kind.kind() == PaletteLayoutItemKind::Case::namedItem ? metrics.lineCountForName(kind.name()) : 1);
    }
    return signature;
}

// The scale is lowered or kept, never raised above the one the metrics came with.
PaletteMetrics fitPresentationMetrics(const PaletteMetrics& givenMetrics, std::span<const double> scales,
                                      std::span<const PaletteLayoutItemKind> kinds, double emptyFraction, double width,
                                      double height) {
    // The room is taken as given: a NaN width or height never fits, an infinite one always does.
    GeometryInputRepair repair("fitPresentationMetrics");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    const auto sizeAt = [&](const PaletteMetrics& at) {
        return animatedPresentationSize(at, scales, kinds, emptyFraction);
    };
    if (fits(sizeAt(metrics), width, height)) {
        return metrics;
    }
    const PaletteMetrics minimum = metricsAtScale(metrics, 0);
    const std::vector<int> minimumSignature = nameLineSignature(minimum, kinds);
    const std::int64_t lineFactor = metrics.nameLineLimit >= 2 ? metrics.nameLineLimit : 1;
    // Caps the passes above the number of plateaus the names can form: 3 cells with a limit of 2
    // lines allow 7 passes, while 3 names gaining one line each form 4 plateaus.
    const std::int64_t passes = std::max<std::int64_t>(static_cast<std::int64_t>(kinds.size()), 1) * lineFactor + 1;
    double upper = metrics.runtimeScale();
    for (std::int64_t pass = 0; pass < passes; ++pass) {
        const std::vector<int> signature = nameLineSignature(metricsAtScale(metrics, upper), kinds);
        const bool lastPlateau = signature == minimumSignature;
        // The last plateau reaches down to scale 0, so it needs no search for its start.
        double plateauStart = 0;
        double other = 0;
        if (!lastPlateau) {
            double lo = 0;
            double hi = upper;
            for (int step = 0; step < kPlateauHalvings; ++step) {
                const double mid = (lo + hi) / 2;
                // `hi` keeps the signature of `upper` and `lo` has another, so they close in on
                // the plateau's lower edge from both sides.
                if (nameLineSignature(metricsAtScale(metrics, mid), kinds) == signature) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            plateauStart = hi;
            other = lo;
        }
        // Within a plateau the smallest scale gives the shortest palette; if that does not fit,
        // the whole plateau is skipped.
        if (fits(sizeAt(metricsAtScale(metrics, plateauStart)), width, height)) {
            double lo = plateauStart;
            double hi = upper;
            for (int step = 0; step < kFitHalvings; ++step) {
                const double mid = (lo + hi) / 2;
                if (fits(sizeAt(metricsAtScale(metrics, mid)), width, height)) {
                    // `lo` moves only to scales that fit, which is why it is the one returned.
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            return metricsAtScale(metrics, lo);
        }
        // Stops when no smaller scale is left or the step down would make no progress.
        if (lastPlateau || other <= 0 || upper <= other) {
            break;
        }
        upper = other;
    }
    // The minimum is returned even when it is too large, so a caller cannot take the result as
    // proof that it fits.
    if (!fits(sizeAt(minimum), width, height)) {
        Loggers::windows.error(
            "Palette presentation cannot fit its minimum geometry inside %{public}f by %{public}f points", width,
            height);
    }
    return minimum;
}

} // namespace zelmar
