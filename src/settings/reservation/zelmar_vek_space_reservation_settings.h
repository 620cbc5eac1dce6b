#pragma once

// ZelmarVekSpaceReservationSettings: the hand-over of the Dock's one space reservation between
// palettes, on stored configurations only (the reservation itself follows the store elsewhere).
//
// - `otherReservingPalettes`: the palettes that would compete with the given one, in the policy's
//   order with the winner first, the given palette left out; empty when the given palette could not
//   have space reserved on the attached displays even when asking.
// - `apply` re-checks the request's palette (still stored, shown on the request's display, and
//   there neither auto-hidden nor on the top edge), switches off the listed palettes that still ask
//   for space now, each through its own store update, and then switches the palette on. A palette
//   that started asking after the request was made keeps its setting. Nothing is reported.
// - `disable` switches one palette off; a missing palette is logged and nothing changes.
// Main thread only, like the store.

#include "model/palettes/palette_configuration.h"

#include "foundation/uuid.h"

#include <set>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarStore;

namespace settings {

struct ZelmarVekSpaceReservationSettings {
    struct Request {
        Uuid id;
        Uuid paletteID;
        Uuid displayRecordID;
        std::string paletteName;
        std::vector<PaletteConfiguration> otherPalettes;
    };

    static std::vector<PaletteConfiguration> otherReservingPalettes(const PaletteConfiguration& configuration,
                                                                    const std::vector<PaletteConfiguration>& palettes,
                                                                    const std::set<Uuid>& attachedDisplayRecordIDs);
    // Whether the palette can have space reserved where it shows on that display.
    static bool canReserveOnDisplay(const PaletteConfiguration& configuration, const Uuid& displayRecordID);
    static void apply(const Request& request, ZelmarStore& store, const std::set<Uuid>& attachedDisplayRecordIDs);
    static void disable(const Uuid& paletteID, ZelmarStore& store);
};

} // namespace settings
} // namespace zelmar
