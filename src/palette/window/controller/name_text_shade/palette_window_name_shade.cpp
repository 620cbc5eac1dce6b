#include "palette/window/controller/name_text_shade/palette_window_name_shade.h"

namespace zelmar {

PaletteWindowNameShade::PaletteWindowNameShade(std::shared_ptr<PaletteModel> model, const PalettePanel& panel,
                                               const PaletteWindowGeometryServices& geometry, Facilities facilities,
                                               OwnerLifetime lifetime)
    : model_(std::move(model)), panel_(panel), geometry_(geometry), systemAppearance_(facilities.systemAppearance),
      baselineSamplingAvailable_(facilities.baselineSamplingAvailable) {
    PaletteNameShadeSampling::Environment shade;
    shade.sampleLuminance = std::move(facilities.sampleWallpaperLuminance);
    shade.currentAppearance = lifetime.guard([this] { return model_->configuration().appearance; });
    shade.currentFrame = lifetime.guard([this] { return sampledFrame(); });
    shade.currentDisplayID = lifetime.guard([this] { return geometry_.screen().directDisplayID; });
    shade.apply = lifetime.guard([this](const PaletteAppearance& appearance, bool dark,
                                        std::optional<double> luminance) { apply(appearance, dark, luminance); });
    sampling_ = PaletteNameShadeSampling::create(std::move(shade), facilities.mainExecutor);
}

Rect PaletteWindowNameShade::sampledFrame() const {
    const auto& viewport = panel_.framePresentation()->viewport();
    return viewport ? viewport->targetFrame : geometry_.presentedFrameOrTransitionTarget();
}

bool PaletteWindowNameShade::isApplicationDark() const {
    return systemAppearance_ && systemAppearance_->effectiveAppearance() == Appearance::darkAqua;
}

void PaletteWindowNameShade::apply(const PaletteAppearance& appearance, bool applicationIsDark,
                                   std::optional<double> luminance) {
    std::optional<Color> glassTint;
    if (systemAppearance_) {
        glassTint = appearance.resolvedGlassTintColor(systemAppearance_->colors());
    }
    model_->dockConflict().setNameTextShade(appearance.backgroundIsDark(applicationIsDark, luminance, glassTint)
                                                ? NameTextShade::light
                                                : NameTextShade::dark);
}

void PaletteWindowNameShade::update() {
    sampling_->cancel();
    const PaletteAppearance& appearance = model_->configuration().appearance;
    const bool showsNoItems = model_->displayedPresentationItems().empty();
    if (appearance.nameTextColorMode != NameTextColorMode::automatic || !(appearance.showNames || showsNoItems)) {
        return;
    }
    const bool dark = isApplicationDark();
    switch (appearance.automaticNameTextShade(showsNoItems, baselineSamplingAvailable_)) {
    case AutomaticNameShadeSource::backdrop:
        apply(appearance, dark, model_->dockConflict().automaticNameBackdropLuminance());
        return;
    case AutomaticNameShadeSource::wallpaper:
        sampling_->start({sampledFrame(), geometry_.screen(), appearance, dark});
        return;
    case AutomaticNameShadeSource::none:
        apply(appearance, dark, std::nullopt);
        return;
    }
}

} // namespace zelmar
