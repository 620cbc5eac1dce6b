#pragma once

// DisplayRecordStore: what the display directory needs of the settings store. The stored display
// records (an observed read), writing one record, forgetting one (which also takes the display out
// of the palettes that name it), the palettes shown on a display, and an immediate flush.
// Main thread only.

#include "model/palettes/display_record.h"

#include "foundation/uuid.h"

#include <vector>

namespace zelmar {

class DisplayRecordStore {
public:
    virtual ~DisplayRecordStore() = default;

    virtual const std::vector<DisplayRecord>& displayRecords() const = 0;
    // Replaces the record with the same id, or appends it.
    virtual void upsertDisplayRecord(const DisplayRecord& record) = 0;
    virtual void forgetDisplayRecord(const Uuid& recordID) = 0;
    virtual std::vector<Uuid> paletteIDsForDisplay(const Uuid& recordID) const = 0;
    virtual void flushPendingWrites() = 0;
};

} // namespace zelmar
