/*
 * Runs the Done button and the first-launch tip through a real coordinator with registered
 * windows. The fixture replaces the two panel factories, so the views the coordinator asks for can
 * be inspected here. The tests change the palette's editing mode on the model, request a layout
 * pass and run the executor until idle before they look at the windows. They cover showing and
 * hiding, the frames an edited palette reports as excluded, and the button's return after a drag.
 */
#include "palette/coordination/panels/companion_panels.h"

#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

// Palette windows with the coordination's Done button and first-launch tip, in the registry.
class WindowCompanionPanelsTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        // The base class comes first, as the factories below use the host and executor it
        // provides. They have to be in place before a test calls startCoordinator().
        PaletteWindowCoordinatorTest::SetUp();
        display = recordOf(1);
        companionPanels.makeDoneEditingButton = [this] {
            return makeDoneEditingButtonPanel(executor, [this] {
                auto view = std::make_unique<RegisteredDoneEditingButtonView>(*host.windowRegistry);
                // The raw pointer is noted before ownership passes to the panel with the return.
                buttons.push_back(view.get());
                return view;
            });
        };
        companionPanels.makeFirstLaunchTip = [this] {
            return makeFirstLaunchTipPanel([this] {
                auto view = std::make_unique<RegisteredFirstLaunchTipView>(*host.windowRegistry, Size{408, 300});
                tips.push_back(view.get());
                return view;
            });
        };
    }

    Uuid display;
    // Not owned: the views belong to their panels, and a pointer is good only as long as its panel
    // lives. The size also tells how often a factory ran, which the tests use to check that one
    // button was made.
    std::vector<RegisteredDoneEditingButtonView*> buttons;
    std::vector<RegisteredFirstLaunchTipView*> tips;
};

TEST_F(WindowCompanionPanelsTest, APaletteInEditModeShowsItsDoneButtonAboveItAndItsTipAboveTheButton) {
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom, 12)});
    startCoordinator();
    const auto palette = model->paletteModel(uuidNumber(1), display);
    // Asked for before editing starts, so that a single layout pass can bring up the button and
    // the tip together.
    palette->requests().setShowsFirstLaunchPopover(true);
    palette->setEditingMode(EditingMode::plain());
    // A layout pass brings every window's companions up to date.
    coordinator->refreshLayout(false);
    executor.runUntilIdle();
    ASSERT_EQ(buttons.size(), 1U);
    // The reference is read again after the button is hidden, which works because hiding keeps the
    // panel and its window.
    const platform::OwnWindow& button = buttons.front()->window();
    ASSERT_TRUE(button.isVisible());
    EXPECT_EQ(buttons.front()->title, DoneEditingButtonTitle::doneEditing);
    const Rect frame = window(uuidNumber(1), display)->panel().window().frame();
    EXPECT_GT(button.frame().minY(), frame.minY()) << "above the bottom palette";
    ASSERT_EQ(tips.size(), 1U);
    ASSERT_TRUE(tips.front()->window().isVisible());
    EXPECT_EQ(tips.front()->arrowEdge, BubbleArrowEdge::bottom);
    // The button's frame has the 4 point margin too: its visible top is maxY − 4, the gap adds 3,
    // and the tip's own margin takes off another 4.
    EXPECT_DOUBLE_EQ(tips.front()->window().frame().minY(), button.frame().maxY() - 4 + 3 - 4);

    buttons.front()->action();
    palette->setEditingMode(std::nullopt);
    // Clearing the editing mode is followed by a pass and an idle run, as when it was set, before
    // the windows are expected to be hidden.
    coordinator->refreshLayout(false);
    executor.runUntilIdle();
    EXPECT_FALSE(button.isVisible());
    EXPECT_FALSE(tips.front()->window().isVisible());
}

TEST_F(WindowCompanionPanelsTest, AnAutoHidingPaletteLeavesAnExclusionFrameOnlyWhileEditedWithItsDoneButton) {
    PaletteConfiguration configuration = spacerPalette(1, display, PaletteEdge::bottom, 12);
    configuration.visibility = PaletteVisibility::autoHide;
    store->setPalettes({configuration});
    startCoordinator();
    // Outside editing an auto-hiding palette reserves no space, so windows may use the whole
    // display.
    EXPECT_TRUE(coordinator->paletteExclusionFrames(display).empty());

    model->paletteModel(uuidNumber(1), display)->setEditingMode(EditingMode::plain());
    coordinator->refreshLayout(false);
    executor.runUntilIdle();
    ASSERT_EQ(buttons.size(), 1U);
    ASSERT_TRUE(buttons.front()->window().isVisible());
    const PaletteWindowController& palette = *window(uuidNumber(1), display);
    // One frame is expected for the pair, not two: the smallest rectangle around the palette as
    // presented and its button.
    const Rect expected = palette.panel().presentedFrame().unionWith(buttons.front()->window().frame());
    EXPECT_EQ(coordinator->paletteExclusionFrames(display), std::vector<Rect>{expected});
}

// The Done button kept out of the way while the palette is dragged is back as the drag ends, also
// after a drag that leaves the palette where it was, which stores nothing new and lays nothing out.
TEST_F(WindowCompanionPanelsTest, ThePalettesDoneButtonIsBackAsADragEndsWhereItBegan) {
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom, 6)});
    startCoordinator();
    model->paletteModel(uuidNumber(1), display)->setEditingMode(EditingMode::plain());
    coordinator->refreshLayout(false);
    executor.runUntilIdle();
    ASSERT_EQ(buttons.size(), 1U);
    const platform::OwnWindow& button = buttons.front()->window();
    ASSERT_TRUE(button.isVisible());
    PaletteWindowController& dragged = *window(uuidNumber(1), display);
    // Taken before the drag, to show afterwards that the palette is back in exactly this place.
    const Rect start = dragged.panel().presentedFrame();
    const Point press{start.midX(), start.midY()};
    {
        // The drag's events wait in the queue for its tracking loop.
        const platform::EventLoop::TrackingScope tracking = host.eventLoop->enterEventTracking();
        // Posted before the drag begins, since beginPaletteDrag() takes its events from the queue
        // while it runs. The palette goes 200 points to the left, returns to the press point and
        // is released there.
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseDragged, Point(press.x - 200, press.y), 2),
                                  false);
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseDragged, press, 3), false);
        host.eventLoop->postEvent(mouse(platform::EventType::leftMouseUp, press, 4), false);
        // The press is handed over directly and is not in the queue. The last arguments put the
        // four events in order: 1 for this press, 2 to 4 for those waiting.
        coordinator->beginPaletteDrag(dragged, mouse(platform::EventType::leftMouseDown, press, 1));
    }
    // Runs what the drag left queued, once event tracking is over.
    executor.runUntilIdle();
    EXPECT_EQ(dragged.panel().presentedFrame(), start);
    EXPECT_TRUE(button.isVisible()) << "the Done button stays hidden after the drag";
}

} // namespace
} // namespace zelmar::test_support
