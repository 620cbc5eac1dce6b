/*
 * Checks the probe that finds full-screen spaces through small windows of its own, one for a
 * display. The frame calculation is tested as a pure function; the rest runs against a simulated
 * window world. Asking for the full-screen displays also brings the probe's windows in line with
 * the given frames, so the tests make that query before they look a window up. Space changes reach
 * the handler given to start only when the executor runs.
 */
#include "dock/presentation/presentation/zelmar_vek_full_screen_space_probe.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_windows.h"

namespace zelmar {
namespace {

using platform::sim::SimWorldTest;

class FullScreenSpaceProbeTest : public SimWorldTest {
protected:
    // Built on first use, so the registry and the server are taken from host in the test body and
    // not while the fixture is being constructed.
    ZelmarVekFullScreenSpaceProbe& probe() {
        if (!probe_) {
            probe_ = std::make_unique<ZelmarVekFullScreenSpaceProbe>(*host.windowRegistry, *host.windowServer);
        }
        return *probe_;
    }

    const Uuid display = Uuid::random();
    const std::map<Uuid, Rect> frames = {{display, Rect(0, 0, 1440, 900)}};
    std::unique_ptr<ZelmarVekFullScreenSpaceProbe> probe_;
};

TEST(FullScreenSpaceProbeFrame, TheWindowSitsOnWholePointsAtTheCentre) {
    // A one-point window centred on (960, 540) would start at (959.5, 539.5), which becomes (959,
    // 539). With the display shifted by half a point the start is exactly (960, 540) and stays as
    // it is.
    EXPECT_EQ(ZelmarVekFullScreenSpaceProbe::probeFrame(Rect(0, 0, 1920, 1080)), Rect(959, 539, 1, 1));
    EXPECT_EQ(ZelmarVekFullScreenSpaceProbe::probeFrame(Rect(0.5, 0.5, 1920, 1080)), Rect(960, 540, 1, 1));
}

TEST_F(FullScreenSpaceProbeTest, ADisplayShowingAFullScreenSpaceIsReportedAndItsChangeHeard) {
    int changes = 0;
    probe().start([&] { ++changes; });
    EXPECT_TRUE(probe().fullScreenDisplayIDs(frames).empty());
    const platform::WindowNumber window = probe().window(display);
    // Zero is the answer for a display that has no probe window.
    ASSERT_NE(window, 0U);
    const std::optional<platform::sim::SimWindow> registered = world->windows().window(window);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->collectionBehavior, ZelmarVekFullScreenSpaceProbe::kCollectionBehavior);
    EXPECT_EQ(registered->level, host.windowServer->dockWindowLevel());
    EXPECT_TRUE(registered->ignoresMouseEvents);

    ASSERT_TRUE(world->windows().setFullScreenSpace(1, true));
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(probe().fullScreenDisplayIDs(frames), std::set<Uuid>{display});

    world->windows().setFullScreenSpace(1, false);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(probe().fullScreenDisplayIDs(frames).empty());
}

TEST_F(FullScreenSpaceProbeTest, WindowsMadeBeforeStartAreObservedOnceItStartsAndASecondStartKeepsTheFirstHandler) {
    (void)probe().fullScreenDisplayIDs(frames);
    EXPECT_FALSE(probe().isObserving(display));
    int first = 0;
    int second = 0;
    probe().start([&] { ++first; });
    // The second start is ignored, so its handler stays at zero while the first one hears the
    // change.
    probe().start([&] { ++second; });
    EXPECT_TRUE(probe().isObserving(display));
    world->windows().setFullScreenSpace(1, true);
    executor.runUntilIdle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(FullScreenSpaceProbeTest, AMovedDisplayKeepsItsWindowAndAGoneOneLosesIt) {
    probe().start([] {});
    (void)probe().fullScreenDisplayIDs(frames);
    const platform::WindowNumber window = probe().window(display);
    (void)probe().fullScreenDisplayIDs({{display, Rect(0, 0, 1920, 1080)}});
    // A new frame for a known display must keep the window number, which shows that the window was
    // not closed and made again.
    EXPECT_EQ(probe().window(display), window);
    ASSERT_TRUE(world->windows().window(window));
    EXPECT_EQ(world->windows().window(window)->frame.size, (Size{1, 1}));

    // A display absent from the frames loses its window and its observation in the same query.
    EXPECT_TRUE(probe().fullScreenDisplayIDs({}).empty());
    EXPECT_EQ(probe().window(display), 0U);
    EXPECT_FALSE(probe().isObserving(display));
    EXPECT_FALSE(world->windows().window(window));
}

TEST_F(FullScreenSpaceProbeTest, StopClosesEveryWindowAndHearsNoMore) {
    int changes = 0;
    probe().start([&] { ++changes; });
    (void)probe().fullScreenDisplayIDs(frames);
    const platform::WindowNumber window = probe().window(display);
    probe().stop();
    EXPECT_FALSE(world->windows().window(window));
    world->windows().setFullScreenSpace(1, true);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace zelmar
