#pragma once

// A wallpaper sampler over one display (identifier 1, scale 2) whose every capture is one picture,
// on a manual executor and clock. Its sampling image is made before it is handed out, so views
// draw over it from their first paint.

#include "palette/wallpaper/wallpaper_sampler.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/url.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::test_support {

inline Task<std::optional<ImageRepresentation>> capturedPicture(ImageRepresentation picture) {
    co_return picture;
}

// A picture of one grey level.
inline ImageRepresentation plainPicture(std::uint8_t level) {
    return *ImageRepresentation::filled(256, 160, PremultipliedPixel{level, level, level, 255});
}

// A picture white on its left half and black on its right: names across the middle change fill.
inline ImageRepresentation twoTonePicture() {
    Bytes pixels;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 256; ++x) {
            const std::uint8_t level = x < 128 ? 255 : 0;
            pixels.insert(pixels.end(), {level, level, level, 255});
        }
    }
    return *ImageRepresentation::make(256, 160, Size{256, 160}, std::move(pixels));
}

// A sampler over `sources` and `capture` whose first display's sampling image is already made.
inline std::shared_ptr<WallpaperSampler> primedWallpaperSampler(ManualExecutor& main, Clock& clock,
                                                                WallpaperSampler::Sources sources,
                                                                WallpaperSampler::Capture capture,
                                                                WallpaperSampler::SourcesStamp stamp = {}) {
    WallpaperSampler::Services services;
    services.main = &main;
    services.imageWork = &main;
    services.clock = &clock;
    services.sources = std::move(sources);
    services.capture = std::move(capture);
    services.sourcesStamp = std::move(stamp);
    const WallpaperCaptureSource source = services.sources().front();
    std::shared_ptr<WallpaperSampler> sampler = WallpaperSampler::create(std::move(services));
    const TaskHandle<std::optional<WallpaperSamplingImage>> primed = spawn(main, sampler->samplingImage(source));
    main.runUntilIdle();
    return sampler;
}

inline std::shared_ptr<WallpaperSampler> fixedWallpaperSampler(ManualExecutor& main, Clock& clock, Rect displayFrame,
                                                               ImageRepresentation picture) {
    return primedWallpaperSampler(
        main, clock,
        [displayFrame] {
            return std::vector{WallpaperCaptureSource{1, displayFrame, 2, std::nullopt}};
        },
        [picture](WallpaperCaptureSource) { return capturedPicture(picture); },
        // The one display never changes.
        [] { return std::optional(WallpaperSourcesStamp{}); });
}

// The same whose display shows `*picture` under the desktop picture `*url`: a new url and a refresh
// of the sources make it capture again.
inline std::shared_ptr<WallpaperSampler> switchableWallpaperSampler(ManualExecutor& main, Clock& clock,
                                                                    Rect displayFrame,
                                                                    std::shared_ptr<ImageRepresentation> picture,
                                                                    std::shared_ptr<std::optional<Url>> url) {
    return primedWallpaperSampler(
        main, clock,
        [displayFrame, url] {
            return std::vector{WallpaperCaptureSource{1, displayFrame, 2, *url}};
        },
        [picture](WallpaperCaptureSource) { return capturedPicture(*picture); });
}

} // namespace zelmar::test_support
