/*
 * Ranks every record against every snapshot, sorts the pairs that fit, and takes them greedily so
 * that a record and a snapshot are each used at most once. A taken pair becomes a match and, if
 * the screen reports something new, also an identity upgrade. What is left over becomes new
 * snapshots and detached record ids. The inputs are never changed, so an upgrade has no effect
 * until a caller applies it.
 */
#include "display/display_match.h"

#include <algorithm>
#include <array>
#include <set>
#include <tuple>
#include <utility>

#include <fmt/format.h>

namespace zelmar {

namespace {

using Rank = DisplayMatchResult::Rank;

// Serves as both the text table and the list of valid raw values. A rank missing here would print
// as empty text and be refused by `rankFromRawValue`.
constexpr std::array<std::pair<Rank, std::string_view>, 6> rankTexts{{
    {Rank::exactIdentifier, "exact identifier"},
    {Rank::builtInName, "built-in name"},
    {Rank::serialNumber, "vendor, product, and serial"},
    {Rank::fallbackIdentifier, "fallback identifier"},
    {Rank::vendorAndProduct, "vendor and product"},
    {Rank::name, "name"},
}};

// Only the order of these numbers matters: `identityUpgrade` compares them so that a UUID can
// replace a serial identifier but not the reverse.
int identifierStrength(std::string_view identifier) {
    switch (displayIdentifierKind(identifier)) {
    case DisplayIdentifierKind::uuid:
        return 2;
    case DisplayIdentifierKind::serial:
        return 1;
    case DisplayIdentifierKind::weak:
        break;
    }
    return 0;
}

// One record that fits one snapshot. `record` points into the vector passed to `match`, so a
// candidate must not outlive that call. The UUID text is kept here so that sorting need not
// rebuild it for each comparison.
struct Candidate {
    Rank rank;
    bool preservesPreviousAssociation;
    std::size_t snapshotIndex;
    std::string recordIDText;
    const DisplayRecord* record;

    bool precedes(const Candidate& other) const {
        // False sorts before true, hence the negated flag: at equal rank, a remembered pair for
        // snapshot 1 comes before an unremembered pair for snapshot 0.
        return std::tuple(rank, !preservesPreviousAssociation, snapshotIndex, std::string_view(recordIDText)) <
               std::tuple(other.rank, !other.preservesPreviousAssociation, other.snapshotIndex,
                          std::string_view(other.recordIDText));
    }
};

// A missing serial number is accepted only if the record has none either. A record with serial
// "77" and a screen that reports no serial make an incomplete identity.
bool identityIsComplete(const DisplayRecord& record, const DisplayIdentity& identity) {
    return identity.hasUsableName() && identity.vendorID && identity.productID &&
           (identity.serialNumber || !record.serialNumber);
}

} // namespace

std::string_view rankText(Rank rank) {
    for (const auto& [candidate, text] : rankTexts) {
        if (candidate == rank) {
            return text;
        }
    }
    return {};
}

std::optional<Rank> rankFromRawValue(std::int64_t rawValue) {
    // Looks the number up instead of casting it, so -1 or 6 gives none rather than an invalid
    // rank.
    for (const auto& entry : rankTexts) {
        if (static_cast<std::int64_t>(entry.first) == rawValue) {
            return entry.first;
        }
    }
    return std::nullopt;
}

std::optional<Rank> DisplayMatchResult::rankRecord(const DisplayRecord& record, const DisplayIdentity& identity) {
    // Without the test for empty text, a record and a screen that both lack an identifier would
    // count as equal here.
    if (!record.displayID.empty() && record.displayID == identity.id) {
        return isStrongDisplayIdentifier(identity.id) ? Rank::exactIdentifier : Rank::fallbackIdentifier;
    }
    const DisplayIdentifierKind recordKind = displayIdentifierKind(record.displayID);
    // Two different UUIDs mean two different displays, even if name, vendor and product agree. A
    // UUID record facing a serial identifier goes on to the rules below, since those texts cannot
    // be compared.
    if (recordKind != DisplayIdentifierKind::weak && recordKind == displayIdentifierKind(identity.id)) {
        return std::nullopt;
    }
    if (record.isBuiltIn && identity.isBuiltIn && record.name == identity.name && identity.hasUsableName()) {
        return Rank::builtInName;
    }
    if (record.vendorID && record.productID && identity.vendorID && identity.productID &&
        *record.vendorID == *identity.vendorID && *record.productID == *identity.productID) {
        // A serial of "0" proves nothing, so two screens reporting it rank as vendor and product
        // only. Serials "77" and "78" also end at that rank and are not refused.
        const bool serialsAgree = record.serialNumber && identity.serialNumber &&
                                  *record.serialNumber == *identity.serialNumber && *record.serialNumber != "0";
        return serialsAgree ? Rank::serialNumber : Rank::vendorAndProduct;
    }
    if (record.name == identity.name && identity.hasUsableName()) {
        return Rank::name;
    }
    return std::nullopt;
}

std::optional<DisplayMatchResult::IdentityUpgrade>
DisplayMatchResult::identityUpgrade(const DisplayRecord& record, const DisplayIdentity& identity) {
    DisplayIdentity merged;
    // Equal strength is enough to replace: display number "5" gives way to "7", while "uuid:A"
    // stays when the screen reports only a number. Empty text never replaces anything.
    const bool takesIdentifier =
        !identity.id.empty() && identifierStrength(identity.id) >= identifierStrength(record.displayID);
    merged.id = takesIdentifier ? identity.id : record.displayID;
    // A bool cannot say "not reported", so the flag is taken only from an identity that is
    // otherwise complete; a partial reading keeps the record's value.
    merged.isBuiltIn = takesIdentifier && identityIsComplete(record, identity) ? identity.isBuiltIn : record.isBuiltIn;
    merged.name = identity.hasUsableName() ? identity.name : record.name;
    merged.vendorID = identity.vendorID ? identity.vendorID : record.vendorID;
    merged.productID = identity.productID ? identity.productID : record.productID;
    merged.serialNumber = identity.serialNumber ? identity.serialNumber : record.serialNumber;
    // Compares whole records after the merge, so a screen that reports nothing new yields no
    // upgrade and causes no needless write.
    if (applyingIdentity(record, merged) == record) {
        return std::nullopt;
    }
    return IdentityUpgrade{record.id, std::move(merged)};
}

DisplayMatchResult
DisplayMatchResult::match(const std::vector<DisplayRecord>& records, const std::vector<DisplaySnapshot>& snapshots,
                          const std::map<platform::DisplayID, Uuid>& previousRecordIDByDirectDisplayID) {
    std::vector<Candidate> candidates;
    for (std::size_t index = 0; index < snapshots.size(); ++index) {
        const DisplaySnapshot& snapshot = snapshots[index];
        const auto previous = previousRecordIDByDirectDisplayID.find(snapshot.directDisplayID);
        for (const DisplayRecord& record : records) {
            const std::optional<Rank> rank = rankRecord(record, snapshot.identity);
            if (!rank) {
                continue;
            }
            const bool preserves = previous != previousRecordIDByDirectDisplayID.end() && previous->second == record.id;
            candidates.push_back({*rank, preserves, index, record.id.uuidString(), &record});
        }
    }
    // Candidates that tie on all four keys, as two records with the same id can, keep their input
    // order because the sort is stable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.precedes(b); });

    DisplayMatchResult result;
    std::vector<bool> usedSnapshots(snapshots.size(), false);
    std::set<Uuid> usedRecords;
    for (const Candidate& candidate : candidates) {
        // The first candidate met for a snapshot or record is the best one still open. If record A
        // fits snapshot 0 by identifier and snapshot 1 by name, it goes to 0, and snapshot 1 must
        // find another record or end up as new.
        if (usedSnapshots[candidate.snapshotIndex] || usedRecords.contains(candidate.record->id)) {
            continue;
        }
        usedSnapshots[candidate.snapshotIndex] = true;
        usedRecords.insert(candidate.record->id);
        const DisplaySnapshot& snapshot = snapshots[candidate.snapshotIndex];
        // The match holds the record as it was before any upgrade; the merged identity is found
        // only in `identityUpgrades`.
        result.matches.push_back({*candidate.record, snapshot, candidate.rank, candidate.preservesPreviousAssociation});
        if (auto upgrade = identityUpgrade(*candidate.record, snapshot.identity)) {
            result.identityUpgrades.push_back(std::move(*upgrade));
        }
    }
    for (std::size_t index = 0; index < snapshots.size(); ++index) {
        if (!usedSnapshots[index]) {
            result.newSnapshots.push_back(snapshots[index]);
        }
    }
    for (const DisplayRecord& record : records) {
        if (!usedRecords.contains(record.id)) {
            result.detachedRecordIDs.push_back(record.id);
        }
    }
    return result;
}

DisplayRecord applyingIdentity(DisplayRecord record, const DisplayIdentity& identity) {
    // The identity's `id` goes into `displayID`. The record's own `id` is a separate key that
    // associations rely on, and it must not change here.
    record.displayID = identity.id;
    record.name = identity.name;
    record.vendorID = identity.vendorID;
    record.productID = identity.productID;
    record.serialNumber = identity.serialNumber;
    record.isBuiltIn = identity.isBuiltIn;
    return record;
}

std::string describe(const DisplayRecord& record) {
    return fmt::format("DisplayRecord(id: {}, displayID: \"{}\", name: \"{}\", customName: {}, vendorID: {}, "
                       "productID: {}, serialNumber: {}, isBuiltIn: {})",
                       record.id.uuidString(), record.displayID, record.name, describeOptionalText(record.customName),
                       describeOptionalText(record.vendorID), describeOptionalText(record.productID),
                       describeOptionalText(record.serialNumber), record.isBuiltIn);
}

} // namespace zelmar
