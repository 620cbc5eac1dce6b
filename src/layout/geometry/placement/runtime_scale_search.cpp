/*
 * Finds the largest runtime scale that a caller's test accepts, even though wrapping names make
 * the tested length jump. nameLineBreakpoints measures each distinct name through a metrics object
 * of its own and bisects for the scales where its line count changes. largestValidRuntimeScale
 * takes such a list, walks the spans between breakpoints from 1 downwards and bisects inside the
 * first one whose lower end passes. No state is kept between calls.
 */
#include "layout/geometry/placement/runtime_scale_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

// Each halving cuts the interval in two, so 32 of them leave about 2.3e-10 of an interval of
// length 1.
constexpr int kHalvings = 32;

// Metrics that measure `name` alone as `metrics` would, at any scale. Only the fields that decide
// the label width and the text are taken, so the cells are not copied for every name.
PaletteMetrics nameProbe(const PaletteMetrics& metrics, const std::string& name) {
    PaletteMetricsInputs inputs;
    // With one item, nameLineCount() on the result answers for this name alone.
    inputs.itemCount = 1;
    inputs.iconSize = metrics.iconSize;
    inputs.iconPadding = metrics.iconPadding;
    inputs.iconSpacing = metrics.iconSpacing;
    inputs.isHorizontal = metrics.isHorizontal;
    inputs.showNames = metrics.showNames;
    inputs.allowNamesToOverlap = metrics.allowNamesToOverlap;
    inputs.nameTextSize = metrics.nameTextSize;
    inputs.nameLineLimit = metrics.nameLineLimit;
    inputs.nameTextWeight = metrics.nameTextWeight;
    inputs.itemNames = {name};
    return PaletteMetrics(std::move(inputs), 1, metrics.nameLineBreaker());
}

} // namespace

std::vector<double> nameLineBreakpoints(const PaletteMetrics& givenMetrics, double minimumScale) {
    GeometryInputRepair repair("nameLineBreakpoints");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    minimumScale = repair.scale(minimumScale, "minimum scale");
    std::vector<double> breakpoints;
    // At a minimum scale of 1 no name can gain a line.
    if (metrics.isHorizontal || !metrics.showNames || metrics.nameLineLimit < 2 || !(minimumScale < 1)) {
        return breakpoints;
    }
    // The set drops duplicates, so a name shared by several cells is bisected once.
    std::set<std::string> names(metrics.itemNames.begin(), metrics.itemNames.end());
    if (metrics.layoutItemKinds) {
        for (const PaletteLayoutItemKind& kind : *metrics.layoutItemKinds) {
            if (kind.kind() == PaletteLayoutItemKind::Case::namedItem) {
                names.insert(kind.name());
            }
        }
    }
    for (const std::string& name : names) {
        PaletteMetrics probe = nameProbe(metrics, name);
        const int atFull = probe.nameLineCount();
        probe.setRuntimeScale(minimumScale);
        const int atMinimum = minimumScale == 1 ? atFull : probe.nameLineCount();
        // One breakpoint per line gained: a name with 1 line at full scale and 3 at the minimum
        // runs this with `lines` 1 and 2.
        for (int lines = atFull; lines < atMinimum; ++lines) {
            double high = 1;
            double low = minimumScale;
            for (int step = 0; step < kHalvings; ++step) {
                const double middle = (high + low) / 2;
                probe.setRuntimeScale(middle);
                // `high` stays at a scale with at most `lines` lines and `low` at one with more,
                // so `high` is the side to record.
                if (probe.nameLineCount() <= lines) {
                    high = middle;
                } else {
                    low = middle;
                }
            }
            breakpoints.push_back(high);
        }
    }
    return breakpoints;
}

std::optional<double> largestValidRuntimeScale(std::vector<double> breakpoints, double lowest,
                                               const std::function<bool(double)>& isValid) {
    // Breakpoints outside (lowest, 1), NaN ones included, are not searched.
    GeometryInputRepair repair("largestValidRuntimeScale");
    lowest = repair.scale(lowest, "lowest scale");
    // Written as a negation because NaN fails both comparisons; a NaN left in would break the
    // ordering std::sort relies on.
    std::erase_if(breakpoints, [lowest](double scale) { return !(scale > lowest && scale < 1); });
    // Added after the filter, which would drop it; it closes the last span.
    breakpoints.push_back(lowest);
    std::sort(breakpoints.begin(), breakpoints.end(), std::greater<>());
    breakpoints.erase(std::unique(breakpoints.begin(), breakpoints.end()), breakpoints.end());

    double upper = 1;
    for (const double candidate : breakpoints) {
        if (isValid(upper)) {
            return upper;
        }
        // `upper` has just failed, so the limit lies between the two. With a breakpoint at 0.8 and
        // a lowest scale of 0.5, the spans are 0.8 to 1, then 0.5 to just below 0.8.
        if (isValid(candidate)) {
            double low = candidate;
            double high = upper;
            for (int step = 0; step < kHalvings; ++step) {
                const double middle = (low + high) / 2;
                if (isValid(middle)) {
                    low = middle;
                } else {
                    high = middle;
                }
            }
            // `low` has passed isValid, while the last `high` has not.
            return low;
        }
        // Just below a breakpoint a name needs one more line.
        upper = std::nextafter(candidate, -std::numeric_limits<double>::infinity());
    }
    return std::nullopt;
}

} // namespace zelmar
