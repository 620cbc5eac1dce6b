/*
 * Builds the function that tells the icon cache whether a custom icon's file can be used yet.
 * Plain image assets are answered directly with their place in the store; icon documents have to
 * be rendered first, so their answer is translated from what the renderings report at the moment
 * of each call.
 */
#include "app/core/customization/custom_icon_asset_states.h"

namespace zelmar::app {

std::function<CustomIconAssetState(const CustomIconAssetReference&)>
customIconAssetStates(const CustomIconAssetStore& store, std::weak_ptr<IconComposerCustomIcons> renderings) {
    return [&store, renderings = std::move(renderings)](const CustomIconAssetReference& reference) {
        if (reference.format != CustomIconAssetFormat::icon) {
            return CustomIconAssetState::ready(store.assetURL(reference));
        }
        const std::shared_ptr<IconComposerCustomIcons> alive = renderings.lock();
        if (!alive) {
            return CustomIconAssetState::unavailable();
        }
        const IconComposerCustomIcons::State state = alive->currentRendering(reference);
        switch (state.kind) {
        case IconComposerCustomIcons::State::Kind::rendering:
            return CustomIconAssetState::loading();
        case IconComposerCustomIcons::State::Kind::failed:
            return CustomIconAssetState::unavailable();
        case IconComposerCustomIcons::State::Kind::ready:
            break;
        }
        // Only the ready kind gets this far; the dereference relies on that kind carrying a file.
        return CustomIconAssetState::ready(*state.file);
    };
}

} // namespace zelmar::app
