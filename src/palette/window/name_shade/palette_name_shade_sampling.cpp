/*
 * Samples luminance in a spawned task and hands the result to the environment. Starting a new
 * sample cancels the previous one, and a finished sample is applied only if appearance, frame and
 * display still match those it was taken for.
 */
#include "palette/window/name_shade/palette_name_shade_sampling.h"

#include "foundation/async/cancellation.h"

namespace zelmar {

std::shared_ptr<PaletteNameShadeSampling> PaletteNameShadeSampling::create(Environment environment,
                                                                           Executor& mainExecutor) {
    return std::shared_ptr<PaletteNameShadeSampling>(
        new PaletteNameShadeSampling(std::move(environment), mainExecutor));
}

void PaletteNameShadeSampling::start(Sample sample) {
    cancel();
    task_ = spawn(mainExecutor_, run(weak_from_this(), std::move(sample)));
}

void PaletteNameShadeSampling::cancel() {
    if (task_) {
        task_->cancel();
        task_.reset();
    }
}

bool PaletteNameShadeSampling::stillApplies(const Sample& sample) const {
    // A getter that is not set counts as a mismatch, so the result is dropped.
    return environment_.currentAppearance && environment_.currentAppearance() == sample.appearance &&
           environment_.currentFrame && environment_.currentFrame() == sample.frame && environment_.currentDisplayID &&
           environment_.currentDisplayID() == sample.display.directDisplayID;
}

Task<void> PaletteNameShadeSampling::run(std::weak_ptr<PaletteNameShadeSampling> sampling, Sample sample) {
    if (currentTaskIsCancelled()) {
        co_return;
    }
    std::function<Task<std::optional<double>>(DisplaySnapshot, Rect)> sampleLuminance;
    // The function is copied out so that no strong reference is held across the co_await, and the
    // object can be destroyed meanwhile.
    if (const auto self = sampling.lock()) {
        sampleLuminance = self->environment_.sampleLuminance;
    }
    std::optional<double> luminance;
    if (sampleLuminance) {
        try {
            luminance = co_await sampleLuminance(sample.display, sample.frame);
        } catch (const CancellationError&) {
            co_return;
        }
    }
    // Also protects task_: a cancelled run must not reset the task that replaced it.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    const auto self = sampling.lock();
    if (!self || !self->stillApplies(sample)) {
        co_return;
    }
    // Cleared before apply, so a start made from there does not cancel this task. Without a
    // sampler, luminance is passed on empty.
    self->task_.reset();
    if (self->environment_.apply) {
        self->environment_.apply(sample.appearance, sample.applicationIsDark, luminance);
    }
}

} // namespace zelmar
