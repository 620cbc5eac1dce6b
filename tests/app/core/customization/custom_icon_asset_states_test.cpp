/*
 * Checks how a lookup built by customIconAssetStates turns an icon reference into a state and a
 * URL. PNG and ICNS assets are ready at once from the store, while icon documents depend on the
 * shared renderings object. One document gets a rendering set on disk, and the test then takes the
 * renderings through start, queued work, stop and release, asking the same lookup at each stage.
 */
#include "app/core/customization/custom_icon_asset_states.h"

#include "app/core/composition/icon_composer_composition.h"
#include "support/items/custom_icon_asset_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::app {
namespace {

using Kind = CustomIconAssetState::Kind;

class CustomIconAssetStatesTest : public testing::CustomIconAssetTest {
protected:
    void writeCurrentSet(const CustomIconAssetReference& asset) const {
        // The image is encoded once and every variant file gets the same bytes, because the test
        // compares states and paths, not pixels.
        static const Bytes png = *platform::linux_host::LinuxImageCodec().encodePNG(
            *ImageRepresentation::filled(1024, 1024, {0, 0, 128, 255}));
        const std::filesystem::path folder = store->renderingDirectoryURL(asset, 26).path();
        for (const IconComposerVariant& variant : IconComposerVariant::allVariants()) {
            writeFile(folder / variant.renderingFileName(), png);
        }
        writeFile(folder / "manifest.txt", IconComposerRenderSet::manifestMarker());
    }
};

// The custom icons as the program composes them, on a simulated Mac without Icon Composer.
TEST_F(CustomIconAssetStatesTest, ImageFilesAreReadyAndIconDocumentsFollowTheirRendering) {
    // This 26 has to agree with the 26 passed to renderingDirectoryURL in writeCurrentSet and in
    // the path check below.
    world->setOSVersion({26, 0, 0});
    std::shared_ptr<IconComposerCustomIcons> renderings =
        composeIconComposerCustomIcons(host, main, clock, queue, *store);
    const auto states = customIconAssetStates(*store, renderings);
    const CustomIconAssetReference png{Uuid::random(), CustomIconAssetFormat::png, false};
    const CustomIconAssetReference icns{Uuid::random(), CustomIconAssetFormat::icns, false};
    const CustomIconAssetReference rendered{Uuid::random(), CustomIconAssetFormat::icon, false};
    const CustomIconAssetReference unrendered{Uuid::random(), CustomIconAssetFormat::icon, false};
    // The set must be on disk before drive() runs the queued work; the other document deliberately
    // gets none.
    writeCurrentSet(rendered);

    for (const CustomIconAssetReference& file : {png, icns}) {
        const CustomIconAssetState state = states(file);
        EXPECT_EQ(state.kind, Kind::ready);
        EXPECT_EQ(state.url, store->assetURL(file));
    }
    EXPECT_EQ(states(rendered).kind, Kind::loading) << "nothing is known before the start";

    renderings->start(std::nullopt);
    // Starting does not settle anything by itself: both documents stay loading until drive() has
    // run the queue.
    EXPECT_EQ(states(rendered).kind, Kind::loading);
    EXPECT_EQ(states(unrendered).kind, Kind::loading);
    drive();
    const CustomIconAssetState ready = states(rendered);
    EXPECT_EQ(ready.kind, Kind::ready);
    EXPECT_EQ(ready.url->path(), store->renderingDirectoryURL(rendered, 26).path() + "/Default.png")
        << "the rendered PNG of the current variant, not the document";
    EXPECT_EQ(states(unrendered).kind, Kind::unavailable) << "no exporter here and no set on disk";

    renderings->stop();
    renderings.reset();
    // The lookup is still callable after the last reference held here is dropped, and image files
    // do not depend on the renderings at all.
    EXPECT_EQ(states(rendered).kind, Kind::unavailable) << "the renderings are gone";
    EXPECT_EQ(states(png).kind, Kind::ready);
}

} // namespace
} // namespace zelmar::app
