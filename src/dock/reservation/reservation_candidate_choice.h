#pragma once

// ReservationCandidateChoice: which palette the reservation serves, and on which display.
//
// - A pass first makes an offer: the policy's choice with the Dock's display preferred over the
//   pointer's names the palette, and the displays among which the user may choose by resting the
//   pointer on one (`eligible`).
// - The winner is the policy's choice again, with the display the user asked for (else the Dock's)
//   preferred over the pointer's.
// - Ties go to the palette instance chosen last (`selected`), which the pass sets when it takes a
//   candidate up.
// It only decides; the coordinator keeps the dwell selection and the pointer tracking. Main thread
// only.

#include "dock/reservation/reservation_values.h"

#include "display/display_identity.h"

#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <optional>
#include <set>
#include <vector>

namespace zelmar {

class ReservationCandidateChoice {
public:
    struct Offer {
        std::optional<Uuid> paletteID;
        std::set<platform::DisplayID> eligible;
        std::optional<platform::DisplayID> pointerDisplayID;
    };

    Offer offer(const std::vector<ReservationCandidate>& candidates, const std::vector<DisplaySnapshot>& displays,
                const std::set<platform::DisplayID>& attached, Point pointer,
                std::optional<platform::DisplayID> dockDisplayID) const;
    std::optional<ReservationCandidate> winner(const std::vector<ReservationCandidate>& candidates,
                                               const std::set<platform::DisplayID>& attached, const Offer& offer,
                                               std::optional<platform::DisplayID> preferredDisplayID) const;
    // Whether `candidate` wins still, on its own display.
    static bool isStillWinning(const ReservationCandidate& candidate,
                               const std::vector<ReservationCandidate>& candidates,
                               const std::vector<DisplaySnapshot>& displays);
    // Whether a palette could take the reservation up, with the mask's display preferred.
    bool canReserve(const std::vector<ReservationCandidate>& candidates, const std::vector<DisplaySnapshot>& displays,
                    std::optional<platform::DisplayID> maskDisplayID) const;

    const std::optional<PaletteInstanceID>& selected() const { return selected_; }
    void select(const PaletteInstanceID& instance) { selected_ = instance; }

private:
    std::optional<PaletteInstanceID> selected_;
};

} // namespace zelmar
