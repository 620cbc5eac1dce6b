// A palette window as the application shows one: the window controller on the simulated Mac with
// real Qt panels, whose hosting widgets show root views made by the content factory.

#include "palette/root_view/palette_root_view.h"
#include "palette/window/views/palette_hosting_widget.h"
#include "palette/window/views/qt_palette_window_surfaces.h"

#include "platform/qt/windows/panel.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "support/palette/palette_view_fixture.h"
#include "support/palette/root_view/palette_window_root_views.h"
#include "support/palette/window/palette_window_controller_fixture.h"
#include "support/qt/qt_application.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

// Drives the palette through simulated pointer moves and frames and reads the results back from
// the root view inside the real panel. The controller asks makeSurfaces for its window surfaces,
// which are built on the Qt window stack and take root views from the factory in rootViews. A test
// shows a configuration, finds the view with rootView, and then alternates moveTo with frames,
// since progress and layout are read only after frames have run. TearDown releases surfaces before
// the stack they refer to.
class PaletteWindowContentTest : public PaletteWindowControllerTest {
protected:
    // Qt widgets need an application object to exist first; makeSurfaces, which leads to them, can
    // reach this override only after construction.
    PaletteWindowContentTest() { test_support::qtApplication(); }

    std::unique_ptr<PaletteWindowSurfaces> makeSurfaces() override {
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
        return std::make_unique<views::QtPaletteWindowSurfaces>(*stack, main_, rootViews.factory());
    }

    // The inherited surfaces would outlive stack if left to the destructors, because members of
    // this class go before those of its base. Resetting them here, surfaces first, keeps their
    // reference to *stack valid to the end.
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

    // One pass is one frame: the simulated clock moves on, Qt delivers its pending events, and
    // then the work queued on main_ runs until none is left.
    void frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            advance(ui::kFrameInterval);
            QCoreApplication::processEvents();
            main_.runUntilIdle();
        }
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
    test_support::PaletteWindowRootViews rootViews{clock_, main_, test_support::readSourceArtwork};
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

// A sweep along the palette moves only the magnification pointer: each move reruns the view's
// pointer step, not its whole refresh; a change of what the refresh reads still runs it, and what
// the pointer step hands on follows from it.
TEST_F(PaletteWindowContentTest, APointerSweepRunsOnlyThePointerStepAndOtherChangesTheWholeRefresh) {
    PaletteConfiguration palette = makePalette();
    palette.items = {test_support::pinnedItem(1, PaletteItemKind::folder, "Documents"),
                     test_support::pinnedItem(2, PaletteItemKind::folder, "Pictures"),
                     test_support::pinnedItem(3, PaletteItemKind::trash)};
    palette.clampSectionsToItems();
    palette.appearance.magnificationEnabled = true;
    show(palette);
    PaletteRootView& view = rootView();
    frames(5);
    const Rect target = *controller->panel().trackedTargetFrame();
    moveTo(Point{target.midX(), target.minY() + 20});
    frames(20);
    ASSERT_EQ(view.magnificationProgress(), 1);

    // The counts are taken once the magnification has settled at 1, so refreshes from showing the
    // palette and from the pointer's entry stay out of the comparison.
    const auto refreshes = view.refreshCount();
    const auto pointerRefreshes = view.pointerRefreshCount();
    const PaletteMagnificationLayout before = view.lastLayout()->magnification;
    // The offsets run from -30 at step 1 to +40 at step 8. The sweep must end away from midX,
    // where the earlier layout was taken, for the magnification to differ from it.
    for (int step = 1; step <= 8; ++step) {
        moveTo(Point{target.midX() - 40 + step * 10, target.minY() + 20});
        frames(1);
    }
    EXPECT_EQ(view.refreshCount(), refreshes) << "the pointer alone reruns no refresh";
    EXPECT_GE(view.pointerRefreshCount(), pointerRefreshes + 8);
    EXPECT_NE(view.lastLayout()->magnification, before) << "the magnification follows the pointer";
    EXPECT_EQ(view.magnificationProgress(), 1);

    // The pointer still rests over the palette at midX + 40, so the progress can fall to 0 only
    // through the changed setting.
    palette.appearance.magnificationEnabled = false;
    model->setConfiguration(palette);
    frames(20);
    EXPECT_GT(view.refreshCount(), refreshes);
    EXPECT_EQ(view.magnificationProgress(), 0) << "the pointer step follows what the refresh stored";
}

} // namespace
} // namespace zelmar::testing
