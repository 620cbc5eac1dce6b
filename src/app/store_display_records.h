#pragma once

// StoreDisplayRecords: the settings store as the display directory sees it. Every call goes
// straight to the store; the store must outlive this object. Main thread only.

#include "display/display_record_store.h"
#include "store/zelmar_store.h"

namespace zelmar {

class StoreDisplayRecords final : public DisplayRecordStore {
public:
    explicit StoreDisplayRecords(ZelmarStore& store) : store_(store) {}

    const std::vector<DisplayRecord>& displayRecords() const override { return store_.displayRecords(); }
    void upsertDisplayRecord(const DisplayRecord& record) override { store_.upsertDisplayRecord(record); }
    void forgetDisplayRecord(const Uuid& recordID) override { store_.forgetDisplayRecord(recordID); }
    // The palettes shown on the display, every-display palettes included, in stored order.
    std::vector<Uuid> paletteIDsForDisplay(const Uuid& recordID) const override {
        std::vector<Uuid> ids;
        for (const PaletteConfiguration& palette : store_.palettes()) {
            if (palette.displayMode == PaletteDisplayMode::everyDisplay ||
                palette.targetDisplayRecordIDs().contains(recordID)) {
                ids.push_back(palette.id);
            }
        }
        return ids;
    }
    void flushPendingWrites() override { store_.flushPendingWrites(); }

private:
    ZelmarStore& store_;
};

} // namespace zelmar
