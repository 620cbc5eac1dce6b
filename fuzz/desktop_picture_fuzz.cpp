// The desktop picture file decode: a screen's picture file, read as a small thumbnail for the
// wallpaper sample. Besides "never crash", it checks that:
// - a decoded thumbnail is within the thumbnail bound, with consistent pixels;
// - when the file tells its size, the thumbnail's longer side keeps to the limit asked for.
//
// The first byte picks the requested width; the rest is the picture file. The system's default
// picture is absent, so a file that does not decode gives nothing.

#include "fuzz_files.h"

#include "palette/wallpaper/desktop_picture/desktop_picture_file_thumbnail.h"

#include "platform/linux/images/linux_image_codec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

namespace {

using namespace zelmar;
using fuzz::require;

constexpr std::array<double, 6> kWidths = {188, 512, 1.4, 0, 2048, std::numeric_limits<double>::quiet_NaN()};
constexpr std::string_view kPicturePath = "/Users/alex/Pictures/desktop.png";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const auto sink = [] {
        auto discarding = std::make_shared<fuzz::DiscardingLogSink>(LogLevel::debug);
        setLogSink(discarding);
        return discarding;
    }();
    if (size == 0) {
        return 0;
    }
    const double width = kWidths[bytes[0] % kWidths.size()];
    const std::span<const std::uint8_t> picture(bytes + 1, size - 1);
    auto files = std::make_shared<fuzz::MemoryFiles>();
    require(files->add(std::string(kPicturePath), picture));
    auto codec = std::make_shared<platform::linux_host::LinuxImageCodec>();
    DesktopPictureEnvironment environment;
    environment.files = files;
    environment.codec = codec;
    environment.defaultDesktopImagePath = "/System/Library/CoreServices/DefaultDesktop.heic";

    const std::optional<ImageRepresentation> thumbnail =
        decodeThumbnail(environment, Url::fileURL(std::string(kPicturePath)), width);
    if (!thumbnail) {
        return 0;
    }
    require(thumbnail->pixelsWide() >= 1 && thumbnail->pixelsHigh() >= 1);
    require(thumbnail->pixelsWide() <= platform::kMaxThumbnailPixels &&
            thumbnail->pixelsHigh() <= platform::kMaxThumbnailPixels);
    require(thumbnail->byteCount() == static_cast<std::size_t>(thumbnail->pixelsWide()) * thumbnail->pixelsHigh() * 4);
    const platform::ImageSourceProperties properties = codec->imageSourceProperties(picture);
    if (properties.pixelWidth && properties.pixelHeight) {
        if (const std::optional<int> limit =
                thumbnailPixelLimit(*properties.pixelWidth, *properties.pixelHeight, width)) {
            require(std::max(thumbnail->pixelsWide(), thumbnail->pixelsHigh()) <= *limit);
        }
    }
    return 0;
}
