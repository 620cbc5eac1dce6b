#include "icons/sources/custom/custom_icon_image_loader.h"

#include "foundation/logging/loggers.h"
#include "icons/sources/icon_files.h"

namespace zelmar {

namespace {

// The asset's image when it decoded to one that draws; otherwise none, with the reason logged.
std::optional<Image> usableAsset(const std::string& path, Expected<Image, Error> image) {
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

} // namespace

std::optional<Bytes> CustomIconImageLoader::readAsset(const std::string& path) const {
    Expected<Bytes, Error> bytes = readIconFile(*files_, path);
    if (!bytes) {
        Loggers::items.error("Could not load custom icon asset at %{public}s", path);
        return std::nullopt;
    }
    return std::move(*bytes);
}

std::optional<Image> CustomIconImageLoader::loadCustomIconAsset(const Url& url, int largestPixelSize) const {
    const std::string path = url.path();
    const std::optional<Bytes> bytes = readAsset(path);
    return bytes ? usableAsset(path, codec_->decodeIcon(*bytes, largestPixelSize)) : std::nullopt;
}

std::optional<Image> CustomIconImageLoader::loadCustomIconImage(const Url& url, int minimumPixelSize) const {
    const std::string path = url.path();
    const std::optional<Bytes> bytes = readAsset(path);
    if (!bytes) {
        return std::nullopt;
    }
    Expected<Image, Error> image = codec_->decodeIcon(*bytes, minimumPixelSize);
    if (!image) {
        // The file names the representation this size needs, but its pixels do not decode.
        const platform::ImageSourceProperties source = codec_->iconSourceProperties(*bytes, minimumPixelSize);
        if (source.pixelWidth && source.pixelHeight) {
            Loggers::items.error("Could not decode the %{public}ld×%{public}ld-pixel custom icon representation at "
                                 "%{public}s",
                                 static_cast<long>(*source.pixelWidth), static_cast<long>(*source.pixelHeight), path);
            return std::nullopt;
        }
    }
    return usableAsset(path, std::move(image));
}

} // namespace zelmar
