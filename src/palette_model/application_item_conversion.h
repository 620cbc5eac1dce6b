#pragma once

// Converting a pinned application item back into a running application that keeps its place: the
// item leaves the configuration and the application is shown by a claim on its claim key, at the
// fixed position asked for, else at its place counted from the start of the running-application
// section. The conversion is offered only in edit mode, for a palette that shows running
// applications, for a displayed pinned cell of that section whose application runs and whose
// identity is settled (or that has an explicit claim key). The resulting configuration is laid out
// as it would be shown (the application held by its claim) and accepted only when every other cell
// keeps its place. Pure value code apart from the layouts it asks for.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "layout/content/palette_content_layout.h"
#include "layout/content/palette_content_placement.h"
#include "model/applications/palette_application_ownership_snapshot.h"

namespace zelmar {

struct ApplicationItemConversionInputs {
    const std::vector<PalettePresentationItem>& displayedItems;
    // The displayed, not hidden cells of the running-application section.
    const std::vector<PalettePresentationItem>& orderedItems;
    const PaletteContentLayout& contentLayout;
    bool isEditing = false;
    const PaletteConfiguration& configuration;
    // The ownership the model's own configuration has now.
    std::function<PaletteApplicationOwnershipSnapshot()> snapshot;
    // The resolved items of a list of pinned items.
    std::function<std::vector<ResolvedItem>(const std::vector<PaletteItem>&)> resolvedItemsFor;
    // The model's other layout sources (running and saved applications, exclusions, the Handoff
    // item, injected cells).
    const PaletteContentSources& sources;
    const PathDisplayName& displayName;
};

std::optional<PaletteConfiguration>
configurationConvertingApplicationItem(const ApplicationItemConversionInputs& inputs, const Uuid& itemID,
                                       std::optional<std::int64_t> fixedPosition);

} // namespace zelmar
