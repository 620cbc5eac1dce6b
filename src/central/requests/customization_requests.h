#pragma once

// CustomizationRequests: a palette view's request to customize one displayed cell, or to show an
// application's own icon file in place of the one the system masks (a jailbreak), judged against
// the live palette models and the store when it arrives and handed to the controller's callbacks.
//
// - Both look the cell up again in the palette model of the palette and display, which must be in
//   an edit mode, and use the cell found there. The target is the cell's customization target, else
//   the one made for the palette, never while the application's custom identity is pending.
// - A customization request that fails is logged at error level ("items") and calls nothing.
// - A jailbreak request is stale (logged at default level, nothing called) when the cell is gone,
//   has no application bundle, names another bundle than the candidate (compared standardized),
//   has no target, or its stored customization already has a custom icon for any appearance.
// - The palette instance handed on is the found model's, not the request's arguments.
// Main thread only; the callbacks are called before the request returns.

#include <optional>

#include "foundation/geometry.h"
#include "foundation/uuid.h"
#include "model/customization/squircle_jailbreak_candidate.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "palette_model/content/palette_item_customization_request.h"

namespace zelmar {

class ZelmarModel;

struct CustomizationRequests {
    static void requestItemCustomization(ZelmarModel& model, const PalettePresentationItem& cell, const Uuid& paletteID,
                                         const std::optional<Uuid>& displayRecordID, const Rect& anchorRect);
    static void requestSquircleJailbreak(ZelmarModel& model, const PalettePresentationItem& cell,
                                         const SquircleJailbreakCandidate& candidate, const Uuid& paletteID,
                                         const std::optional<Uuid>& displayRecordID);

    // Folder-like items other than volumes take a label colour.
    static bool supportsCustomLabel(const PalettePresentationItem& cell);
};

} // namespace zelmar
