#pragma once

// PaletteNameShadeSampling: the wallpaper sampling behind a palette whose automatic name shade
// cannot come from live backdrop sampling. One sampling runs at a time: starting one cancels the
// one before. It asks for the luminance behind the palette's frame on its display and applies the
// shade only when nothing it was started with went stale meanwhile: the same appearance, the same
// palette frame and the same display. A sample without a luminance still applies (the appearance
// and the dark flag decide alone).
//
// The sampling task holds this part weakly; `cancel` (and destruction) end it without effect.
// Main thread only.

#include "display/display_identity.h"
#include "model/palettes/palette_appearance.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteNameShadeSampling : public std::enable_shared_from_this<PaletteNameShadeSampling> {
public:
    struct Sample {
        // Screen space.
        Rect frame;
        DisplaySnapshot display;
        PaletteAppearance appearance;
        bool applicationIsDark = false;
    };

    struct Environment {
        // The wallpaper's luminance behind `frame` on `display`, if it can be read.
        std::function<Task<std::optional<double>>(DisplaySnapshot display, Rect frame)> sampleLuminance;
        std::function<PaletteAppearance()> currentAppearance;
        // The frame a sampling would take now, by the same rule it was started with.
        std::function<Rect()> currentFrame;
        std::function<platform::DisplayID()> currentDisplayID;
        std::function<void(const PaletteAppearance& appearance, bool applicationIsDark,
                           std::optional<double> luminance)>
            apply;
    };

    static std::shared_ptr<PaletteNameShadeSampling> create(Environment environment, Executor& mainExecutor);
    ~PaletteNameShadeSampling() { cancel(); }
    PaletteNameShadeSampling(const PaletteNameShadeSampling&) = delete;
    PaletteNameShadeSampling& operator=(const PaletteNameShadeSampling&) = delete;

    void start(Sample sample);
    void cancel();
    bool isSampling() const { return task_.has_value(); }

private:
    PaletteNameShadeSampling(Environment environment, Executor& mainExecutor)
        : environment_(std::move(environment)), mainExecutor_(mainExecutor) {}

    bool stillApplies(const Sample& sample) const;
    static Task<void> run(std::weak_ptr<PaletteNameShadeSampling> sampling, Sample sample);

    Environment environment_;
    Executor& mainExecutor_;
    std::optional<TaskHandle<void>> task_;
};

} // namespace zelmar
