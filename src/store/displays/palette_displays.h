#pragma once

// PaletteDisplays: which displays a palette is shown on, changed from one instance whose display
// seeds a newly shown one, and forgetting a display record.
//
// Every change goes through `PaletteUpdates::updatePalette`; refusals are logged and change
// nothing. Main thread only; the core and the palette updates must outlive this object.

#include "model/palettes/palette_configuration.h"
#include "store/core/store_core.h"
#include "store/palettes/palette_updates.h"

namespace zelmar {

// Whether the user confirmed that removing the last display deletes the palette.
enum class PaletteDeletion { unconfirmed, confirmed };

class PaletteDisplays {
public:
    PaletteDisplays(StoreCore& core, PaletteUpdates& palettes);

    void setPaletteDisplayMode(PaletteDisplayMode mode, const Uuid& paletteID, const Uuid& displayRecordID);
    void assignPaletteToDisplay(DisplayAssignment assignment, const Uuid& paletteID, const Uuid& displayRecordID,
                                const Uuid& sourceDisplayRecordID);
    // True when the palette is shown on the display afterwards.
    bool addPaletteToDisplay(const Uuid& paletteID, const Uuid& displayRecordID, const Uuid& sourceDisplayRecordID);
    void setPaletteVariation(DisplayVariation variation, PaletteDisplayAttribute attribute, const Uuid& paletteID,
                             const Uuid& displayRecordID);
    // Removing the last display deletes the palette, and only when that was confirmed.
    bool removeDisplayFromPalette(const Uuid& paletteID, const Uuid& displayRecordID, PaletteDeletion deletion);
    // Removes the display record and takes the display out of every palette; a palette left without
    // a display is deleted.
    void forgetDisplayRecord(const Uuid& displayRecordID);

private:
    StoreCore& core_;
    ObservedDomains& domains_;
    PaletteUpdates& palettes_;
};

} // namespace zelmar
