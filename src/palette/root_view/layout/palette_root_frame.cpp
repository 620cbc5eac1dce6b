/*
 * Computes what surrounds a rendered layout: the values the palette animates towards, the
 * animation that takes it there, and the rectangles and icon sizes of a magnified frame. The
 * rectangle functions all start from the magnified background moved into window coordinates. The
 * icon size and the clip outset share one growth curve, so they agree on how large an icon gets.
 */
#include "palette/root_view/layout/palette_root_frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelmar {
namespace {

// The share of the magnified growth at `progress`.
double growthShare(double progress) {
    // Growth starts past 0.01 and is complete at 1, where 0.99 / 0.99 gives 1. A non-finite
    // progress counts as 0.5, a share of about 0.495.
    const double f = !std::isfinite(progress) ? 0.49 : progress <= 0.01 ? 0 : std::min(progress, 1.0) - 0.01;
    return f / 0.99;
}

// Runs from one more than `s` up to twice `s` or 128, whichever is larger: 49 to 128 for 48, and
// 81 to 160 for 80.
double magnifiedSide(double s, double progress) {
    return (1 + s) + (std::max(2 * s, 128.0) - (1 + s)) * growthShare(progress);
}

} // namespace

PaletteAnimationValues targetAnimationValues(std::span<const PalettePresentationItem> items,
                                             const PaletteMetrics& metrics, const Rect& targetFrame,
                                             const std::optional<ItemTransitionPresentation>& transition,
                                             const std::optional<GapState>& gap, double gapScale,
                                             const std::optional<PalettePresentationItemID>& hiddenItemID) {
    PaletteAnimationValues values;
    values.center = {targetFrame.midX(), targetFrame.midY()};
    values.size = {targetFrame.width(), targetFrame.height()};
    values.runtimeScale = metrics.runtimeScale();
    // The total over all flexible spacers, which the rendered layout distributes again: two
    // spacers of 15 each give 30.
    values.flexibleSpacerExpansion =
        static_cast<double>(metrics.flexibleSpacerCount()) * metrics.flexibleSpacerExtraLength;
    // The item count stands for no hidden item: no index equals it or lies beyond it, so the tests
    // below need no extra case.
    std::size_t hidden = items.size();
    for (std::size_t i = 0; i < items.size() && hiddenItemID; ++i) {
        if (items[i].id == *hiddenItemID) {
            hidden = i;
            break;
        }
    }
    const bool scaled = transition && !transition->itemScales.empty();
    values.itemScales.reserve(items.size());
    values.gapOffsets.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PalettePresentationItemID& id = items[i].id;
        double scale = i == hidden ? 0 : scaled ? valueOr(transition->itemScales, id, 1) : 1;
        scale = scale <= 0 ? 0 : std::min(scale, 1.0);
        values.itemScales[id] = scale;
        double offset = 0;
        if (gap) {
            // The gap's index counts items without the hidden one. With item 1 hidden and the gap
            // at 2, items 0 and 2 have visible indices 0 and 1 and stay before the gap, while item
            // 3 has 2 and goes after it.
            const std::int64_t visibleIndex = static_cast<std::int64_t>(hidden < i ? i - 1 : i);
            offset = visibleIndex < gap->index ? 0 : 1;
        }
        values.gapOffsets[id] = offset;
    }
    values.gapScale = gap ? gapScale : 0;
    values.emptyFraction = metrics.effectiveLayoutItemKinds().empty() ? 1 : 0;
    return std::move(values).finite("the palette animation target");
}

std::optional<ui::Animation>
paletteContentAnimation(const std::optional<std::optional<ui::Animation>>& viewportAnimation, bool transitionHasStarted,
                        bool hasGap) {
    // An outer value holding no animation is treated like none at all and falls through to the
    // cases below.
    if (viewportAnimation && *viewportAnimation) {
        return *viewportAnimation;
    }
    if (transitionHasStarted) {
        return ui::Animation::easeInOut(0.35);
    }
    if (!hasGap) {
        return std::nullopt;
    }
    return ui::Animation::spring(0.25, 0.85, 0);
}

Rect magnifiedBackgroundRect(const PaletteRenderedLayout& layout) {
    return layout.magnification.backgroundFrame.offsetBy(layout.logicalContentOrigin.x, layout.logicalContentOrigin.y);
}

Rect magnifiedMarginRect(const PaletteRenderedLayout& layout, bool horizontal) {
    const Rect background = magnifiedBackgroundRect(layout);
    const Rect& band = layout.bandFrame;
    return horizontal ? Rect(background.minX(), band.minY(), background.width(), band.height())
                      : Rect(band.minX(), background.minY(), band.width(), background.height());
}

Rect editOutlineRect(const PaletteRenderedLayout& layout, bool horizontal) {
    const Rect background = magnifiedBackgroundRect(layout);
    const Rect& body = layout.bodyFrame;
    const Size& window = layout.windowSize;
    if (horizontal) {
        // The window grows by as much as the background outgrows the body: a body from 10 to 210,
        // a background from 4 to 224 and a window 220 wide give x -6 and width 240.
        return {background.minX() - body.minX(), 0, window.width + (background.width() - body.width()), window.height};
    }
    return {0, background.minY() - body.minY(), window.width, window.height + (background.height() - body.height())};
}

double iconRenderingSize(const PaletteMetrics& metrics, double magnificationProgress, bool magnificationActive,
                         std::optional<double> runtimeScale) {
    const double s = metrics.iconSize * runtimeScale.value_or(metrics.runtimeScale());
    // Once the icons grow they are rendered for their full magnified size: every size in between
    // would make every icon again on every frame of the animation, and each is drawn scaled anyway.
    return magnificationActive ? magnifiedSide(s, magnificationProgress > 0 ? 1 : 0) : s;
}

double iconRenderingScale(double lastRendered, double presented, double target) {
    // Going from 1 to 0.8, icons stay rendered for 1 until the presented scale equals 0.8 exactly,
    // then switch to it.
    return presented == target ? presented : std::max(lastRendered, target);
}

double magnificationClipOutset(const PaletteMetrics& metrics, double magnificationProgress) {
    const double s = metrics.iconSize * metrics.runtimeScale();
    // The last factor brings the outset to 0 at rest, where magnifiedSide is still one more than
    // `s`. At progress 1 a side of 48 gives (128 - 48) * 4 = 320.
    return (magnifiedSide(s, magnificationProgress) - s) * 4 * magnificationProgress;
}

} // namespace zelmar
