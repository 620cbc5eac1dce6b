#pragma once

// Relaunch replacement: the slot (a pinned application item or a claim) of an application whose
// instance went to the background or quit is held for a new instance of the same application.
//
// - A PendingReplacement records the instance whose slot is held (`owner`), where its bundle was,
//   and the new instances that started since (`candidates`), in the order they arrived.
// - A candidate is reserved for the slot for 5 s from the pass that adds it; while reserved no
//   other slot of the palette takes it. A candidate whose reservation ended stays a candidate.
// - `decideReplacement` runs once per slot in every ownership pass. It takes the slot's pending
//   replacement out of the map and puts it back only if it survives; it answers the owner and the
//   accepted instance when a candidate takes the slot. Lifetimes whose reservation ended in the
//   pass are appended to `released`, so that other slots may take them in the same pass.
//
// Instants are those of the monotonic clock that keeps counting while the computer sleeps, as
// time since its origin: the model reads no clock itself.

#include <chrono>
#include <compare>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/uuid.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_lifetime.h"
#include "model/items/resolved_item.h"

namespace zelmar {

using MonotonicInstant = std::chrono::nanoseconds;

inline constexpr MonotonicInstant kReplacementReservationLength = std::chrono::seconds(5);

// One slot of a palette: a pinned item by identifier, or a claim by its normalized claim key.
struct ApplicationOwnershipPlacement {
    enum class Kind { item, claim };

    Kind kind = Kind::item;
    Uuid itemID;
    std::string claimKey;

    static ApplicationOwnershipPlacement item(const Uuid& id) { return {Kind::item, id, {}}; }
    // `normalizedClaimKey` must already be normalized.
    static ApplicationOwnershipPlacement claim(std::string normalizedClaimKey) {
        return {Kind::claim, Uuid(), std::move(normalizedClaimKey)};
    }

    auto operator<=>(const ApplicationOwnershipPlacement&) const = default;
};

struct ReplacementCandidate {
    RunningApplicationLifetime lifetime;
    // Present while the candidate is reserved for the slot.
    std::optional<MonotonicInstant> reservationDeadline;

    bool operator==(const ReplacementCandidate&) const = default;
};

struct PendingReplacement {
    RunningApplicationLifetime owner;
    // The standardized path of the owner's application bundle.
    std::optional<std::string> bundlePath;
    std::vector<ReplacementCandidate> candidates;

    // The lifetimes of the reserved candidates, in candidate order.
    std::vector<RunningApplicationLifetime> reservedLifetimes() const;
    // Nothing when either path is unknown; else whether the application runs from `bundlePath`.
    std::optional<bool> bundlePathMatches(const RunningApplicationDescriptor& application) const;

    bool operator==(const PendingReplacement&) const = default;
};

using PendingReplacements = std::map<ApplicationOwnershipPlacement, PendingReplacement>;
using ClaimedIdentities = std::unordered_set<RunningApplicationIdentity>;
using ApplicationRefs = std::vector<const RunningApplicationDescriptor*>;

// The standardized path of a bundle location that is a file URL.
std::optional<std::string> standardizedBundlePath(const std::optional<Url>& bundleURL);

// What one slot's replacement decision is about.
struct ReplacementSlot {
    ApplicationOwnershipPlacement placement;
    // The slot's holder in the previous pass.
    std::optional<RunningApplicationLifetime> previousHolder;
    std::string bundleIdentifier;
    // The pinned item of an item slot.
    const ResolvedItem* item = nullptr;
    // The claim key of a claim slot, as the configuration spells it.
    std::optional<std::string> claimKey;

    // Whether the application is not the slot's: true different, false the same, nothing when it
    // cannot be decided. `settleByBundleIdentifier` decides an unsettled claim by bundle identifier.
    std::optional<bool> differs(const RunningApplicationDescriptor& application, bool settleByBundleIdentifier) const;
};

// What the pass gives every decision.
struct ReplacementPassContext {
    const ApplicationRefs& visible;
    const ApplicationRefs& arrivals;
    const ClaimedIdentities& claimed;
    MonotonicInstant now;
    bool releasesExpiredReservations = false;
    std::vector<RunningApplicationLifetime>& released;
};

struct AcceptedReplacement {
    RunningApplicationLifetime owner;
    const RunningApplicationDescriptor* application = nullptr;
};

// The first of `applications` that `lifetime` matches.
const RunningApplicationDescriptor* firstMatching(const ApplicationRefs& applications,
                                                  const RunningApplicationLifetime& lifetime);

std::optional<AcceptedReplacement> decideReplacement(PendingReplacements& pending, const ReplacementSlot& slot,
                                                     const ReplacementPassContext& pass);

// The earliest reservation deadline of all candidates.
std::optional<MonotonicInstant> earliestReservationDeadline(const PendingReplacements& pending);

} // namespace zelmar
