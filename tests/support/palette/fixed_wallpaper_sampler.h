#pragma once

// A wallpaper sampler over one display (identifier 1, scale 2) whose every capture is one picture,
// on a manual executor and clock. Its sampling image is made before it is handed out, so views
// draw over it from their first paint.

#include "palette/wallpaper/wallpaper_sampler.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmar::test_support {

inline Task<std::optional<ImageRepresentation>> capturedPicture(ImageRepresentation picture) {
    co_return picture;
}

inline std::shared_ptr<WallpaperSampler> fixedWallpaperSampler(ManualExecutor& main, Clock& clock, Rect displayFrame,
                                                               ImageRepresentation picture) {
    WallpaperSampler::Services services;
    services.main = &main;
    services.imageWork = &main;
    services.clock = &clock;
    services.sources = [displayFrame] { return std::vector{WallpaperCaptureSource{1, displayFrame, 2, std::nullopt}}; };
    services.capture = [picture](WallpaperCaptureSource) { return capturedPicture(picture); };
    const WallpaperCaptureSource source = services.sources().front();
    std::shared_ptr<WallpaperSampler> sampler = WallpaperSampler::create(std::move(services));
    const TaskHandle<std::optional<WallpaperSamplingImage>> primed = spawn(main, sampler->samplingImage(source));
    main.runUntilIdle();
    return sampler;
}

} // namespace zelmar::test_support
