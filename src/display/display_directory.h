#pragma once

// DisplayDirectory: which displays are attached now and which DisplayRecord each one is. The
// single source of truth for both, created once right after the settings store has loaded.
//
// - `applySnapshots` takes each settled list of screens: it matches them to the stored records,
//   refreshes matched identities in the store, gives a display without a record a provisional
//   record that lives in memory only (and keeps it from settle to settle), stores a provisional
//   record once the watcher has confirmed its snapshot, and publishes `attachedDisplays` (observers
//   are told on every call). It flushes the store before it returns.
// - Records are never merged or deleted here, except through `forgetRecord` for a record whose
//   display is not attached.
// - Run-time associations (display number → record) break ties between identical displays.
// Main thread only; every call runs to completion, so observers never see a partial list.

#include "display/display_identity.h"
#include "display/display_match.h"
#include "display/display_record_store.h"

#include "foundation/observation/observed.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

class DisplayDirectory {
public:
    struct AttachedDisplay {
        DisplayRecord record;
        DisplaySnapshot snapshot;

        const Uuid& id() const { return record.id; }
        bool operator==(const AttachedDisplay&) const = default;
    };

    explicit DisplayDirectory(DisplayRecordStore& store) : store_(store) {}

    const std::vector<AttachedDisplay>& attachedDisplays() const { return attachedDisplays_.get(); }
    const std::map<platform::DisplayID, Uuid>& previousRecordIDByDirectDisplayID() const {
        return previousRecordIDByDirectDisplayID_;
    }

    void applySnapshots(const std::vector<DisplaySnapshot>& snapshots, const std::set<std::string>& confirmedIDs);
    std::vector<DisplaySnapshot> unsavedSnapshots() const;
    bool hasStoredRecord(const Uuid& recordID) const;
    std::optional<AttachedDisplay> attachedDisplay(const Uuid& recordID) const;
    std::optional<DisplayRecord> record(const Uuid& recordID) const;
    bool isDisconnected(const Uuid& recordID) const;
    bool forgetRecord(const Uuid& recordID);

private:
    using FiledRecords = std::map<std::string, DisplayRecord>;

    // What the previous settle left: the records then attached, and those of them not stored.
    struct PreviousSettle {
        std::set<Uuid> attachedRecordIDs;
        std::vector<DisplayRecord> provisional;
    };

    // Also drops the associations with records that are neither stored nor provisional.
    PreviousSettle beginSettle(const std::vector<DisplayRecord>& storedRecords);
    static void logObservedSnapshots(const std::vector<DisplaySnapshot>& snapshots);
    void upgradeStoredIdentities(const std::vector<DisplayMatchResult::IdentityUpgrade>& upgrades);
    void fileFirstPass(const DisplayMatchResult& firstPass, FiledRecords& filed) const;
    // Matches what the stored records left to the provisional ones; the rest get new provisional records.
    void fileSecondPass(const std::vector<DisplayRecord>& provisional, const std::vector<DisplaySnapshot>& unmatched,
                        FiledRecords& filed) const;
    static void fileNewDisplay(const DisplaySnapshot& snapshot, FiledRecords& filed);
    void persistConfirmed(const std::vector<DisplaySnapshot>& snapshots, const std::set<std::string>& confirmedIDs,
                          const FiledRecords& filed);
    void publishAttached(const std::vector<DisplaySnapshot>& snapshots, const FiledRecords& filed);
    void dropStaleAssociations(const std::set<Uuid>& keep);
    // Keeps the associations of stored and attached records and remembers those of the attached ones.
    void refreshAssociations();
    void rememberAssociations();
    void logDetachedRecords(const std::vector<Uuid>& detachedRecordIDs, const std::set<Uuid>& previouslyAttached) const;
    void logRecordsSharingIdentifier() const;
    std::string paletteList(const Uuid& recordID) const;
    const DisplayRecord* storedRecord(const Uuid& recordID) const;

    DisplayRecordStore& store_;
    Observed<std::vector<AttachedDisplay>> attachedDisplays_;
    std::map<platform::DisplayID, Uuid> previousRecordIDByDirectDisplayID_;
};

} // namespace zelmar
