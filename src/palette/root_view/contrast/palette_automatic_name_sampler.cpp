/*
 * Measures the average luma of the wallpaper behind a palette's body and passes it to the palette
 * model through the main executor. Sampling skips work when neither the rectangle nor the
 * wallpaper revision has changed, and posts only a luma that differs from the last one. Each post
 * carries the epoch it was made in, so a reset cancels deliveries still waiting.
 */
#include "palette/root_view/contrast/palette_automatic_name_sampler.h"

#include <cmath>

#include "foundation/logging/loggers.h"
#include "palette/root_view/contrast/backdrop_luminance.h"

namespace zelmar {

std::shared_ptr<PaletteAutomaticNameSampler> PaletteAutomaticNameSampler::create(std::weak_ptr<PaletteModel> model,
                                                                                 WallpaperSampler* wallpaper,
                                                                                 Executor& mainExecutor,
                                                                                 std::function<bool()> systemIsDark) {
    // The object must be owned by a shared pointer, since posting a delivery relies on
    // weak_from_this.
    return std::shared_ptr<PaletteAutomaticNameSampler>(
        new PaletteAutomaticNameSampler(std::move(model), wallpaper, mainExecutor, std::move(systemIsDark)));
}

void PaletteAutomaticNameSampler::sample(const Rect& bodyInScreen) {
    if (!wallpaper_) {
        return;
    }
    const std::optional<WallpaperSample> capture = wallpaper_->sample(bodyInScreen);
    const std::uint64_t revision = wallpaper_->revision();
    if (sampledRect_ == bodyInScreen && sampledRevision_ == revision) {
        return;
    }
    // Remembered before measuring, so a rectangle that yields no luma isn't measured again until
    // it or the revision changes.
    sampledRect_ = bodyInScreen;
    sampledRevision_ = revision;
    const std::optional<double> luma = capture ? averageBackdropLuminance(*capture, bodyInScreen) : std::nullopt;
    if (luma && luma != measured_) {
        measured_ = luma;
        backdropDidChangeLuma(*luma);
    }
}

void PaletteAutomaticNameSampler::backdropDidChangeLuma(double luma) {
    std::uint64_t epoch = 0;
    {
        const std::lock_guard lock(epochLock_);
        epoch = epoch_;
    }
    // The weak pointer lets the sampler be destroyed while a delivery waits; the task then does
    // nothing.
    mainExecutor_.post([weak = weak_from_this(), luma, epoch] {
        if (const auto sampler = weak.lock()) {
            sampler->deliver(luma, epoch);
        }
    });
}

void PaletteAutomaticNameSampler::deliver(double luma, std::uint64_t epoch) {
    {
        const std::lock_guard lock(epochLock_);
        // A luma posted in epoch 3 is dropped if a reset has since moved the epoch to 4.
        if (epoch != epoch_) {
            return;
        }
    }
    if (!std::isfinite(luma)) {
        Loggers::windows.error(
            "The palette baseline sampler reported invalid luminance %{public}f in window %{public}ld", luma,
            static_cast<long>(-1));
        return;
    }
    sampledLuminance_ = luma;
    if (const std::shared_ptr<PaletteModel> model = model_.lock()) {
        // Without a systemIsDark_ callback the system counts as light.
        model->updateAutomaticNameBackdrop(systemIsDark_ && systemIsDark_(), luma);
    }
}

void PaletteAutomaticNameSampler::resetSampling() {
    {
        const std::lock_guard lock(epochLock_);
        ++epoch_;
    }
    // Clearing the rectangle, revision and last luma makes the next sample measure and post again,
    // even if the result is the same as before.
    sampledLuminance_.reset();
    sampledRect_.reset();
    sampledRevision_.reset();
    measured_.reset();
}

} // namespace zelmar
