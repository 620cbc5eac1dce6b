#pragma once

// What the palette root view works out around its rendered layout: the animation target of the
// whole palette, the animation a change of that target takes, and the rectangles and sizes one
// drawn frame is placed with (the magnified background, the clickable margin that follows it, the
// edit outline's area, the size icons are rendered at and how far the content may draw beyond the
// body while magnified). Pure.

#include <optional>
#include <span>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/presentation/gapped_layout.h"
#include "layout/geometry/presentation/palette_animation_values.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "palette/root_view/layout/palette_rendered_layout.h"
#include "palette_model/palette_model_values.h"
#include "ui/animation/animation.h"

namespace zelmar {

// The target of the palette's animation: its target frame, the metrics' scale and flexible spacer
// share, one scale per item (the hidden item 0, transition scales otherwise), each item's side of
// the drop gap, the gap's scale and whether the palette is empty. Non-finite numbers become 0.
PaletteAnimationValues targetAnimationValues(std::span<const PalettePresentationItem> items,
                                             const PaletteMetrics& metrics, const Rect& targetFrame,
                                             const std::optional<ItemTransitionPresentation>& transition,
                                             const std::optional<GapState>& gap, double gapScale,
                                             const std::optional<PalettePresentationItemID>& hiddenItemID);

// The viewport's own animation; else ease-in-out 0.35 s while an item transition runs; else none
// without a drop gap, and the gap's spring with one.
std::optional<ui::Animation>
paletteContentAnimation(const std::optional<std::optional<ui::Animation>>& viewportAnimation, bool transitionHasStarted,
                        bool hasGap);

// The magnified background in window coordinates.
Rect magnifiedBackgroundRect(const PaletteRenderedLayout& layout);
// The margin band, its extent along the edge following the magnified background.
Rect magnifiedMarginRect(const PaletteRenderedLayout& layout, bool horizontal);
// The edit outline's area: the window, grown along the edge as the background is.
Rect editOutlineRect(const PaletteRenderedLayout& layout, bool horizontal);
// The size icons are rendered at: up to the magnified size while magnification is on. `runtimeScale`:
// the palette's scale they are rendered for (iconRenderingScale); default: the metrics' own.
double iconRenderingSize(const PaletteMetrics& metrics, double magnificationProgress, bool magnificationActive,
                         std::optional<double> runtimeScale = std::nullopt);
// The palette's scale icons are rendered for, from the one they were rendered for last and the
// palette's presented and target scales. While the scale animates (the palette shrinking or growing
// to fit its screen as cells come and go), the larger of the last and the target: every scale in
// between would make every icon again on every frame, each kept in the icon cache until the palette
// is still, and each frame draws them scaled anyway. The presented one once it stands.
double iconRenderingScale(double lastRendered, double presented, double target);
double magnificationClipOutset(const PaletteMetrics& metrics, double magnificationProgress);

} // namespace zelmar
