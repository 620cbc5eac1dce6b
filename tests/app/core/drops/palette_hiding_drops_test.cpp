// Drops that arrive while the palette under the pointer hides. A palette the user hides (or that
// auto-hides) keeps its window and view, only ordered out or transparent: the drop lands where the
// user saw the gap. A palette whose display goes away loses its window: the drop is refused and
// nothing changes. Either way no item is lost, half inserted or removed, and no gap is left over for
// the palette's next window.

#include "support/app/palette_drops_fixture.h"

#include "palette_model/palette_presentation.h"

namespace zelmar::app {
namespace {

using platform::DragOperation;

class PaletteHidingDropsTest : public PaletteDropsTest {
protected:
    enum class Hiding { byTheUser, byAutoHide, itsDisplayGoesAway };

    static const char* nameOf(Hiding hiding) {
        switch (hiding) {
        case Hiding::byTheUser:
            return "hidden by the user";
        case Hiding::byAutoHide:
            return "set to auto-hide";
        case Hiding::itsDisplayGoesAway:
            return "its display goes away";
        }
        return "";
    }

    // Whether the palette's window (and so its view) stays.
    static bool keepsItsWindow(Hiding hiding) { return hiding != Hiding::itsDisplayGoesAway; }

    void hide(Hiding hiding) {
        switch (hiding) {
        case Hiding::byTheUser:
            components().central.palettePresentation->setMode(PalettePresentationMode::hidden);
            break;
        case Hiding::byAutoHide: {
            PaletteConfiguration palette = *controller().store().palette(paletteID);
            palette.visibility = PaletteVisibility::autoHide;
            controller().store().updatePalette(palette);
            break;
        }
        case Hiding::itsDisplayGoesAway:
            components().store.displayDirectory->applySnapshots({}, {});
            // The coordinator closes the windows of a display that went away; here the view stands
            // for the window.
            view.reset();
            break;
        }
        executor.runUntilIdle();
        if (view) {
            draw();
        }
    }

    // The palette comes back on its display, in a new window with a new view.
    void showAgain() {
        components().central.palettePresentation->setMode(PalettePresentationMode::normal);
        settleOnTheWorldsDisplays();
        view = components().paletteViews().contentFactory()(model, presentation, [](std::uint64_t) {});
        view->resize(500, 140);
        draw();
    }
};

TEST_F(PaletteHidingDropsTest, AFileDroppedAsThePaletteHidesLandsAtTheGapOrIsRefusedWithNothingLeftOver) {
    for (const Hiding hiding : {Hiding::byTheUser, Hiding::byAutoHide, Hiding::itsDisplayGoesAway}) {
        SCOPED_TRACE(nameOf(hiding));
        const auto [first, second, third] = showThreeItemsEdited();
        const std::vector<std::string> before = storedPaths();
        const std::filesystem::path dropped = makeFile("Dropped.txt");
        const Point gap = afterCentreOf(0);

        EXPECT_EQ(finder().dragFromOtherApplication(finderDrag(gap, {dropped})), DragOperation::copy);
        ASSERT_TRUE(dropState().gap());
        ASSERT_EQ(dropState().gap()->index, 1);
        hide(hiding);
        const platform::DragOperationMask answered = finder().dropFromOtherApplication(finderDrag(gap, {dropped}));
        executor.runUntilIdle();

        if (keepsItsWindow(hiding)) {
            EXPECT_EQ(answered, DragOperation::copy);
            EXPECT_EQ(storedPaths(), (std::vector<std::string>{first.path, dropped.string(), second.path, third.path}))
                << "taken where the gap was";
        } else {
            EXPECT_EQ(answered, DragOperation::none);
            EXPECT_EQ(storedPaths(), before);
        }
        expectNoDropLeftOver();
        showAgain();
        expectNoDropLeftOver();
        EXPECT_TRUE(components().central.zelmarModel->paletteModel(paletteID, record));
    }
}

// The user's own drag of an item within the palette: a window that goes away during the drag, and a
// release far from where it was, never remove the item.
TEST_F(PaletteHidingDropsTest, AnItemReleasedAsItsPaletteHidesMovesToTheGapOrStaysNeverRemoved) {
    for (const Hiding hiding : {Hiding::byTheUser, Hiding::byAutoHide, Hiding::itsDisplayGoesAway}) {
        for (const bool releasedFarAway : {false, true}) {
            SCOPED_TRACE(testing::Message() << nameOf(hiding) << (releasedFarAway ? ", released far away" : ""));
            const auto [first, second, third] = showThreeItemsEdited();
            const std::vector<std::string> before = storedPaths();
            DragSessionRegistry& registry = components().paletteViews().dragSessions();
            startDraggingCell(0);
            ASSERT_TRUE(registry.active());
            draw();
            const Point gap = afterCentreOf(2);
            const Rect cell = root().lastLayout()->toScreen(root().lastLayout()->cells.at(0));
            ASSERT_TRUE(user().moveDrag(gap));

            hide(hiding);
            Point release = gap;
            if (releasedFarAway) {
                release = Point{cell.midX(), cell.maxY() + 300};
                ASSERT_TRUE(user().moveDrag(release));
            }
            ASSERT_TRUE(user().dropDrag(release));
            executor.runUntilIdle();

            if (keepsItsWindow(hiding) && !releasedFarAway) {
                EXPECT_EQ(storedPaths(), (std::vector<std::string>{second.path, third.path, first.path}));
            } else if (keepsItsWindow(hiding)) {
                EXPECT_EQ(storedPaths(), (std::vector<std::string>{second.path, third.path}))
                    << "released past Remove from a palette the user still sees the place of";
            } else {
                EXPECT_EQ(storedPaths(), before) << "nothing of the palette was there to drag away from";
            }
            EXPECT_FALSE(registry.active());
            expectNoDropLeftOver();
            showAgain();
            expectNoDropLeftOver();
        }
    }
}

} // namespace
} // namespace zelmar::app
