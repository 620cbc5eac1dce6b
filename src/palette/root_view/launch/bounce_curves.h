#pragma once

// The motion of a bouncing icon: straight out of the palette, away from the screen edge it sits on,
// and back. A launch bounce is one parabolic hop of 0.3 icon sizes over 0.7 s; an attention bounce
// is three hops (62/57, 31/57 and 15/57 icon sizes over 0.503, 0.33 and 0.224 s), followed by a
// pause of 0.943 s so that attention bounces start every 2 seconds. Each hop rises on the
// decelerating quadratic and falls on the accelerating one, so it follows a parabola in time.
//
// Displacements are in screen coordinates with y up and always point from the edge into the
// screen. The keyframe animations move "transform.translation.y" on the top and bottom edges and
// "transform.translation.x" on the side edges. A zero or negative icon size moves nothing. Pure.

#include "foundation/geometry.h"
#include "model/placement/palette_enumerations.h"
#include "ui/animation/keyframe_animation.h"

namespace zelmar {

inline constexpr double kLaunchBounceHeight = 0.3;
inline constexpr double kLaunchBounceDuration = 0.7;
inline constexpr double kAttentionBounceDuration = 1.057;
inline constexpr double kAttentionPauseDuration = 2.0 - kAttentionBounceDuration;
inline constexpr double kAttentionPeakTime = 0.2515;

// The displacement at normalized time `t` (clamped to 0 … 1) of a launch cycle.
Point launchBounceOffset(PaletteEdge edge, double t, double iconSize);
// The displacement `t` seconds into an attention cycle; none outside [0, 1.057).
Point attentionBounceOffset(PaletteEdge edge, double t, double iconSize);

ui::KeyframeAnimation makeLaunchBounceAnimation(PaletteEdge edge, double iconSize);
ui::KeyframeAnimation makeAttentionBounceAnimation(PaletteEdge edge, double iconSize);
ui::KeyframeAnimation makeAttentionPauseAnimation(PaletteEdge edge);

} // namespace zelmar
