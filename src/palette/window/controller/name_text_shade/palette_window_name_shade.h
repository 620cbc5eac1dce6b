#pragma once

// PaletteWindowNameShade: the shade of a palette's item names (light on dark backgrounds, dark on
// light ones) while the palette chooses it automatically. It decides where the background's
// luminance comes from (live backdrop sampling, the wallpaper behind the palette, or none) and sets
// the model's name shade from the palette's appearance, the application's appearance and that
// luminance.
//
// - `update` cancels any sampling under way; a palette that shows no names (and has items) or
//   chooses its shade itself needs none.
// - A wallpaper sample applies only while the palette keeps its appearance, frame and display.
// - The sampling's closures hold the owner weakly.
// Main thread only.

#include "palette/window/controller/geometry/palette_window_geometry_services.h"
#include "palette/window/controller/owner_lifetime.h"

#include "palette/window/name_shade/palette_name_shade_sampling.h"
#include "palette/window/panel/palette_panel.h"
#include "palette_model/palette_model.h"

#include "display/display_identity.h"
#include "model/palettes/palette_appearance.h"
#include "platform/system/system_appearance.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class PaletteWindowNameShade {
public:
    struct Facilities {
        Executor& mainExecutor;
        // The application's effective appearance; light without it.
        platform::SystemAppearance* systemAppearance = nullptr;
        // Live backdrop sampling behind the name labels is available; else the wallpaper is sampled.
        bool baselineSamplingAvailable = false;
        // The wallpaper's luminance behind a screen rectangle of a display; none without it.
        std::function<Task<std::optional<double>>(DisplaySnapshot display, Rect frame)> sampleWallpaperLuminance;
    };

    PaletteWindowNameShade(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                           const PaletteWindowGeometryServices& geometry, Facilities facilities,
                           OwnerLifetime lifetime);
    PaletteWindowNameShade(const PaletteWindowNameShade&) = delete;
    PaletteWindowNameShade& operator=(const PaletteWindowNameShade&) = delete;

    void update();
    void apply(const PaletteAppearance& appearance, bool applicationIsDark, std::optional<double> luminance);
    void cancel() { sampling_->cancel(); }

private:
    // Screen space: the frame the palette is heading for.
    Rect sampledFrame() const;
    bool isApplicationDark() const;

    std::shared_ptr<PaletteModel> model_;
    const PalettePanel& panel_;
    const PaletteWindowGeometryServices& geometry_;
    platform::SystemAppearance* systemAppearance_;
    bool baselineSamplingAvailable_;
    std::shared_ptr<PaletteNameShadeSampling> sampling_;
};

} // namespace zelmar
