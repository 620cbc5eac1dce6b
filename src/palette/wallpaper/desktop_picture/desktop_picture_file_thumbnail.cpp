/*
 * Turns the screen's picture file, or failing that the default one, into a single small bitmap.
 * fileThumbnailCGImage spawns decodeDetached on the concurrent executor, which runs the blocking
 * decodeThumbnail; that takes its pixel limit from thumbnailPixelLimit and returns the first
 * bitmap it gets. No result is kept between calls.
 */
#include "palette/wallpaper/desktop_picture/desktop_picture_file_thumbnail.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelmar {

namespace {

// The arguments are taken by value, so the coroutine frame owns the environment and the URL for as
// long as the task runs.
Task<std::optional<ImageRepresentation>> decodeDetached(std::shared_ptr<const DesktopPictureEnvironment> environment,
                                                        Url desktopImageURL, double width) {
    co_return decodeThumbnail(*environment, desktopImageURL, width);
}

} // namespace

const Url& defaultDesktopImageURL() {
    static const Url url = *Url::parse("file:///System/Library/CoreServices/DefaultDesktop.heic");
    return url;
}

std::optional<int> thumbnailPixelLimit(int pixelWidth, int pixelHeight, double width) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || !std::isfinite(width) || !(width > 1)) {
        return std::nullopt;
    }
    // At width 188 the side is 374: a 5120 by 2880 picture is limited to 374, while a 300 by 200
    // one keeps its own 300.
    const double side = 2 * (width - 1);
    // A width of 1.4 gives 0.8, which the cast below would turn into a limit of 0.
    if (side < 1) {
        return std::nullopt;
    }
    const int longer = std::max(pixelWidth, pixelHeight);
    if (longer <= side) {
        return longer;
    }
    // Here the side is below `longer`, itself an int, so the cast drops the fraction and cannot
    // overflow.
    return static_cast<int>(side);
}

std::optional<ImageRepresentation> decodeThumbnail(const DesktopPictureEnvironment& environment,
                                                   const Url& desktopImageURL, double width) {
    const std::vector<std::string> candidates = {desktopImageURL.path(), environment.defaultDesktopImagePath.string()};
    for (const std::string& path : candidates) {
        if (!environment.files->stat(path, platform::StatLinks::follow)) {
            continue;
        }
        const Expected<Bytes, Error> data = environment.files->readFile(path, kLargestDesktopPictureFile);
        if (!data) {
            continue;
        }
        const platform::ImageSourceProperties properties = environment.codec->imageSourceProperties(*data);
        if (properties.count < 1) {
            continue;
        }
        std::optional<int> limit;
        if (properties.pixelWidth && properties.pixelHeight) {
            limit = thumbnailPixelLimit(*properties.pixelWidth, *properties.pixelHeight, width);
        }
        if (!limit) {
            Loggers::solvaneCapture.error(
                "Could not determine valid thumbnail dimensions for index 0 of %{public}s, so "
                "the image will be decoded without a pixel limit",
                path);
        }
        Expected<Image, Error> thumbnail = environment.codec->thumbnail(*data, limit);
        if (thumbnail && !thumbnail->representations().empty()) {
            return thumbnail->representations().front();
        }
        Loggers::solvaneCapture.error("Failed to create thumbnail CGImage for index 0 of %{public}s", path);
    }
    return std::nullopt;
}

Task<std::optional<ImageRepresentation>>
fileThumbnailCGImage(std::shared_ptr<const DesktopPictureEnvironment> environment, Url desktopImageURL, double width) {
    // Read before the spawn, whose argument moves `environment` away; inside that one call the
    // order of evaluation is not fixed.
    Executor& concurrent = *environment->concurrent;
    const TaskHandle<std::optional<ImageRepresentation>> decode =
        spawn(concurrent, decodeDetached(std::move(environment), std::move(desktopImageURL), width));
    try {
        co_return co_await decode;
    } catch (const CancellationError&) {
        // The decode was dropped unrun: the program is ending.
        co_return std::nullopt;
    }
}

} // namespace zelmar
