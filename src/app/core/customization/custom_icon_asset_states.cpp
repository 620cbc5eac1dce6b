#include "app/core/customization/custom_icon_asset_states.h"

namespace zelmar::app {

std::function<CustomIconAssetState(const CustomIconAssetReference&)>
customIconAssetStates(const CustomIconAssetStore& store,
                      std::weak_ptr<const stand_in::IconComposerCustomIcons> renderings,
                      std::function<IconComposerVariant()> currentVariant, int osMajorVersion) {
    return [&store, renderings = std::move(renderings), currentVariant = std::move(currentVariant),
            osMajorVersion](const CustomIconAssetReference& reference) {
        if (reference.format != CustomIconAssetFormat::icon) {
            return CustomIconAssetState::ready(store.assetURL(reference));
        }
        const std::shared_ptr<const stand_in::IconComposerCustomIcons> alive = renderings.lock();
        if (!alive) {
            return CustomIconAssetState::unavailable();
        }
        using Kind = stand_in::IconComposerCustomIcons::Rendering::Kind;
        switch (alive->currentRendering(reference).kind) {
        case Kind::rendering:
            return CustomIconAssetState::loading();
        case Kind::failed:
            return CustomIconAssetState::unavailable();
        case Kind::ready:
            break;
        }
        const IconComposerVariant variant = currentVariant ? currentVariant() : IconComposerVariant{};
        return CustomIconAssetState::ready(
            store.renderingDirectoryURL(reference, osMajorVersion).appendingPathComponent(variant.renderingFileName()));
    };
}

} // namespace zelmar::app
