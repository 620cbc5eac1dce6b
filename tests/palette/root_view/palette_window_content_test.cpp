// A palette window as the application shows one: the window controller on the simulated Mac with
// real Qt panels, whose hosting widgets show root views made by the content factory.

#include "palette/root_view/palette_root_view.h"
#include "palette/window/views/palette_hosting_widget.h"
#include "palette/window/views/qt_palette_window_surfaces.h"

#include "icons/cache/item_icon_cache.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_image_codec.h"
#include "platform/qt/qt_text_measurement.h"
#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "support/palette/palette_view_fixture.h"
#include "support/palette/window/palette_window_controller_fixture.h"
#include "support/qt/fake_system_appearance.h"
#include "support/qt/qt_application.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

class PaletteWindowContentTest : public PaletteWindowControllerTest {
protected:
    PaletteWindowContentTest() { test_support::qtApplication(); }

    std::unique_ptr<PaletteWindowSurfaces> makeSurfaces() override {
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
        return std::make_unique<views::QtPaletteWindowSurfaces>(
            *stack, main_,
            [this](const std::shared_ptr<PaletteModel>& model,
                   const std::shared_ptr<PaletteWindowFramePresentation>& presentation) {
                PaletteRootViewServices services;
                services.items.animator = &animator;
                services.items.mainExecutor = &main_;
                services.items.iconCache = icons.get();
                services.items.measurement = &measurement;
                services.items.symbols = &symbols;
                PaletteRootViewInputs inputs;
                inputs.model = model;
                inputs.dropState = std::make_shared<PaletteDropState>();
                inputs.presentation = presentation;
                auto view = std::make_unique<PaletteRootView>(std::move(services), std::move(inputs));
                view->setEnvironment(environment);
                return view;
            });
    }

    void TearDown() override {
        PaletteWindowControllerTest::TearDown();
        surfaces.reset();
        stack.reset();
    }

    PaletteRootView& rootView() {
        auto& window = dynamic_cast<const platform::qt::Panel&>(panelWindow()).widget();
        auto& hosting = dynamic_cast<views::PaletteHostingWidget&>(window);
        return dynamic_cast<PaletteRootView&>(*hosting.content());
    }

    void frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            advance(ui::kFrameInterval);
            QCoreApplication::processEvents();
            main_.runUntilIdle();
        }
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
    ui::Animator animator{clock_, main_};
    test_support::FakeSystemAppearance appearance;
    std::shared_ptr<ui::Environment> environment = std::make_shared<ui::Environment>(appearance, 1);
    platform::qt::QtTextMeasurement measurement;
    ui::SymbolCatalog symbols;
    std::shared_ptr<platform::linux_host::LinuxFileSystem> files =
        std::make_shared<platform::linux_host::LinuxFileSystem>();
    std::unique_ptr<ItemIconCache> icons = std::make_unique<ItemIconCache>(ItemIconCacheServices{
        files, std::make_shared<platform::linux_host::LinuxBundles>(files),
        std::make_shared<platform::linux_host::LinuxImageCodec>(), test_support::readSourceArtwork, &main_, &main_});
};

TEST_F(PaletteWindowContentTest, ThePaletteWindowShowsItsRootViewWhichMagnifiesUnderThePointer) {
    PaletteConfiguration palette = plainPalette();
    palette.items = {test_support::pinnedItem(1, PaletteItemKind::folder, "Documents"),
                     test_support::pinnedItem(2, PaletteItemKind::trash)};
    palette.clampSectionsToItems();
    palette.appearance.magnificationEnabled = true;
    show(palette);
    PaletteRootView& view = rootView();
    frames(5);
    ASSERT_TRUE(view.lastLayout());
    EXPECT_EQ(view.lastLayout()->cells.size(), 2u);

    const Rect target = *controller->panel().trackedTargetFrame();
    moveTo(Point{target.midX(), target.minY() + 20});
    frames(20);
    EXPECT_EQ(view.magnificationProgress(), 1) << "the pointer over the palette magnifies it";
    moveTo(Point{target.midX(), 600});
    frames(20);
    EXPECT_EQ(view.magnificationProgress(), 0);
}

} // namespace
} // namespace zelmar::testing
