// The icon decode every icon from outside goes through (application icon files, custom icon
// assets, Shortcut and volume icon data): PNG files, ICNS families and HEIC pictures read for a pixel
// size. Besides
// "never crash", it checks that a decoded icon has one bitmap within the icon source bound and no
// larger than asked for, with consistent pixels, and that a second decode gives the same bitmap
// (for HEIC, the same size).
//
// The first two bytes are the pixel size asked for (any value, the codec clamps it); the rest is
// the file.

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/linux/images/linux_image_codec.h"
#include "platform/system/image_codec.h"

namespace {

using namespace zelmar;
using fuzz::require;

void fuzzIcon(std::span<const std::uint8_t> data) {
    if (data.size() < 2) {
        return;
    }
    const int asked = static_cast<std::int16_t>(data[0] << 8 | data[1]);
    const std::span<const std::uint8_t> file = data.subspan(2);
    const platform::linux_host::LinuxImageCodec codec;
    auto icon = codec.decodeIcon(file, asked);
    if (!icon) {
        return;
    }
    require(icon->representations().size() == 1);
    const ImageRepresentation& bitmap = icon->representations().front();
    const int bound = std::clamp(asked, 1, platform::kMaxIconSourcePixels);
    require(bitmap.pixelsWide() <= bound && bitmap.pixelsHigh() <= bound);
    require(bitmap.byteCount() == static_cast<std::size_t>(bitmap.pixelsWide()) * bitmap.pixelsHigh() * 4);
    auto again = codec.decodeIcon(file, asked);
    require(again && again->representations().size() == 1);
    const ImageRepresentation& second = again->representations().front();
    require(second.pixelsWide() == bitmap.pixelsWide() && second.pixelsHigh() == bitmap.pixelsHigh());
    // The system's HEVC decoder leaves what a damaged stream fails to code unwritten, so a HEIC
    // picture's pixels may differ from one decode to the next; every other format's may not.
    require(platform::imageTypeOf(file) == platform::ImageType::heic || second.pixels() == bitmap.pixels());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzzIcon(std::span(bytes, size));
    return 0;
}
