#pragma once

// ZelmarVekSpaceReservationPolicy: which palette gets the Dock's one space reservation, on which
// display, and the strip of the screen it reserves. Pure value logic: no state, no settings, no
// system calls, no failures.
//
// - A candidate is one palette shown on one display, as the palette windows report it. It is
//   eligible while it asks for space (`reserveSpaceInMacOS`), is shown rather than auto-hidden,
//   does not sit on the top edge (the Dock cannot reserve there) and its display is attached.
// - Palettes rank by icon size (larger first; a size that is not a number ranks after every
//   number and ties another one), then edge (bottom, right, left, top), then name in Finder
//   order, then the text of the identifier. `Priority::compare` is that order and a strict weak
//   ordering, so it may drive a sort.
// - `resolve` ranks every eligible palette by its best candidate and chooses, among the winning
//   palette's candidates ordered by display, the one on the first display preference, else on the
//   second, else the preferred instance, else the first.
// - `rankedReservingConfigurations` ranks stored configurations the same way, each resolved for
//   the display on which it ranks best.
// - `reservationFrame` is the strip from the display's edge to the far side of the palette's
//   background, never beyond the display; none for unusable or disjoint frames.

#include "model/palettes/palette_configuration.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_instance_id.h"

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <compare>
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

        bool operator==(const Candidate&) const = default;
    };

    struct Resolution {
        std::vector<Uuid> rankedPaletteIDs;
        std::optional<Candidate> candidate;

        bool operator==(const Resolution&) const = default;
    };

    struct Priority {
        double iconSize = 0;
        PaletteEdge edge = PaletteEdge::bottom;
        std::string name;
        Uuid id;

        // `less` when `a` ranks before `b`.
        static std::weak_ordering compare(const Priority& a, const Priority& b);
    };

    static bool isEligible(const Candidate& candidate, const std::set<platform::DisplayID>& attachedDisplayIDs);

    static Resolution resolve(const std::vector<Candidate>& candidates,
                              const std::set<platform::DisplayID>& attachedDisplayIDs,
                              std::optional<platform::DisplayID> secondDisplayPreference,
                              std::optional<platform::DisplayID> firstDisplayPreference,
                              const std::optional<PaletteInstanceID>& instancePreference);

    static std::vector<PaletteConfiguration>
    rankedReservingConfigurations(const std::vector<PaletteConfiguration>& configurations,
                                  const std::set<Uuid>& displayRecordIDs);

    static std::optional<Rect> reservationFrame(const Candidate& candidate, double topInset);
};

} // namespace zelmar
