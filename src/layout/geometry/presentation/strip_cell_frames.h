#pragma once

// The rectangle of each displayed cell of a palette strip when its geometry is not driven frame by
// frame by interpolated values: during an item transition (cells with fractional scales) and during
// a drag (the dragged item stays listed but its cell collapses, and a drop gap may be open). The
// strip, the drop side's margin view and the palette window controller all take their cell
// rectangles from here. Pure; rectangles are in the palette body's coordinates.

#include <optional>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/presentation/gapped_layout.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

// The spacer kind of a pinned spacer item ("spacer", "smallSpacer", "flexibleSpacer"), if it is one.
std::optional<PaletteSpacerKind> spacerKindOf(const PalettePresentationItem& item);
bool isSpacerItem(const PalettePresentationItem& item);
bool isDividerItem(const PalettePresentationItem& item);

// `spacer` or `divider` for those pinned kinds; `namedItem` with the display title on a vertical
// palette that shows names on more than one line; `item` otherwise.
PaletteLayoutItemKind stripLayoutItemKind(const PalettePresentationItem& item, const PaletteMetrics& metrics);
std::vector<PaletteLayoutItemKind> stripLayoutItemKinds(std::span<const PalettePresentationItem> items,
                                                        const PaletteMetrics& metrics);

// One rectangle per item. Without a gap and a hidden item the scales shape the transition layout;
// otherwise they are ignored, the hidden item's cell collapses (it shares the slot of the next
// visible item) and cells from the gap on move by the gap's length.
std::vector<Rect> computeStripItemFrames(std::span<const PalettePresentationItem> items, std::span<const double> scales,
                                         const std::optional<GapState>& gap,
                                         const std::optional<PalettePresentationItemID>& hiddenItem,
                                         const PaletteMetrics& metrics, double gapScale);
// The rectangle `computeStripItemFrames` gives at `index`, computed alone; with a gap or a hidden
// item an index at or past the end gives the frame just past the last visible cell.
Rect computeStripItemFrame(std::int64_t index, std::span<const PalettePresentationItem> items,
                           std::span<const double> scales, const std::optional<GapState>& gap,
                           const std::optional<PalettePresentationItemID>& hiddenItem, const PaletteMetrics& metrics,
                           double gapScale);

bool presentationItemIDMatches(const PalettePresentationItemID& id,
                               const std::optional<PalettePresentationItemID>& other);

} // namespace zelmar
