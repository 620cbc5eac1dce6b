#pragma once

// CustomIconImageLoader: the images of custom icon assets, the files the custom icon asset store
// keeps. Each file is read as an icon file from outside (icon_files.h) and decoded by the image
// codec's bounded icon decode, so a damaged, truncated or oversized asset costs a bounded read and
// answers nothing. Safe from any thread.
//
// - `loadCustomIconAsset`: the asset's image decoded for at most `largestPixelSize` pixels a side;
//   it logs "Could not load custom icon asset at %{public}s" when nothing loads and "Custom icon
//   asset at %{public}s contains no valid image representations" when what loads has no
//   representation.
// - `loadCustomIconImage`: the representation an icon family needs for `minimumPixelSize` pixels
//   (its smallest member at least that large, else its largest), decoded to at most that size. A
//   file that names no image logs as `loadCustomIconAsset` does; one whose chosen representation
//   is named but does not decode logs "Could not decode the %{public}ld×%{public}ld-pixel custom
//   icon representation at %{public}s" with that representation's pixel width and height.
// Every line goes to the "items" category at error level.

#include "foundation/image/image.h"
#include "foundation/url.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class CustomIconImageLoader {
public:
    CustomIconImageLoader(std::shared_ptr<const platform::FileSystem> files,
                          std::shared_ptr<const platform::ImageCodec> codec)
        : files_(std::move(files)), codec_(std::move(codec)) {}

    std::optional<Image> loadCustomIconAsset(const Url& url, int largestPixelSize) const;
    std::optional<Image> loadCustomIconImage(const Url& url, int minimumPixelSize) const;

private:
    // The file's bytes; none, logged, when it cannot be read.
    std::optional<Bytes> readAsset(const std::string& path) const;

    std::shared_ptr<const platform::FileSystem> files_;
    std::shared_ptr<const platform::ImageCodec> codec_;
};

} // namespace zelmar
