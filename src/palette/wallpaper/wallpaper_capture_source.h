#pragma once

// The values the wallpaper sampler works with.
//
// - WallpaperCaptureSource: one display as the sampler sees it: its identifier, its frame (AppKit
//   space), its backing scale and the workspace's desktop picture for it. Two sources are equal when
//   every field is, a scale that is not a number equalling nothing.
// - WallpaperSourcesStamp: the revisions of the screens and the desktop pictures a list of sources
//   was read at; while a later stamp equals it, the list is the same.
// - WallpaperSamplingImage: a display's wallpaper reduced to at most 1024 pixels on its longer side,
//   premultiplied RGBA, its points its pixels.

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "foundation/url.h"

#include <cstdint>
#include <optional>

namespace zelmar {

struct WallpaperCaptureSource {
    platform::DisplayID displayID = 0;
    Rect frame;
    double scale = 1;
    std::optional<Url> wallpaperURL;

    bool operator==(const WallpaperCaptureSource&) const = default;
};

struct WallpaperSourcesStamp {
    std::uint64_t screens = 0;
    std::uint64_t desktopPictures = 0;

    bool operator==(const WallpaperSourcesStamp&) const = default;
};

struct WallpaperSamplingImage {
    Image image;

    const ImageRepresentation& pixels() const { return image.representations().front(); }
};

} // namespace zelmar
