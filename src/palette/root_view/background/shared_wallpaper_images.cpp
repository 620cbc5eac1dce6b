/*
 * Hands palettes one shared Qt image per capture, remembering each through a weak pointer so that
 * the palettes' own shared pointers decide how long it lives.
 */
#include "palette/root_view/background/shared_wallpaper_images.h"

#include "platform/qt/qt_image.h"

#include <algorithm>

namespace zelmar {

SharedWallpaperImages& SharedWallpaperImages::forPalettes() {
    static SharedWallpaperImages images;
    return images;
}

std::shared_ptr<const SharedWallpaperImages::Shared>
SharedWallpaperImages::imageOf(const std::shared_ptr<const Image>& capture) {
    // Expired entries are dropped on every call, so the list doesn't grow with each new capture.
    std::erase_if(held_, [](const std::weak_ptr<const Shared>& entry) { return entry.expired(); });
    for (const std::weak_ptr<const Shared>& entry : held_) {
        // Captures are matched by address, not by content; the entry holds its capture, so a live
        // entry's address can't be reused by another.
        if (std::shared_ptr<const Shared> shared = entry.lock(); shared && shared->capture == capture) {
            return shared;
        }
    }
    QImage image = platform::qt::toQImage(*capture);
    image.setDevicePixelRatio(1);
    auto shared = std::make_shared<const Shared>(Shared{capture, std::move(image)});
    held_.push_back(shared);
    return shared;
}

std::size_t SharedWallpaperImages::heldCount() const {
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [](const std::weak_ptr<const Shared>& entry) { return !entry.expired(); }));
}

} // namespace zelmar
