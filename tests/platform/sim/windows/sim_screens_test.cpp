/*
 * Changes the simulated displays through world->displays() and reads the outcome through
 * host.screens, as an application would. Attaching, moving and detaching show at once, while a
 * burst is queued and plays when the executor, or the clock too if it has an interval, is run. The
 * Dock takes part because the visible frame of a screen depends on which display holds it.
 */
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_displays.h"

namespace zelmar::platform::sim {
namespace {

using SimScreensTest = SimWorldTest;

// Vendor and model are the same for each display made here, so two with equal serials differ by
// id, by the name made from it, and by frame.
SimDisplay display(DisplayID id, Rect frame, std::uint32_t serial = 0) {
    SimDisplay result;
    result.id = id;
    result.name = "Display " + std::to_string(id);
    result.frame = frame;
    result.vendor = 0x10AC;
    result.model = 0xA0C4;
    result.serial = serial;
    return result;
}

TEST_F(SimScreensTest, TheDefaultScreenHasItsIdentityFrameAndVisibleFrame) {
    const std::vector<ScreenInfo> screens = host.screens->screens();
    ASSERT_EQ(screens.size(), 1u);
    const ScreenInfo& screen = screens[0];
    EXPECT_EQ(screen.displayID, 1u);
    EXPECT_EQ(screen.localizedName, "Built-in Display");
    EXPECT_EQ(screen.uuidText, "37D8832A-2D66-02CA-B9F7-8F30A301B230");
    EXPECT_TRUE(screen.isBuiltIn);
    EXPECT_EQ(screen.frame, Rect(0, 0, 1440, 900));
    // The visible frame gives up 24 points at the top and the Dock's depth at the bottom.
    // menuBarHeight below answers 23, one less than that inset.
    EXPECT_EQ(screen.visibleFrame, Rect(0, dockDepth(48), 1440, 900 - 24 - dockDepth(48)));
    EXPECT_EQ(menuBarHeight(screen), 23);
    EXPECT_EQ(host.screens->mainDisplayID(), 1u);
}

// The display keeps id 2 and serial 77 through the three changes, so it can be looked up
// afterwards by the same number.
TEST_F(SimScreensTest, IdentityLastsThroughMovesResizesAndScaleChanges) {
    world->displays().attach(display(2, Rect(1440, 0, 1920, 1080), 77));
    world->displays().move(2, Point{-1920, 0});
    world->displays().resize(2, Size{2560, 1440});
    world->displays().setScale(2, 2);
    const std::optional<ScreenInfo> moved = host.screens->screen(2);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->frame, Rect(-1920, 0, 2560, 1440));
    EXPECT_EQ(moved->backingScale, 2);
    EXPECT_EQ(moved->serial, 77u);
    EXPECT_EQ(moved->visibleFrame, Rect(-1920, 0, 2560, 1440 - 24)) << "the Dock is on the other display";
    // Frames count upwards from the primary's lower edge, display bounds downwards from its top.
    // The upper edge lies at 1440 and the primary is 900 high, so y is 900 - 1440 = -540.
    EXPECT_EQ(host.screens->displayBounds(2), Rect(-1920, 900 - 1440, 2560, 1440));
}

// Vendor, model and serial are equal, which leaves the display ID to tell the two apart.
TEST_F(SimScreensTest, IdenticalTwinsKeepDistinctDisplayIDs) {
    world->displays().attach(display(2, Rect(1440, 0, 1920, 1080), 5));
    world->displays().attach(display(3, Rect(3360, 0, 1920, 1080), 5));
    const auto first = host.screens->screen(2);
    const auto second = host.screens->screen(3);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->vendor, second->vendor);
    EXPECT_EQ(first->serial, second->serial);
    EXPECT_NE(first->displayID, second->displayID);
}

TEST_F(SimScreensTest, HalfIdentifiedScreensSettleLater) {
    world->displays().attach(display(2, Rect(1440, 0, 1920, 1080), 9));
    world->displays().partialIdentity(2);
    // Read by its place in the list, since looking it up by number fails once the number is
    // withheld.
    ScreenInfo screen = host.screens->screens()[1];
    EXPECT_EQ(screen.displayID, 2u);
    EXPECT_EQ(screen.uuidText, std::nullopt);
    EXPECT_FALSE(isKnownDisplayNumber(screen.vendor));
    EXPECT_EQ(screen.localizedName, "");

    world->displays().withholdNumber(2);
    EXPECT_EQ(host.screens->screens()[1].displayID, std::nullopt);
    // The screen is still listed, but without a number a lookup by ID cannot find it.
    EXPECT_FALSE(host.screens->screen(2).has_value());

    // Brings back the number, the serial and the name together.
    world->displays().settleIdentity(2);
    screen = host.screens->screens()[1];
    EXPECT_EQ(screen.displayID, 2u);
    EXPECT_EQ(screen.serial, 9u);
    EXPECT_EQ(screen.localizedName, "Display 2");
}

TEST_F(SimScreensTest, ABurstIsSeenStateByStateIncludingAnEmptyList) {
    std::vector<std::size_t> counts;
    // The handler reads the list during the signal, so a burst reported once at its end would give
    // a single count and not 0, 1, 2.
    Connection listening =
        host.screens->screenParametersChanged().connect([&] { counts.push_back(host.screens->screens().size()); });
    const SimDisplay builtIn = world->displays().list().front();
    const SimDisplay external = display(2, Rect(1440, 0, 1920, 1080));
    world->displays().burst({{}, {external}, {builtIn, external}});
    EXPECT_EQ(host.screens->screens().size(), 1u) << "nothing changes before the executor runs";
    executor.runUntilIdle();
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1, 2}));
}

TEST_F(SimScreensTest, ABurstWithAnIntervalPlaysOnTheClock) {
    std::vector<std::size_t> counts;
    Connection listening =
        host.screens->screenParametersChanged().connect([&] { counts.push_back(host.screens->screens().size()); });
    // The interval also comes before the first state: nothing at 0 ms, the empty list at 500 ms,
    // the one display at 1000 ms.
    world->displays().burst({{}, {world->displays().list().front()}}, std::chrono::milliseconds(500));
    executor.runUntilIdle();
    EXPECT_TRUE(counts.empty());
    clock.advance(std::chrono::milliseconds(500), executor);
    EXPECT_EQ(counts, (std::vector<std::size_t>{0}));
    clock.advance(std::chrono::milliseconds(500), executor);
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1}));
}

TEST_F(SimScreensTest, TheDockFollowsThePrimaryWhenItsDisplayGoes) {
    world->displays().attach(display(2, Rect(1440, 0, 1920, 1080)));
    world->dock().move(2, DockEdge::bottom);
    // With the Dock on display 2 the primary loses just the top inset: 900 - 24 = 876.
    EXPECT_EQ(host.screens->screen(1)->visibleFrame, Rect(0, 0, 1440, 876));
    world->displays().detach(2);
    // Detaching its display moves the Dock to the one that is left, whose visible frame shrinks at
    // once.
    EXPECT_EQ(world->dock().display(), 1u);
    EXPECT_EQ(host.screens->screen(1)->visibleFrame.minY(), dockDepth(48));
    // With no display at all the Dock has no place, there is no primary, and the main display ID
    // is 0.
    world->displays().replaceAll({});
    EXPECT_FALSE(world->dock().placement().has_value());
    EXPECT_FALSE(host.screens->primary().has_value());
    EXPECT_EQ(host.screens->mainDisplayID(), 0u);
}

} // namespace
} // namespace zelmar::platform::sim
