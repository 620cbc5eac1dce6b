#pragma once

// The failures of rendering an Icon Composer document, and the post-processing of each PNG the
// exporter writes. Every helper takes the path of a 1024 by 1024 PNG and rewrites that file in
// place; a step that yields no image fails with `invalidOutput` and the file's path. Safe from any
// thread; no state.
//
// - `applyRenderingShadow` draws the image scaled into the 828-pixel square at (98, 98) of a clear
//   1024-pixel canvas over a soft drop shadow (8 pixels down, blur 32, black at a quarter alpha).
// - `desaturateRendering` removes the colour (saturation 0), keeping each pixel's luminance and
//   alpha.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelmar {

namespace IconComposerRenderingError {
inline constexpr std::string_view domain = "ZelmarVek.IconComposerRenderingError";
inline constexpr std::int64_t exportFailed = 0;
inline constexpr std::int64_t invalidOutput = 1;
// "Icon Composer could not render this .icon file. " and the message.
Error exportFailedError(const std::string& message);
// "Icon Composer did not produce a valid 1024 × 1024 PNG at <path>."
Error invalidOutputError(const std::string& path);
} // namespace IconComposerRenderingError

struct IconComposerImageFiles {
    platform::FileSystem* fileSystem = nullptr;
    const platform::ImageCodec* codec = nullptr;
};

inline constexpr int kIconComposerRenderingPixels = 1024;

Expected<void, Error> writeRenderingPNG(IconComposerImageFiles files, const std::string& path,
                                        const ImageRepresentation& bitmap);
Expected<void, Error> applyRenderingShadow(IconComposerImageFiles files, const std::string& path);
Expected<void, Error> desaturateRendering(IconComposerImageFiles files, const std::string& path);

// The pixel work of the two passes, on premultiplied bitmaps.
std::optional<ImageRepresentation> renderingWithShadow(const ImageRepresentation& image);
std::optional<ImageRepresentation> desaturated(const ImageRepresentation& image);

} // namespace zelmar
