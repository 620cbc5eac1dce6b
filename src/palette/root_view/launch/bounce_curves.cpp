/*
 * Computes the displacement of a bouncing icon at a given time and builds keyframe animations for
 * the same motion. Both forms take direction from one edge mapping, and the attention pair also
 * shares one hop table, so sampled offsets and played animations agree at each start, peak and
 * landing. Nothing here keeps state between calls.
 */
#include "palette/root_view/launch/bounce_curves.h"

#include <algorithm>
#include <array>

namespace zelmar {
namespace {

struct Hop {
    double start;
    double duration;
    double height;
};

// Each start is the sum of the durations before it, and the last hop ends at 0.833 + 0.224 =
// 1.057, the value of kAttentionBounceDuration. Changing a duration means moving the later starts
// and that constant too, or the key times no longer end at 1.
constexpr std::array<Hop, 3> kAttentionHops{{
    {0, 0.503, 62.0 / 57.0},
    {0.503, 0.33, 31.0 / 57.0},
    {0.833, 0.224, 15.0 / 57.0},
}};

// The platform's curves are single-precision, so are their control points here.
const ui::TimingCurve kRising(0.33333334f, 0.6666667f, 0.6666667f, 1.0f);
// With x control points at one and two thirds, x runs linearly, so progress here is u * u; kRising
// gives 2u - u * u, its mirror image.
const ui::TimingCurve kFalling(0.33333334f, 0.0f, 0.6666667f, 0.33333334f);

Point directed(PaletteEdge edge, double height) {
    switch (edge) {
    case PaletteEdge::top:
        return {0, -height};
    case PaletteEdge::bottom:
        return {0, height};
    case PaletteEdge::left:
        return {height, 0};
    case PaletteEdge::right:
        break;
    }
    return {-height, 0};
}

bool movesVertically(PaletteEdge edge) {
    return edge == PaletteEdge::top || edge == PaletteEdge::bottom;
}

// The displacement's component along the animated axis.
double alongAxis(PaletteEdge edge, Point displacement) {
    return movesVertically(edge) ? displacement.y : displacement.x;
}

ui::KeyframeAnimation animationFor(PaletteEdge edge) {
    ui::KeyframeAnimation animation;
    animation.keyPath = movesVertically(edge) ? ui::kTranslationY : ui::kTranslationX;
    return animation;
}

} // namespace

Point launchBounceOffset(PaletteEdge edge, double t, double iconSize) {
    const double c = t <= 0 ? 0 : std::min(t, 1.0);
    // The factor 4 scales c * (1 - c) to a peak of 1 at c = 0.5: a 50-point icon is 15 points out
    // at half time and 11.25 at a quarter.
    return directed(edge, kLaunchBounceHeight * 4 * std::max(iconSize, 0.0) * c * (1 - c));
}

Point attentionBounceOffset(PaletteEdge edge, double t, double iconSize) {
    for (const Hop& hop : kAttentionHops) {
        // The interval is half open, so a landing instant such as 0.503 belongs to the next hop,
        // where u is 0.
        if (t >= hop.start && t < hop.start + hop.duration) {
            const double u = (t - hop.start) / hop.duration;
            return directed(edge, std::max(iconSize, 0.0) * hop.height * 4 * u * (1 - u));
        }
    }
    return {};
}

ui::KeyframeAnimation makeLaunchBounceAnimation(PaletteEdge edge, double iconSize) {
    ui::KeyframeAnimation animation = animationFor(edge);
    const double peak = alongAxis(edge, directed(edge, kLaunchBounceHeight * std::max(iconSize, 0.0)));
    animation.values = {0, peak, 0};
    animation.keyTimes = {0, 0.5, 1};
    animation.timingFunctions = {kRising, kFalling};
    animation.duration = kLaunchBounceDuration;
    return animation;
}

// Three hops give seven values, seven key times and six curves, one curve per segment. The first
// peak falls at 0.2515 / 1.057, about 0.238 of the cycle.
ui::KeyframeAnimation makeAttentionBounceAnimation(PaletteEdge edge, double iconSize) {
    ui::KeyframeAnimation animation = animationFor(edge);
    animation.values = {0};
    animation.keyTimes = {0};
    for (const Hop& hop : kAttentionHops) {
        const double peakTime = hop.start + hop.duration * 0.5;
        animation.values.push_back(alongAxis(edge, attentionBounceOffset(edge, peakTime, iconSize)));
        animation.values.push_back(0);
        animation.keyTimes.push_back(peakTime / kAttentionBounceDuration);
        animation.keyTimes.push_back((hop.start + hop.duration) / kAttentionBounceDuration);
        animation.timingFunctions.push_back(kRising);
        animation.timingFunctions.push_back(kFalling);
    }
    animation.duration = kAttentionBounceDuration;
    return animation;
}

ui::KeyframeAnimation makeAttentionPauseAnimation(PaletteEdge edge) {
    ui::KeyframeAnimation animation = animationFor(edge);
    animation.values = {0, 0};
    animation.keyTimes = {0, 1};
    animation.duration = kAttentionPauseDuration;
    return animation;
}

} // namespace zelmar
