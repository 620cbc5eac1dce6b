/*
 * Keeps its state in public members that a test can fill or inspect directly. Changes through the
 * interface reach `records` at once, so flushing has nothing to store and is only counted.
 */
#pragma once

// A display-record store in memory for tests: it counts writes and flushes.

#include "display/display_record_store.h"

#include <algorithm>
#include <map>

namespace zelmar {

class MemoryDisplayRecordStore final : public DisplayRecordStore {
public:
    const std::vector<DisplayRecord>& displayRecords() const override { return records; }
    void upsertDisplayRecord(const DisplayRecord& record) override {
        // Counts calls, not changes: upserting an identical record still adds one, as does
        // forgetting an unknown one.
        ++writes;
        const auto found =
            std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == record.id; });
        // Replacing in place keeps the order; a new id goes to the end.
        if (found != records.end()) {
            *found = record;
        } else {
            records.push_back(record);
        }
    }
    void forgetDisplayRecord(const Uuid& recordID) override {
        ++writes;
        // The display's entry in `palettes` stays.
        std::erase_if(records, [&](const auto& r) { return r.id == recordID; });
    }
    std::vector<Uuid> paletteIDsForDisplay(const Uuid& recordID) const override {
        const auto found = palettes.find(recordID);
        return found == palettes.end() ? std::vector<Uuid>{} : found->second;
    }
    void flushPendingWrites() override { ++flushes; }

    std::vector<DisplayRecord> records;
    std::map<Uuid, std::vector<Uuid>> palettes;
    int writes = 0;
    int flushes = 0;
};

} // namespace zelmar
