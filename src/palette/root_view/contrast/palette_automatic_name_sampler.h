#pragma once

// PaletteAutomaticNameSampler: reports the brightness of what lies behind a palette body to its
// model, which derives the automatic shade of item names from it. Here the backdrop is the sampled
// wallpaper under the body; `sample` measures it whenever the body's place on screen or the capture
// changes, and a changed luminance arrives through `backdropDidChangeLuma`.
//
// - `backdropDidChangeLuma` may be called from any thread: the report hops to the main executor and
//   reaches the model there, unless the sampler was reset or destroyed meanwhile. A luminance that
//   is not finite is logged and dropped; values outside 0 … 1 are passed on (the model clamps).
// - `baselineSamplingAvailable`: whether there is anything to sample, fixed per sampler.
// Main thread only, apart from `backdropDidChangeLuma`.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "palette_model/palette_model.h"

namespace zelmar {

class PaletteAutomaticNameSampler : public std::enable_shared_from_this<PaletteAutomaticNameSampler> {
public:
    // `systemIsDark` answers the application's effective appearance when a report arrives.
    static std::shared_ptr<PaletteAutomaticNameSampler> create(std::weak_ptr<PaletteModel> model,
                                                               WallpaperSampler* wallpaper, Executor& mainExecutor,
                                                               std::function<bool()> systemIsDark);

    bool baselineSamplingAvailable() const { return wallpaper_ != nullptr; }
    // Measures the backdrop under `bodyInScreen` when it moved or the capture changed.
    void sample(const Rect& bodyInScreen);
    // The platform's report of a new backdrop luminance; any thread.
    void backdropDidChangeLuma(double luma);
    // Forgets the last sample: the next `sample` measures again. Reports in flight are dropped.
    void resetSampling();

    const std::optional<double>& sampledLuminance() const { return sampledLuminance_; }

private:
    PaletteAutomaticNameSampler(std::weak_ptr<PaletteModel> model, WallpaperSampler* wallpaper, Executor& mainExecutor,
                                std::function<bool()> systemIsDark)
        : model_(std::move(model)), wallpaper_(wallpaper), mainExecutor_(mainExecutor),
          systemIsDark_(std::move(systemIsDark)) {}

    void deliver(double luma, std::uint64_t epoch);

    std::weak_ptr<PaletteModel> model_;
    WallpaperSampler* wallpaper_;
    Executor& mainExecutor_;
    std::function<bool()> systemIsDark_;
    std::optional<double> sampledLuminance_;
    std::optional<Rect> sampledRect_;
    std::optional<std::uint64_t> sampledRevision_;
    std::optional<double> measured_;
    // Read by reports from other threads.
    mutable std::mutex epochLock_;
    std::uint64_t epoch_ = 0;
};

} // namespace zelmar
