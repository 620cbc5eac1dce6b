#include "palette/wallpaper/wallpaper_luminance_memo.h"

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
    entries_[next_] = Entry{rect, average};
    next_ = (next_ + 1) % kKept;
}

} // namespace zelmar
