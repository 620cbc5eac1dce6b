#pragma once

// WallpaperLuminanceMemo: the last averages taken over one sampling image, by the rectangle of its
// pixels they covered. Names and palettes ask for the same rectangles frame after frame while the
// pointer moves elsewhere; the memo goes with its image, so a new image starts an empty one. It
// keeps the last kKept rectangles, the last kKeptBands bands of running sums (a palette that grows
// along its edge on every frame asks for a new rectangle each time, always over the same rows), and
// the running sums of up to kKeptRows single rows (names that move under the pointer ask for short
// rectangles over a few rows, a little further along each frame). A row is worth summing from the
// second time it is used: the labels of palettes that are drawn once (at a start, after a new
// image) use their rows once. Kept rows are not pushed out by new ones (names spread over more rows
// than that would only push each other out); rows left unused for kStaleRowUses uses of rows are
// dropped, which makes room for the rows of names that moved elsewhere. Thread-safe.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace zelmar {

class WallpaperLuminanceMemo {
public:
    static constexpr std::size_t kKept = 64;
    static constexpr std::size_t kKeptBands = 4;
    // A row of a 1024-pixel image costs 16 KB.
    static constexpr std::size_t kKeptRows = 64;
    // A few frames of names moving under the pointer.
    static constexpr std::uint64_t kStaleRowUses = 4096;

    // Pixels x0 ..< x1 and y0 ..< y1 of the image.
    struct PixelRect {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;

        bool operator==(const PixelRect&) const = default;
    };

    // The average kept for `rect` (itself none when the rectangle had no pixel to average), or
    // nothing when none is kept.
    std::optional<std::optional<double>> find(const PixelRect& rect) const;
    void store(const PixelRect& rect, std::optional<double> average);

    // Running sums over rows y0 ..< y1 of the image, by column: `sums[x]` and `weights[x]` over
    // columns 0 ..< x (what they sum is the averaging's business).
    struct Band {
        int y0 = 0;
        int y1 = 0;
        std::vector<std::int64_t> sums;
        std::vector<std::int64_t> weights;
    };
    std::shared_ptr<const Band> band(int y0, int y1) const;
    void storeBand(std::shared_ptr<const Band> band);
    // Bands of one row `y` (y1 = y + 1), kept apart from the bands above.
    struct RowUse {
        // The row's kept sums, if any.
        std::shared_ptr<const Band> sums;
        // None are kept and they are worth making now.
        bool worthMaking = false;
    };
    // Notes a use of each of the rows from y0 on, one for each of `uses`, in order, and tells of
    // row y0 + i in `uses[i]`: one look at the memo for all the rows of a name.
    void useRows(int y0, std::span<RowUse> uses);
    // Kept while there is room.
    void storeRow(std::shared_ptr<const Band> row);
    std::shared_ptr<const Band> row(int y) const;
    std::size_t keptRowCount() const;
    // Lets go of every row's sums and of what rows were used: names moving under the pointer make
    // them again, names at rest average their rectangles once each.
    void releaseRows();

private:
    struct Entry {
        PixelRect rect;
        std::optional<double> average;
    };

    mutable std::mutex mutex_;
    std::array<Entry, kKept> entries_;
    std::size_t count_ = 0;
    // The entry the next store replaces once every one is taken.
    std::size_t next_ = 0;
    // Most recently stored last.
    std::vector<std::shared_ptr<const Band>> bands_;
    struct RowState {
        std::shared_ptr<const Band> sums;
        // The count of uses of rows at its last use; 0: never used.
        std::uint64_t lastUse = 0;
    };
    void dropStaleRowsLocked();

    // By row.
    std::vector<RowState> rows_;
    // The rows with sums.
    std::vector<int> keptRows_;
    std::uint64_t rowUses_ = 0;
};

} // namespace zelmar
