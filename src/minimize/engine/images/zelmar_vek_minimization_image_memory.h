#pragma once

// ZelmarVekMinimizationImageMemory: how captured pictures are stored in the records and kept within
// the engine's two budgets: 256 MiB of flight images (bytes per row × height) and 1,024 thumbnails,
// the least recently stored going first.
//
// - A window's `imageVersion` rises exactly when a picture palettes may draw changed: a new
//   thumbnail, a new flight image, or an eviction. A capture whose thumbnail equals the stored one,
//   or one that carried no thumbnail, leaves it, so palettes redraw only for real changes.
// - A flight image is kept only when asked for and the window has a minimize or restore under way.
// - Memory pressure drops every flight image (`trim(…, true)`).
// - A window whose thumbnail was evicted is marked so (its thumbnail capture) and captured no more
//   until its record is made anew; palettes then show its fallback image.
// Main thread only.

#include "minimize/engine/zelmar_vek_minimized_window_record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationImageMemory {
public:
    static constexpr std::size_t kAnimationImageBudget = std::size_t{1} << 28;
    static constexpr std::size_t kThumbnailLimit = 1024;

    enum class Outcome { noRecord, changed, unchanged, failed };

    // Stores one capture's pictures in the window's record; `keepsAnimationImage` when the purpose
    // was a flight and the window has an operation in flight. The caller trims afterwards.
    Outcome apply(ZelmarVekMinimizedWindowRecords& records, const ZelmarVekMinimizedWindowID& window,
                  const ZelmarVekMinimizationImages::Prepared& prepared, bool keepsAnimationImage,
                  double uptimeSeconds);
    // Brings the records within the budgets; answers the windows whose thumbnails were evicted.
    std::vector<ZelmarVekMinimizedWindowID> trim(ZelmarVekMinimizedWindowRecords& records, bool dropsAnimationImages);
    // Counts a use of the window's pictures without storing any (an unchanged refresh).
    void noteUse(ZelmarVekMinimizedWindowRecord& record) { record.lastImageUse = ++imageClock_; }

    static std::size_t animationBytes(const ZelmarVekMinimizedWindowRecord& record);
    std::uint64_t imageClock() const { return imageClock_; }

private:
    std::uint64_t imageClock_ = 0;
};

} // namespace zelmar
