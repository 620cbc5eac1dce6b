#pragma once

// ZelmarVekSpaceReservationPolicy: which shown palette makes the Dock reserve its screen edge.
//
// - A candidate is one shown palette on one display, as the palette windows report it.
// - `resolve` ranks the palettes that ask for space (`reserveSpaceInMacOS`, shown rather than
//   auto-hidden) and names the winner: the selected instance while it still asks, else the
//   first asking palette on the Dock's display, else on the pointer's display, else the first one
//   on an attached display. Pure; never fails.
// - `reservationFrame` is the strip of the display that the palette keeps for itself, from the
//   display's edge to the inner side of its background, limited to the display (below the top
//   inset for the top edge); none when the rectangles are empty, not finite, apart, or the strip
//   has no depth.

#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_instance_id.h"

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekSpaceReservationPolicy {
public:
    struct Candidate {
        PaletteInstanceID instanceID;
        std::string name;
        bool reserveSpaceInMacOS = false;
        PaletteVisibility visibility = PaletteVisibility::show;
        double iconSize = 0;
        PaletteEdge edge = PaletteEdge::bottom;
        platform::DisplayID displayID = 0;
        Rect displayFrame;
        Rect backgroundFrame;

        std::optional<Rect> reservationFrame(double topInset) const;
        bool operator==(const Candidate&) const = default;
    };

    struct Resolution {
        std::vector<Uuid> rankedPaletteIDs;
        std::optional<Candidate> candidate;
    };

    static Resolution resolve(const std::vector<Candidate>& candidates,
                              const std::set<platform::DisplayID>& attachedDisplayIDs,
                              std::optional<platform::DisplayID> pointerDisplayID,
                              std::optional<platform::DisplayID> dockDisplayID,
                              const std::optional<PaletteInstanceID>& selectedInstanceID);
};

} // namespace zelmar
