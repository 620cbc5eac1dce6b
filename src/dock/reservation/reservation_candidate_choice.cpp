/*
 * Asks the space reservation policy for its choice under different preferences and reports the
 * result. A pass calls `offer` first, because `winner` feeds the pointer display found there back
 * into the policy, with a preferred display the caller may have changed in between. The two
 * yes-or-no checks leave the pointer out and work out the attached displays themselves. The last
 * selected instance is read here but not changed.
 */
#include "dock/reservation/reservation_candidate_choice.h"

#include "dock/policy/space_reservation_policy.h"

namespace zelmar {

namespace {

std::optional<platform::DisplayID> displayContaining(Point point, const std::vector<DisplaySnapshot>& displays) {
    for (const DisplaySnapshot& display : displays) {
        if (display.frame.contains(point)) {
            return display.directDisplayID;
        }
    }
    return std::nullopt;
}

std::set<platform::DisplayID> attachedIDs(const std::vector<DisplaySnapshot>& displays) {
    std::set<platform::DisplayID> attached;
    for (const DisplaySnapshot& display : displays) {
        attached.insert(display.directDisplayID);
    }
    return attached;
}

} // namespace

ReservationCandidateChoice::Offer
ReservationCandidateChoice::offer(const std::vector<ReservationCandidate>& candidates,
                                  const std::vector<DisplaySnapshot>& displays,
                                  const std::set<platform::DisplayID>& attached, Point pointer,
                                  std::optional<platform::DisplayID> dockDisplayID) const {
    Offer offer;
    // Stays empty when the pointer lies in no display's frame; it is kept in the offer even if no
    // candidate is found.
    offer.pointerDisplayID = displayContaining(pointer, displays);
    const auto first = ZelmarVekSpaceReservationPolicy::resolve(candidates, attached, offer.pointerDisplayID,
                                                                dockDisplayID, selected_);
    if (!first.candidate) {
        return offer;
    }
    offer.paletteID = first.candidate->instanceID.paletteID;
    // Matches by palette and not by instance, so one palette can offer several displays. With
    // eligible candidates of palette P on displays 1 and 2 and one of palette Q on 3, a choice of
    // P offers 1 and 2.
    for (const ReservationCandidate& other : candidates) {
        if (other.instanceID.paletteID == first.candidate->instanceID.paletteID &&
            ZelmarVekSpaceReservationPolicy::isEligible(other, attached)) {
            offer.eligible.insert(other.displayID);
        }
    }
    return offer;
}

std::optional<ReservationCandidate>
ReservationCandidateChoice::winner(const std::vector<ReservationCandidate>& candidates,
                                   const std::set<platform::DisplayID>& attached, const Offer& offer,
                                   std::optional<platform::DisplayID> preferredDisplayID) const {
    return ZelmarVekSpaceReservationPolicy::resolve(candidates, attached, offer.pointerDisplayID, preferredDisplayID,
                                                    selected_)
        .candidate;
}

bool ReservationCandidateChoice::isStillWinning(const ReservationCandidate& candidate,
                                                const std::vector<ReservationCandidate>& candidates,
                                                const std::vector<DisplaySnapshot>& displays) {
    // The candidate's own display and instance are passed as the preferences, so neither the
    // pointer nor an earlier selection can unseat it. Only the instance is compared, so a
    // candidate whose other values have changed still counts as winning.
    const auto resolution = ZelmarVekSpaceReservationPolicy::resolve(candidates, attachedIDs(displays), std::nullopt,
                                                                     candidate.displayID, candidate.instanceID);
    return resolution.candidate && resolution.candidate->instanceID == candidate.instanceID;
}

bool ReservationCandidateChoice::canReserve(const std::vector<ReservationCandidate>& candidates,
                                            const std::vector<DisplaySnapshot>& displays,
                                            std::optional<platform::DisplayID> maskDisplayID) const {
    const auto resolution = ZelmarVekSpaceReservationPolicy::resolve(candidates, attachedIDs(displays), std::nullopt,
                                                                     maskDisplayID, selected_);
    // A winner alone is not enough: it must also yield a reservation frame, tried here with a top
    // inset of zero.
    return resolution.candidate && ZelmarVekSpaceReservationPolicy::reservationFrame(*resolution.candidate, 0);
}

} // namespace zelmar
