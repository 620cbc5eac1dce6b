#include "icons/sources/custom/custom_icon_image_loader.h"

#include "foundation/logging/loggers.h"
#include "icons/sources/icon_files.h"

namespace zelmar {

std::optional<Image> CustomIconImageLoader::loadCustomIconAsset(const Url& url, int largestPixelSize) const {
    const std::string path = url.path();
    const Expected<Bytes, Error> bytes = readIconFile(*files_, path);
    Expected<Image, Error> image = bytes ? codec_->decodeIcon(*bytes, largestPixelSize) : unexpected(bytes.error());
    if (!image) {
        Loggers::items.error("Could not load custom icon asset at %{public}s", path);
        return std::nullopt;
    }
    if (!image->isValid()) {
        Loggers::items.error("Custom icon asset at %{public}s contains no valid image representations", path);
        return std::nullopt;
    }
    return std::move(*image);
}

std::optional<Image> CustomIconImageLoader::loadCustomIconImage(const Url& url, int minimumPixelSize) const {
    const std::string path = url.path();
    const Expected<Bytes, Error> bytes = readIconFile(*files_, path);
    if (!bytes) {
        Loggers::items.error("Could not load custom icon asset at %{public}s", path);
        return std::nullopt;
    }
    Expected<Image, Error> image = codec_->decodeIcon(*bytes, minimumPixelSize);
    if (!image || !image->isValid()) {
        Loggers::items.error("Could not decode the %{public}ld×%{public}ld-pixel custom icon representation at "
                             "%{public}s",
                             static_cast<long>(minimumPixelSize), static_cast<long>(minimumPixelSize), path);
        return std::nullopt;
    }
    return std::move(*image);
}

} // namespace zelmar
