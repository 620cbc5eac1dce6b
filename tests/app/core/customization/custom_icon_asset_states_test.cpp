#include "app/core/customization/custom_icon_asset_states.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::app {
namespace {

using Kind = CustomIconAssetState::Kind;
using AssetState = stand_in::IconComposerCustomIcons::AssetState;

TEST(CustomIconAssetStatesTest, ImageFilesAreReadyAndIconDocumentsFollowTheirRenderingForTheIconAppearance) {
    const CustomIconAssetStore store(Url::fileURL("/Assets/", DirectoryHint::isDirectory), {}, nullptr, nullptr,
                                     nullptr);
    auto renderings = std::make_shared<stand_in::IconComposerCustomIcons>();
    IconComposerVariant variant{IconComposerAppearance::dark, std::nullopt};
    const auto states = customIconAssetStates(
        store, renderings, [&variant] { return variant; }, 26);
    const CustomIconAssetReference png{Uuid::random(), CustomIconAssetFormat::png, false};
    const CustomIconAssetReference icns{Uuid::random(), CustomIconAssetFormat::icns, false};
    const CustomIconAssetReference document{Uuid::random(), CustomIconAssetFormat::icon, false};

    for (const CustomIconAssetReference& file : {png, icns}) {
        const CustomIconAssetState state = states(file);
        EXPECT_EQ(state.kind, Kind::ready);
        EXPECT_EQ(state.url, store.assetURL(file));
    }
    const CustomIconAssetState dark = states(document);
    EXPECT_EQ(dark.kind, Kind::ready);
    EXPECT_EQ(dark.url, store.renderingDirectoryURL(document, 26).appendingPathComponent(variant.renderingFileName()))
        << "the rendered PNG of the current variant, not the document";
    variant = IconComposerVariant{};
    EXPECT_NE(states(document).url, dark.url) << "another variant, another rendering";

    renderings->states[document] = AssetState::rendering;
    EXPECT_EQ(states(document).kind, Kind::loading);
    renderings->states[document] = AssetState::failed;
    EXPECT_EQ(states(document).kind, Kind::unavailable);
    renderings->states.erase(document);
    renderings.reset();
    EXPECT_EQ(states(document).kind, Kind::unavailable) << "the renderings are gone";
    EXPECT_EQ(states(png).kind, Kind::ready);
}

} // namespace
} // namespace zelmar::app
