#pragma once

// SharedWallpaperImages: one Qt image per wallpaper capture, over the capture's own pixels, for
// every palette that draws over it. The materials key what they keep by the Qt image, so palettes
// over one display share one treated wallpaper instead of holding one each. The images belong to
// the palettes that hold them: once the last one takes a newer capture, the older one's pixels are
// freed, since the wallpaper is captured again every minute the palettes paint. Main thread only.

#include "foundation/image/image.h"

#include <QImage>

#include <cstddef>
#include <memory>
#include <vector>

namespace zelmar {

class SharedWallpaperImages {
public:
    struct Shared {
        std::shared_ptr<const Image> capture;
        QImage image;
    };

    // The one every palette draws from.
    static SharedWallpaperImages& forPalettes();

    // The image over `capture`: the one already held for it, else a new one.
    std::shared_ptr<const Shared> imageOf(const std::shared_ptr<const Image>& capture);
    // How many captures a palette still holds an image of.
    std::size_t heldCount() const;

private:
    std::vector<std::weak_ptr<const Shared>> held_;
};

} // namespace zelmar
