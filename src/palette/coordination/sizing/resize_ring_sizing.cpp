/*
 * Turns a resize-ring drag into an icon size and then into a palette appearance.
 * ResizeRingStart::of captures the padding and spacing ratios once, from the appearance the drag
 * begins with. A pointer position then becomes a raw size, a rounded and perhaps snapped size, and
 * at last an appearance computed from the captured start, so rounding does not build up from one
 * pointer move to the next. Nothing is kept between calls.
 */
#include "palette/coordination/sizing/resize_ring_sizing.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kMinimumSize = 16;
constexpr double kMaximumSize = 256;
constexpr double kSnapSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr double kSnapDistance = 10;

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// From the larger of -64 and minus the padding, up to 64.
double clampedSpacing(double spacing, double padding) {
    // The callers pass a padding from 0 to 64, so the lower bound lies between -64 and 0 and stays
    // below the upper one, as std::clamp requires. A padding of 10 lets the spacing go down to
    // -10.
    const double clamped = std::clamp(spacing, std::max(-64.0, -padding), 64.0);
    // Rounding a small negative product gives -0.0, which equals 0 but keeps its sign; this
    // returns plain zero.
    return clamped == 0 ? 0.0 : clamped;
}

} // namespace

ResizeRingStart ResizeRingStart::of(const PaletteAppearance& appearance) {
    ResizeRingStart start;
    start.appearance = appearance;
    // A size of zero or less would make the divisions meaningless; the ratios then stay 0 and the
    // mode proportional.
    if (appearance.iconSize > 0) {
        start.paddingRatio = appearance.iconPadding / appearance.iconSize;
        start.spacingRatio = appearance.iconSpacing / appearance.iconSize;
        start.mode = appearance.matchesDockPresetMetrics() ? Mode::dockLike : Mode::proportional;
    }
    return start;
}

// The y axis grows upwards: at a top edge, a pointer going from y 900 to 880 adds 20.
double unsnappedIconSize(double startSize, PaletteEdge edge, Point start, Point pointer) {
    switch (edge) {
    case PaletteEdge::top:
        return startSize + (start.y - pointer.y);
    case PaletteEdge::bottom:
        return startSize + (pointer.y - start.y);
    case PaletteEdge::left:
        return startSize + (pointer.x - start.x);
    case PaletteEdge::right:
        return startSize + (start.x - pointer.x);
    }
    return startSize;
}

double resizeRingIconSize(double unsnapped, platform::ModifierFlags modifiers) {
    double size = std::clamp(std::round(unsnapped), kMinimumSize, kMaximumSize);
    if (modifiers.contains(platform::ModifierFlags::option)) {
        double candidate = 0;
        if (modifiers.contains(platform::ModifierFlags::shift)) {
            candidate = std::round(unsnapped / 10) * 10;
        } else {
            candidate = kSnapSizes[0];
            for (const double snap : kSnapSizes) {
                // The strict comparison keeps the earlier, smaller size on a tie: 28 is 4 away
                // from both 24 and 32 and gives 24.
                if (std::fabs(snap - unsnapped) < std::fabs(candidate - unsnapped)) {
                    candidate = snap;
                }
            }
        }
        // A candidate out of range or too far away leaves the rounded size in place: 80 is 16 from
        // 64, so it stays 80, and with Shift 258 would give 260, so it stays 256.
        if (candidate >= kMinimumSize && candidate <= kMaximumSize &&
            std::fabs(candidate - unsnapped) <= kSnapDistance) {
            size = candidate;
        }
    }
    // NaN passes through the clamp and fails the comparisons above, so it ends here as 64;
    // infinities have already become 16 or 256.
    return std::isfinite(size) ? std::clamp(size, kMinimumSize, kMaximumSize) : 64;
}

PaletteAppearance resizeRingAppearance(const ResizeRingStart& start, double iconSize) {
    PaletteAppearance appearance = start.appearance;
    appearance.iconSize = iconSize;
    if (!start.appearance.paddingAndSpacingTrackIconSize) {
        return appearance;
    }
    if (start.mode == ResizeRingStart::Mode::proportional) {
        // The padding is set first because it limits how negative the spacing may be. A padding of
        // 8 at size 32 is a ratio of 0.25 and gives 12 at size 48.
        appearance.iconPadding = std::clamp(finiteOr(std::round(start.paddingRatio * iconSize), 8), 0.0, 64.0);
        appearance.iconSpacing =
            clampedSpacing(finiteOr(std::round(start.spacingRatio * iconSize), 0), appearance.iconPadding);
        return appearance;
    }
    // The metrics change in steps at 48 and 128: size 47 takes 7, -5 and 0, size 48 takes 10, -6
    // and 10.
    appearance.iconPadding = iconSize < 48 ? 7 : iconSize < 128 ? 10 : 11;
    appearance.iconSpacing = clampedSpacing(iconSize < 48 ? -5 : iconSize < 128 ? -6 : -5, appearance.iconPadding);
    appearance.endPaddingPercent = iconSize < 48 ? 0 : 10;
    return appearance;
}

} // namespace zelmar
