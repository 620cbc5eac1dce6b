#pragma once

// WallpaperSampler: what lies behind palettes, as far as this platform can tell: a small capture of
// each display's wallpaper. The palettes' materials blur it, and the automatic name shade and
// contrast read its brightness. Captures are made on first use and kept until their source changes.
//
// - `sample(frame)` answers the capture of the display whose frame holds `frame`'s centre (else the
//   nearest one), with that display's screen frame; none without displays or when the source gives
//   nothing. Reading it is observed: views redraw when a capture is replaced.
// - `invalidateChangedCaptureSources` compares each display's source signature (what the capture
//   was made from, such as the appearance) with the one it was made with, drops the changed ones
//   and answers whether any was dropped, so the caller refreshes the layout.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "foundation/observation/observed.h"

namespace zelmar {

struct WallpaperSample {
    std::shared_ptr<const Image> image;
    // The display's frame, screen coordinates (y up); the image covers it.
    Rect screenFrame;

    bool operator==(const WallpaperSample&) const = default;
};

struct WallpaperSource {
    // The screen frames of the attached displays.
    std::function<std::vector<Rect>()> displayFrames;
    // A capture of the wallpaper of the display at `frame`, downsampled to at most `pixels` on its
    // longer side.
    std::function<std::optional<Image>(const Rect& frame, int pixels)> capture;
    // What a capture of the display at `frame` is made from; a capture is stale once it differs.
    std::function<std::string(const Rect& frame)> signature;
};

class WallpaperSampler {
public:
    // Captures are small: only their brightness and a blur of them are drawn.
    static constexpr int kCapturePixels = 256;

    explicit WallpaperSampler(WallpaperSource source) : source_(std::move(source)) {}

    std::optional<WallpaperSample> sample(const Rect& frame);
    bool invalidateChangedCaptureSources();
    // The number of captures replaced or dropped so far.
    std::uint64_t revision() const { return revision_.get(); }

private:
    struct Capture {
        WallpaperSample sample;
        std::string signature;
    };

    std::optional<Rect> displayFrameFor(const Rect& frame) const;

    WallpaperSource source_;
    std::map<std::string, Capture> captures_;
    Observed<std::uint64_t> revision_{0};
};

} // namespace zelmar
