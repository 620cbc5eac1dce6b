#pragma once

// The metrics of one palette model: the layout inputs of its geometry, built from its appearance
// (the live icon-sizing values when a session applies), its edge, the cells it displays and the
// drag in progress.
//
// - Names: the displayed cells' titles (a custom name first; a Handoff cell names its device),
//   dividers and spacers left out.
// - Kinds: the drag's own kinds when it set them; otherwise the cells of a running transition that
//   still take room (else the published cells), as spacers, dividers or items (named items in a
//   vertical palette that shows names on two lines or more), with the drag's cell delta added at
//   the end or taken from it.
// - Running-application indicators follow the edge when they are on and a running application shows.
// Pure value code.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "layout/geometry/metrics/name_line_breaker.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/palette_appearance.h"
#include "model/palettes/palette_configuration.h"
#include "palette_model/palette_model_values.h"

namespace zelmar {

struct PaletteModelMetricsInputs {
    const PaletteAppearance& appearance;
    const PaletteConfiguration& configuration;
    const std::vector<PalettePresentationItem>& presentationItems;
    const std::vector<PalettePresentationItem>& displayedPresentationItems;
    const std::optional<ItemTransitionPresentation>& itemTransitionPresentation;
    const std::optional<std::vector<PaletteLayoutItemKind>>& transientLayoutItemKinds;
    std::int64_t transientCellDelta = 0;
    std::shared_ptr<const NameLineBreaker> nameLineBreaker;
};

PaletteMetrics computePaletteModelMetrics(const PaletteModelMetricsInputs& inputs);

} // namespace zelmar
