#pragma once

// PalettePositions: edits made through one palette instance: its position, a placement saved for
// one screen resolution, and a whole edited effective configuration, all stored through
// `PaletteUpdates::updatePalette`.
//
// An instance is valid while its palette exists and is shown on its display; an invalid one is
// logged and changes nothing. While a palette's position is shared by all displays, a placement
// lives in the shared position of the display configuration where it was set. Main thread only;
// the palette updates must outlive this object.

#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_instance_id.h"
#include "model/placement/resolution_key.h"
#include "store/palettes/palette_updates.h"

#include <optional>

namespace zelmar {

// What saving a placement did; after `savedWithRelativePlacement` the palette's own relative
// placement was taken from the call, and every palette model refreshes.
enum class PlacementSaveOutcome { unchanged, saved, savedWithRelativePlacement };

class PalettePositions {
public:
    explicit PalettePositions(PaletteUpdates& palettes) : palettes_(palettes) {}

    void setPalettePosition(const PalettePlacement& placement, PaletteEdge edge,
                            const PaletteRelativePlacement& relativePlacement, const PaletteInstanceID& instance,
                            const ResolutionKey& resolution);
    PlacementSaveOutcome savePalettePlacement(const PalettePlacement& placement,
                                              const std::optional<PaletteRelativePlacement>& relativePlacement,
                                              const PaletteInstanceID& instance, const ResolutionKey& resolution);
    // Merges an edit of the effective configuration shown on one display into the stored palette.
    void updatePaletteInstance(const PaletteConfiguration& edited, const PaletteConfiguration& original,
                               const Uuid& displayRecordID);
    // Whether such an edit would be kept: the palette is stored and shown on that display.
    bool hasPaletteInstance(const Uuid& paletteID, const Uuid& displayRecordID) const;

private:
    PaletteUpdates& palettes_;
};

} // namespace zelmar
