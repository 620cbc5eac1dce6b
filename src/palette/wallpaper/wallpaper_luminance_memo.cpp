/*
 * Holds averages, bands and row sums behind one mutex and computes none of them: a lookup reports
 * a miss and a later store fills it. For rows the order is useRows, which counts the use and says
 * which sums to make, then storeRow. A row stands in keptRows_ exactly while its entry in rows_
 * has sums, so the two change together under the lock.
 */
#include "palette/wallpaper/wallpaper_luminance_memo.h"

#include <algorithm>

namespace zelmar {

std::optional<std::optional<double>> WallpaperLuminanceMemo::find(const PixelRect& rect) const {
    std::lock_guard lock(mutex_);
    for (std::size_t index = 0; index < count_; ++index) {
        if (entries_[index].rect == rect) {
            return entries_[index].average;
        }
    }
    return std::nullopt;
}

void WallpaperLuminanceMemo::store(const PixelRect& rect, std::optional<double> average) {
    std::lock_guard lock(mutex_);
    if (count_ < kKept) {
        entries_[count_++] = Entry{rect, average};
        return;
    }
    // Once full, the array is a ring: the 65th store replaces entry 0, the 66th entry 1, whatever
    // was looked up in between.
    entries_[next_] = Entry{rect, average};
    next_ = (next_ + 1) % kKept;
}

std::shared_ptr<const WallpaperLuminanceMemo::Band> WallpaperLuminanceMemo::band(int y0, int y1) const {
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(bands_.begin(), bands_.end(), [&](const auto& band) { return band->y0 == y0 && band->y1 == y1; });
    // The pointer is copied under the lock, so a band pushed out later stays alive for whoever is
    // still reading it.
    return found == bands_.end() ? nullptr : *found;
}

void WallpaperLuminanceMemo::storeBand(std::shared_ptr<const Band> band) {
    std::lock_guard lock(mutex_);
    if (bands_.size() >= kKeptBands) {
        bands_.erase(bands_.begin());
    }
    bands_.push_back(std::move(band));
}

void WallpaperLuminanceMemo::useRows(int y0, std::span<RowUse> uses) {
    const int y1 = y0 + static_cast<int>(uses.size());
    std::lock_guard lock(mutex_);
    if (y1 > 0 && static_cast<std::size_t>(y1) > rows_.size()) {
        rows_.resize(static_cast<std::size_t>(y1));
    }
    // Rows found worth making here take their room before they are stored: a row made for no room
    // would be summed across the image for nothing.
    std::size_t granted = 0;
    for (int y = y0; y < y1; ++y) {
        RowUse& use = uses[static_cast<std::size_t>(y - y0)];
        if (y < 0) {
            use = {};
            continue;
        }
        // Counting up first keeps lastUse from being 0 for a used row. The sweep runs at every
        // 4096th use, so a row last used at 1 survives the sweep at 4096 (age 4095) and goes at
        // 8192.
        if (++rowUses_ % kStaleRowUses == 0) {
            dropStaleRowsLocked();
        }
        RowState& row = rows_[static_cast<std::size_t>(y)];
        const bool usedBefore = row.lastUse != 0;
        row.lastUse = rowUses_;
        // With 63 rows kept and three wanted ones seen before, only the first is granted.
        use =
            row.sums ? RowUse{row.sums, false} : RowUse{nullptr, usedBefore && keptRows_.size() + granted < kKeptRows};
        granted += use.worthMaking ? 1 : 0;
    }
}

void WallpaperLuminanceMemo::storeRow(std::shared_ptr<const Band> row) {
    const int y = row->y0;
    if (y < 0 || row->y1 != y + 1) {
        return;
    }
    std::lock_guard lock(mutex_);
    const auto at = static_cast<std::size_t>(y);
    if (at >= rows_.size()) {
        rows_.resize(at + 1);
    }
    // A grant from useRows is not reserved past that call, so room and duplicates are checked
    // again here.
    if (rows_[at].sums || keptRows_.size() >= kKeptRows) {
        return;
    }
    rows_[at].sums = std::move(row);
    keptRows_.push_back(y);
}

std::shared_ptr<const WallpaperLuminanceMemo::Band> WallpaperLuminanceMemo::row(int y) const {
    std::lock_guard lock(mutex_);
    return y >= 0 && static_cast<std::size_t>(y) < rows_.size() ? rows_[static_cast<std::size_t>(y)].sums : nullptr;
}

std::size_t WallpaperLuminanceMemo::keptRowCount() const {
    std::lock_guard lock(mutex_);
    return keptRows_.size();
}

void WallpaperLuminanceMemo::releaseRows() {
    std::lock_guard lock(mutex_);
    // rowUses_ runs on: fresh states start at lastUse 0, so each row counts as unused again.
    rows_ = {};
    keptRows_ = {};
}

void WallpaperLuminanceMemo::dropStaleRowsLocked() {
    std::erase_if(keptRows_, [this](int y) {
        RowState& row = rows_[static_cast<std::size_t>(y)];
        if (rowUses_ - row.lastUse < kStaleRowUses) {
            return false;
        }
        row.sums.reset();
        return true;
    });
}

} // namespace zelmar
