/*
 * Each settled set of snapshots is turned into a list of attached displays, every one paired with
 * a record. applySnapshots matches the snapshots against the stored records first, then matches
 * the leftovers against provisional records from the previous settle, and creates new provisional
 * records for the rest. Provisional records live only in attachedDisplays_ until their snapshot is
 * confirmed, at which point they are written to the store under the same id.
 * previousRecordIDByDirectDisplayID_ carries the link between display number and record from one
 * settle to the next and feeds both matching passes. The remaining methods answer lookups across
 * the store and the attached list, or forget a disconnected record.
 */
#include "display/display_directory.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

#include <fmt/format.h>

namespace zelmar {

namespace {

// The random id given here is the one the record keeps if it is stored later, so anything that
// refers to the provisional record stays valid.
DisplayRecord provisionalRecord(const DisplayIdentity& identity) {
    DisplayRecord record;
    record.id = Uuid::random();
    return applyingIdentity(std::move(record), identity);
}

// Sorting makes the log text independent of the order in which ids were collected: "b" and "a"
// give "a, b". An empty list gives an empty text.
std::string joinedSortedTexts(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return fmt::format("{}", fmt::join(texts, ", "));
}

} // namespace

// The order matters throughout. The previous state is collected before publishAttached replaces
// it, stored identities are upgraded before fileFirstPass reads them back, and confirmed records
// are stored before publishing, so that listeners find them in the store.
void DisplayDirectory::applySnapshots(const std::vector<DisplaySnapshot>& snapshots,
                                      const std::set<std::string>& confirmedIDs) {
    // A copy is taken because the upserts below change the store while the results of this
    // matching are still in use.
    const std::vector<DisplayRecord> storedRecords = store_.displayRecords();
    const PreviousSettle previous = beginSettle(storedRecords);
    logObservedSnapshots(snapshots);

    const DisplayMatchResult firstPass =
        DisplayMatchResult::match(storedRecords, snapshots, previousRecordIDByDirectDisplayID_);
    upgradeStoredIdentities(firstPass.identityUpgrades);
    FiledRecords filed;
    fileFirstPass(firstPass, filed);
    fileSecondPass(previous.provisional, firstPass.newSnapshots, filed);
    persistConfirmed(snapshots, confirmedIDs, filed);

    publishAttached(snapshots, filed);
    refreshAssociations();
    logDetachedRecords(firstPass.detachedRecordIDs, previous.attachedRecordIDs);
    logRecordsSharingIdentifier();
    store_.flushPendingWrites();
}

// This collects what the previous settle left behind: the ids of all attached records, and those
// records that are not in the store. It must run while attachedDisplays_ still holds the old list.
DisplayDirectory::PreviousSettle DisplayDirectory::beginSettle(const std::vector<DisplayRecord>& storedRecords) {
    PreviousSettle previous;
    std::set<Uuid> keep;
    for (const DisplayRecord& record : storedRecords) {
        keep.insert(record.id);
    }
    for (const AttachedDisplay& attached : attachedDisplays_.get()) {
        previous.attachedRecordIDs.insert(attached.record.id);
        if (!storedRecord(attached.record.id)) {
            previous.provisional.push_back(attached.record);
            keep.insert(attached.record.id);
        }
    }
    // Associations to records that are neither stored nor provisional go before matching, so
    // neither pass is given a link to a record that no longer exists.
    dropStaleAssociations(keep);
    return previous;
}

void DisplayDirectory::logObservedSnapshots(const std::vector<DisplaySnapshot>& snapshots) {
    for (const DisplaySnapshot& snapshot : snapshots) {
        Loggers::display.log("Observed display %{public}u with identity %{public}s, ready for matching %{bool,public}d",
                             snapshot.directDisplayID, snapshot.identity.description(),
                             snapshot.identity.isReadyForMatching());
        Loggers::display.debug("Snapshot %{public}s: frame %{public}s visible %{public}s scale %{public}f",
                               snapshot.identity.id, describe(snapshot.frame), describe(snapshot.visibleFrame),
                               snapshot.scale);
    }
}

void DisplayDirectory::fileSecondPass(const std::vector<DisplayRecord>& provisional,
                                      const std::vector<DisplaySnapshot>& unmatched, FiledRecords& filed) const {
    // Displays still waiting for confirmation keep their provisional record (and its id).
    const DisplayMatchResult secondPass =
        DisplayMatchResult::match(provisional, unmatched, previousRecordIDByDirectDisplayID_);
    for (const DisplayMatchResult::Match& match : secondPass.matches) {
        // Upgrades are applied to this copy and not to the store, since a provisional record has
        // no stored entry to update.
        DisplayRecord record = match.record;
        for (const DisplayMatchResult::IdentityUpgrade& upgrade : secondPass.identityUpgrades) {
            if (upgrade.recordID == record.id) {
                record = applyingIdentity(std::move(record), upgrade.identity);
            }
        }
        filed[match.snapshot.snapshotID()] = std::move(record);
    }
    // What matched neither a stored nor a provisional record is new. Provisional records left
    // unmatched here are not filed, so they disappear with the next published list.
    for (const DisplaySnapshot& snapshot : secondPass.newSnapshots) {
        fileNewDisplay(snapshot, filed);
    }
}

void DisplayDirectory::fileNewDisplay(const DisplaySnapshot& snapshot, FiledRecords& filed) {
    // Without a usable identity no record is created. The display is then missing from the filed
    // map, and publishAttached leaves it out.
    if (!snapshot.identity.isReadyForMatching()) {
        Loggers::display.error("Skipping incomplete display %{public}u with identity %{public}s",
                               snapshot.directDisplayID, snapshot.identity.description());
        return;
    }
    DisplayRecord record = provisionalRecord(snapshot.identity);
    Loggers::display.log("Created provisional display record %{public}s for display %{public}u with identity "
                         "%{public}s",
                         record.id.uuidString(), snapshot.directDisplayID, snapshot.identity.description());
    filed[snapshot.snapshotID()] = std::move(record);
}

// The result follows the order of the snapshots, not that of the map, and snapshots without a
// filed record are skipped.
void DisplayDirectory::publishAttached(const std::vector<DisplaySnapshot>& snapshots, const FiledRecords& filed) {
    std::vector<AttachedDisplay> attached;
    for (const DisplaySnapshot& snapshot : snapshots) {
        if (const auto found = filed.find(snapshot.snapshotID()); found != filed.end()) {
            attached.push_back({found->second, snapshot});
        }
    }
    attachedDisplays_.setAlwaysNotify(std::move(attached));
}

// Detached displays keep their association as long as their record is stored. A provisional record
// whose display has gone is in neither list, so its association is dropped.
void DisplayDirectory::refreshAssociations() {
    std::set<Uuid> keep;
    for (const DisplayRecord& record : store_.displayRecords()) {
        keep.insert(record.id);
    }
    for (const AttachedDisplay& display : attachedDisplays_.get()) {
        keep.insert(display.record.id);
    }
    dropStaleAssociations(keep);
    rememberAssociations();
}

void DisplayDirectory::logDetachedRecords(const std::vector<Uuid>& detachedRecordIDs,
                                          const std::set<Uuid>& previouslyAttached) const {
    for (const Uuid& recordID : detachedRecordIDs) {
        // Only records attached at the previous settle are reported; otherwise a display unplugged
        // long ago would be logged again at every settle.
        if (!previouslyAttached.contains(recordID)) {
            continue;
        }
        // Read after refreshAssociations has run, so this shows whether the display number still
        // leads to the record from now on.
        const bool retained =
            std::any_of(previousRecordIDByDirectDisplayID_.begin(), previousRecordIDByDirectDisplayID_.end(),
                        [&](const auto& entry) { return entry.second == recordID; });
        Loggers::display.log("Detached display record %{public}s, retained runtime association %{bool,public}d, "
                             "retaining its identity and palettes %{public}s",
                             recordID.uuidString(), retained, paletteList(recordID));
    }
}

void DisplayDirectory::upgradeStoredIdentities(const std::vector<DisplayMatchResult::IdentityUpgrade>& upgrades) {
    for (const DisplayMatchResult::IdentityUpgrade& upgrade : upgrades) {
        const DisplayRecord* stored = storedRecord(upgrade.recordID);
        if (!stored) {
            continue;
        }
        // The record is copied before the upsert because the pointer leads into the store's own
        // list, which the upsert may change, and the old description is still needed for the log.
        const DisplayRecord before = *stored;
        store_.upsertDisplayRecord(applyingIdentity(before, upgrade.identity));
        Loggers::display.log("Updated display record %{public}s from %{public}s to %{public}s", before.id.uuidString(),
                             describe(before), upgrade.identity.description());
    }
}

void DisplayDirectory::fileFirstPass(const DisplayMatchResult& firstPass, FiledRecords& filed) const {
    for (const DisplayMatchResult::Match& match : firstPass.matches) {
        // The match carries the record as it was before upgradeStoredIdentities, so the current
        // version is read from the store, with the matched one as fallback.
        const DisplayRecord* stored = storedRecord(match.record.id);
        filed[match.snapshot.snapshotID()] = stored ? *stored : match.record;
        Loggers::display.log("Matched display %{public}u to record %{public}s using %{public}s at rank %{public}ld, "
                             "preserved runtime association %{bool,public}d, palettes %{public}s",
                             match.snapshot.directDisplayID, match.record.id.uuidString(), rankText(match.rank),
                             static_cast<long>(match.rank), match.preservesPreviousAssociation,
                             paletteList(match.record.id));
    }
}

// Only confirmed, identifiable snapshots whose filed record is not yet stored are written. If
// snapshot S was filed with provisional record R and S is confirmed, R itself is stored and its id
// does not change.
void DisplayDirectory::persistConfirmed(const std::vector<DisplaySnapshot>& snapshots,
                                        const std::set<std::string>& confirmedIDs, const FiledRecords& filed) {
    if (snapshots.empty() || confirmedIDs.empty()) {
        return;
    }
    for (const DisplaySnapshot& snapshot : snapshots) {
        const std::string snapshotID = snapshot.snapshotID();
        if (!confirmedIDs.contains(snapshotID) || !snapshot.identity.isReadyForMatching()) {
            continue;
        }
        const auto found = filed.find(snapshotID);
        // Displays matched in the first pass normally stop here, as their record is already stored
        // and must not be written again.
        if (found == filed.end() || storedRecord(found->second.id)) {
            continue;
        }
        store_.upsertDisplayRecord(found->second);
        Loggers::display.log("Persisted confirmed display record %{public}s for display %{public}u with identity "
                             "%{public}s",
                             found->second.id.uuidString(), snapshot.directDisplayID, snapshot.identity.description());
    }
}

void DisplayDirectory::dropStaleAssociations(const std::set<Uuid>& keep) {
    std::erase_if(previousRecordIDByDirectDisplayID_, [&](const auto& entry) { return !keep.contains(entry.second); });
}

void DisplayDirectory::rememberAssociations() {
    std::vector<const AttachedDisplay*> ready;
    for (const AttachedDisplay& display : attachedDisplays_.get()) {
        if (display.snapshot.identity.isReadyForMatching()) {
            ready.push_back(&display);
        }
    }
    // Old entries for these records are removed before new ones are written, so a record does not
    // stay linked to two numbers. If record R was under number 2 and its display is now number 5,
    // the entry for 2 goes and 5 leads to R.
    std::erase_if(previousRecordIDByDirectDisplayID_, [&](const auto& entry) {
        return std::any_of(ready.begin(), ready.end(),
                           [&](const AttachedDisplay* display) { return display->record.id == entry.second; });
    });
    // Assignment replaces whatever record the number led to before, as a number can pass to a
    // different display.
    for (const AttachedDisplay* display : ready) {
        previousRecordIDByDirectDisplayID_[display->snapshot.directDisplayID] = display->record.id;
    }
}

void DisplayDirectory::logRecordsSharingIdentifier() const {
    std::map<std::string, std::vector<std::string>> recordsByIdentifier;
    for (const DisplayRecord& record : store_.displayRecords()) {
        // Records without a strong identifier are left out, since an equal value there would not
        // mean much. Nothing is merged or changed; this only logs.
        if (isStrongDisplayIdentifier(record.displayID)) {
            recordsByIdentifier[record.displayID].push_back(record.id.uuidString());
        }
    }
    for (const auto& [identifier, recordIDs] : recordsByIdentifier) {
        if (recordIDs.size() >= 2) {
            Loggers::display.log("Preserving distinct display records %{public}s sharing identifier %{public}s",
                                 joinedSortedTexts(recordIDs), identifier);
        }
    }
}

std::string DisplayDirectory::paletteList(const Uuid& recordID) const {
    std::vector<std::string> texts;
    for (const Uuid& paletteID : store_.paletteIDsForDisplay(recordID)) {
        texts.push_back(paletteID.uuidString());
    }
    return joinedSortedTexts(std::move(texts));
}

// The returned pointer leads into the store's list and is only good until the store changes its
// records. Callers copy the record or use the pointer at once, and null means that nothing is
// stored under the id.
const DisplayRecord* DisplayDirectory::storedRecord(const Uuid& recordID) const {
    const std::vector<DisplayRecord>& records = store_.displayRecords();
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const DisplayRecord& record) { return record.id == recordID; });
    return found == records.end() ? nullptr : &*found;
}

// Storage is checked at the time of the call, so a display drops out of this list as soon as its
// record is stored, even before the next publish.
std::vector<DisplaySnapshot> DisplayDirectory::unsavedSnapshots() const {
    std::vector<DisplaySnapshot> snapshots;
    for (const AttachedDisplay& display : attachedDisplays_.get()) {
        if (!storedRecord(display.record.id)) {
            snapshots.push_back(display.snapshot);
        }
    }
    return snapshots;
}

bool DisplayDirectory::hasStoredRecord(const Uuid& recordID) const {
    return storedRecord(recordID) != nullptr;
}

std::optional<DisplayDirectory::AttachedDisplay> DisplayDirectory::attachedDisplay(const Uuid& recordID) const {
    for (const AttachedDisplay& display : attachedDisplays_.get()) {
        if (display.record.id == recordID) {
            return display;
        }
    }
    return std::nullopt;
}

// The stored record wins over the attached copy, which dates from the last settle and may be
// older. The fallback finds provisional records, which exist only in the attached list.
std::optional<DisplayRecord> DisplayDirectory::record(const Uuid& recordID) const {
    if (const DisplayRecord* stored = storedRecord(recordID)) {
        return *stored;
    }
    if (auto attached = attachedDisplay(recordID)) {
        return attached->record;
    }
    return std::nullopt;
}

// An unknown id is not disconnected either: the record has to be stored and its display absent.
bool DisplayDirectory::isDisconnected(const Uuid& recordID) const {
    return !attachedDisplay(recordID) && hasStoredRecord(recordID);
}

// Refuses attached records, provisional ones included, as well as unknown ids, and changes nothing
// in those cases.
bool DisplayDirectory::forgetRecord(const Uuid& recordID) {
    if (!isDisconnected(recordID)) {
        Loggers::display.error("Cannot forget missing or connected display record %{public}s", recordID.uuidString());
        return false;
    }
    // The association goes together with the record, so a display returning under the old number
    // is not linked to the forgotten id.
    std::erase_if(previousRecordIDByDirectDisplayID_, [&](const auto& entry) { return entry.second == recordID; });
    store_.forgetDisplayRecord(recordID);
    store_.flushPendingWrites();
    return true;
}

} // namespace zelmar
