/*
 * Looks up, renames and stores display records in the core's observed list. A rename edits a copy
 * of the record and passes it to the upsert, the one place here that replaces the list and marks
 * the domain dirty.
 */
#include "store/displays/display_record_updates.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <algorithm>

namespace zelmar {

std::string DisplayRecordUpdates::displayName(const Uuid& displayRecordID) const {
    const auto& records = core_.domains().displayRecords.get();
    const auto found = std::ranges::find(records, displayRecordID, &DisplayRecord::id);
    // The whole list is passed along because telling equal names apart needs the other records.
    return found == records.end() ? displayRecordID.uuidString() : found->disambiguatedDisplayName(records);
}

bool DisplayRecordUpdates::renameDisplayRecord(const Uuid& displayRecordID, std::string_view name) {
    const std::string trimmed = trimmingWhitespaceAndNewlines(name);
    const auto& records = core_.domains().displayRecords.get();
    const auto found = std::ranges::find(records, displayRecordID, &DisplayRecord::id);
    if (found == records.end()) {
        Loggers::storage.error("Cannot rename missing display record %{public}s", displayRecordID.uuidString());
        return false;
    }
    DisplayRecord record = *found;
    // The blank case comes first, so a name of spaces clears the custom name and is never compared
    // with the shown one.
    if (trimmed.empty()) {
        record.customName.reset();
    } else if (trimmed == record.displayName()) {
        // The name already shown: a shown system name is not copied into the custom name.
        return true;
    } else {
        record.customName = trimmed;
    }
    upsertDisplayRecord(record);
    return true;
}

void DisplayRecordUpdates::upsertDisplayRecord(const DisplayRecord& record) {
    Observed<std::vector<DisplayRecord>>& stored = core_.domains().displayRecords;
    std::vector<DisplayRecord> records = stored.get();
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const DisplayRecord& existing) { return existing.id == record.id; });
    // An identical record skips both `set` and `markDirty`; clearing a custom name that is already
    // absent ends here.
    if (found != records.end() && *found == record) {
        return;
    }
    if (found != records.end()) {
        *found = record;
    } else {
        records.push_back(record);
    }
    stored.set(std::move(records));
    core_.markDirty({StoreDomain::displays});
}

} // namespace zelmar
