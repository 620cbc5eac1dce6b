// The names displays are shown under, and renaming them.

#include "store/zelmar_store.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <algorithm>

namespace zelmar {

std::string ZelmarStore::displayName(const Uuid& displayRecordID) const {
    const auto& records = displayRecords();
    const auto found = std::ranges::find(records, displayRecordID, &DisplayRecord::id);
    return found == records.end() ? displayRecordID.uuidString() : found->disambiguatedDisplayName(records);
}

bool ZelmarStore::renameDisplayRecord(const Uuid& displayRecordID, std::string_view name) {
    const std::string trimmed = trimmingWhitespaceAndNewlines(name);
    const auto& records = displayRecords();
    const auto found = std::ranges::find(records, displayRecordID, &DisplayRecord::id);
    if (found == records.end()) {
        Loggers::storage.error("Cannot rename missing display record %{public}s", displayRecordID.uuidString());
        return false;
    }
    DisplayRecord record = *found;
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

} // namespace zelmar
