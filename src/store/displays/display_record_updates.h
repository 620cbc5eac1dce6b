#pragma once

// DisplayRecordUpdates: saving display records and the names displays are shown under.
//
// Changes mark the displays domain dirty only when they change a record. Main thread only; the
// core must outlive this object.

#include "model/palettes/display_record.h"
#include "store/core/store_core.h"

#include <string>
#include <string_view>

namespace zelmar {

class DisplayRecordUpdates {
public:
    explicit DisplayRecordUpdates(StoreCore& core) : core_(core) {}

    // Replaces the record with its id in place, or appends it.
    void upsertDisplayRecord(const DisplayRecord& record);
    // The name a display record is shown under, told apart from records of the same name by a
    // prefix of its id; the id's text for an unknown record.
    std::string displayName(const Uuid& displayRecordID) const;
    // Sets the user's name of a display (blank clears it); false when no record has the id.
    bool renameDisplayRecord(const Uuid& displayRecordID, std::string_view name);

private:
    StoreCore& core_;
};

} // namespace zelmar
