#pragma once

// The desktop picture file, decoded as a small thumbnail: the last resort of a desktop picture
// capture when no window copy is to be had. The screen's picture file is tried first, then the
// system's default desktop picture; missing files, files that hold no image and files too large to
// read are passed over silently, a picture whose size is unknown is decoded without a limit of its
// own (the codec's bound still holds), and a failed decode is logged before the next file is tried.
// Nothing is cached: every call decodes again.
//
// - `thumbnailPixelLimit`: the longer side to decode at, twice the requested width in points less
//   one point (never more than the picture's own), or none for sizes that give no sensible limit.
// - `decodeThumbnail` blocks on the disk and the decode; `fileThumbnailCGImage` runs it on a task of
//   its own on the environment's concurrent executor, which the caller's cancellation and executor
//   do not reach, and hands the result back to the caller's executor.

#include "palette/wallpaper/desktop_picture/desktop_picture_environment.h"

#include "foundation/async/task.h"
#include "foundation/image/image.h"
#include "foundation/url.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace zelmar {

// Larger desktop picture files are not read.
inline constexpr std::size_t kLargestDesktopPictureFile = 128 * 1024 * 1024;

// "file:///System/Library/CoreServices/DefaultDesktop.heic", as the system names it.
const Url& defaultDesktopImageURL();

std::optional<int> thumbnailPixelLimit(int pixelWidth, int pixelHeight, double width);

std::optional<ImageRepresentation> decodeThumbnail(const DesktopPictureEnvironment& environment,
                                                   const Url& desktopImageURL, double width);

Task<std::optional<ImageRepresentation>>
fileThumbnailCGImage(std::shared_ptr<const DesktopPictureEnvironment> environment, Url desktopImageURL, double width);

} // namespace zelmar
