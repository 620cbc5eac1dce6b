#pragma once

// DisplayMatchResult: pairs attached screens with stored display records. A pure, deterministic
// function: no state, no logging, no storage.
//
// - `rankRecord` ranks how well a record fits an identity; the first rule that applies decides.
//   Two different strong identifiers of the same kind never pair.
// - `match` chooses pairs best rank first; among equal ranks the record last attached under the
//   snapshot's display number wins, then the earlier snapshot, then the record whose UUID text sorts
//   first. The order is total, so the result does not depend on input permutations beyond those
//   keys.
// - `identityUpgrade` merges what a matched screen reports into its record without ever weakening
//   the identifier, clearing a hardware number or touching the custom name.

#include "display/display_identity.h"

#include "model/palettes/display_record.h"

#include "foundation/uuid.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace zelmar {

struct DisplayMatchResult {
    enum class Rank : std::int64_t {
        exactIdentifier = 0,
        builtInName = 1,
        serialNumber = 2,
        fallbackIdentifier = 3,
        vendorAndProduct = 4,
        name = 5,
    };

    struct Match {
        DisplayRecord record;
        DisplaySnapshot snapshot;
        Rank rank = Rank::exactIdentifier;
        bool preservesPreviousAssociation = false;

        bool operator==(const Match&) const = default;
    };

    struct IdentityUpgrade {
        Uuid recordID;
        DisplayIdentity identity;

        bool operator==(const IdentityUpgrade&) const = default;
    };

    std::vector<Match> matches;
    std::vector<DisplaySnapshot> newSnapshots;
    std::vector<Uuid> detachedRecordIDs;
    std::vector<IdentityUpgrade> identityUpgrades;

    static DisplayMatchResult match(const std::vector<DisplayRecord>& records,
                                    const std::vector<DisplaySnapshot>& snapshots,
                                    const std::map<platform::DisplayID, Uuid>& previousRecordIDByDirectDisplayID);
    static std::optional<Rank> rankRecord(const DisplayRecord& record, const DisplayIdentity& identity);
    static std::optional<IdentityUpgrade> identityUpgrade(const DisplayRecord& record, const DisplayIdentity& identity);
};

// "exact identifier", "built-in name", … as log lines print ranks.
std::string_view rankText(DisplayMatchResult::Rank rank);
std::optional<DisplayMatchResult::Rank> rankFromRawValue(std::int64_t rawValue);

// The record with its six identity fields replaced (`id` and `customName` stay).
DisplayRecord applyingIdentity(DisplayRecord record, const DisplayIdentity& identity);
// The textual form of a record in log lines.
std::string describe(const DisplayRecord& record);

} // namespace zelmar
