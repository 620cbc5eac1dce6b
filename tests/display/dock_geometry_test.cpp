/*
 * Checks how a Dock edge and rectangle are worked out for a screen, first as plain arithmetic and
 * then through a monitor over the simulated Mac. A published reading is used where it touches the
 * screen; otherwise the edge is inferred from the gap between frame and visible frame, and no
 * rectangle is given. The monitor adds caching, event handling and logging: while it is
 * monitoring, one reading serves until the next Dock event, and a burst of events becomes one
 * change on the executor. The last tests make the private calls fail and expect an inferred
 * answer, a log line, or both.
 */
#include "display/dock_geometry.h"
#include "display/dock_position_monitor.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/dock/sim_dock_private.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_displays.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar {
namespace {

// The reading spans x 200 to 1300 and y 0 to 80. It lies on the first screen's bottom edge, so
// that screen gets both the edge and the rectangle.
TEST(DockGeometryTest, PublishedReadingsCountOnlyWhereTheyTouchTheScreen) {
    const DockNativeSnapshot bottom{2, Rect(200, 0, 1100, 80)};
    EXPECT_EQ(dockGeometry(bottom, Rect(0, 0, 1512, 982), Rect(0, 80, 1512, 869)),
              (DockGeometry{DockPosition::bottom, Rect(200, 0, 1100, 80)}));
    // A screen to the right: no overlap along x, so its own frames decide.
    EXPECT_EQ(dockGeometry(bottom, Rect(1512, 0, 1920, 1080), Rect(1512, 0, 1920, 1056)), std::nullopt);
    // Here 1920 - 1850 = 70 points are missing on the right, so the edge is inferred. The
    // rectangle stays empty because a visible frame tells where the Dock is, not how long it is.
    // In the case above only the top 24 points are missing, which gives no Dock at all.
    EXPECT_EQ(dockGeometry(bottom, Rect(1512, 0, 1920, 1080), Rect(1512, 0, 1850, 1056)),
              (DockGeometry{DockPosition::right, std::nullopt}));
}

// Codes 1 to 4 stand for top, bottom, left and right, and other codes give no position. The code
// alone is not enough: the rectangle must also reach that edge. The top one ends at 950 + 80 =
// 1030, beyond 982; the left one starts at -10; the right one ends at 1450 + 80 = 1530, beyond
// 1512.
TEST(DockGeometryTest, OrientationCodes) {
    const Rect screen(0, 0, 1512, 982);
    EXPECT_EQ(nativePosition(1, Rect(200, 950, 1100, 80), screen), DockPosition::top);
    EXPECT_EQ(nativePosition(3, Rect(-10, 100, 80, 700), screen), DockPosition::left);
    EXPECT_EQ(nativePosition(4, Rect(1450, 100, 80, 700), screen), DockPosition::right);
    EXPECT_EQ(nativePosition(0, Rect(200, 0, 1100, 80), screen), std::nullopt);
    EXPECT_EQ(nativePosition(5, Rect(200, 0, 1100, 80), screen), std::nullopt);
    EXPECT_EQ(nativePosition(2, Rect(200, 10, 1100, 80), screen), std::nullopt) << "above the bottom edge";
}

// Each gap is the distance between the two frames on one side: 64 on the left, 70 at the bottom,
// 1512 - 1450 = 62 on the right. The gap of 982 - 949 = 33 at the top is in all of them and is put
// down to the menu bar, so a Dock at the top cannot be found this way.
TEST(DockGeometryTest, InferenceFromVisibleFrames) {
    const Rect frame(0, 0, 1512, 982);
    EXPECT_EQ(inferredDockPosition(frame, Rect(0, 0, 1512, 949)), std::nullopt) << "menu bar only; never top";
    EXPECT_EQ(inferredDockPosition(frame, Rect(64, 0, 1448, 949)), DockPosition::left);
    EXPECT_EQ(inferredDockPosition(frame, Rect(0, 70, 1512, 879)), DockPosition::bottom);
    EXPECT_EQ(inferredDockPosition(frame, Rect(0, 0, 1450, 949)), DockPosition::right);
    EXPECT_EQ(dockGeometry(std::nullopt, frame, Rect(64, 0, 1448, 949)),
              (DockGeometry{DockPosition::left, std::nullopt}));
}

TEST(DockGeometryTest, NullAndInfiniteReadingsFallBackToInference) {
    constexpr double huge = std::numeric_limits<double>::max();
    const Rect frame(0, 0, 1512, 982);
    // The second rectangle runs from -max/2 to +max/2 on both axes and would overlap any screen,
    // so an overlap test alone would accept it as a Dock. Both readings must be dropped, leaving
    // the 70 point gap at the bottom to decide.
    for (const Rect& reading : {Rect::null(), Rect(-huge / 2, -huge / 2, huge, huge)}) {
        EXPECT_EQ(dockGeometry(DockNativeSnapshot{2, reading}, frame, Rect(0, 70, 1512, 879)),
                  (DockGeometry{DockPosition::bottom, std::nullopt}));
    }
}

// A private-call stand-in with a fixed reading, for the conversion arithmetic.
class FixedDockPrivate final : public platform::DockPrivate {
public:
    bool hasDockRectFunctions() override { return true; }
    std::uint32_t mainConnectionID() override { return 1; }
    platform::DockRectReading dockRectWithOrientation(std::uint32_t) override {
        // The rectangle is measured from the top of the main display, with y growing downwards,
        // while the screens below use a bottom-left origin.
        return {0, Rect(200, 902, 1100, 80), 2};
    }
    Installation installAvailableBoundsHandler(AvailableBoundsHandler, void*) override { return {}; }
    platform::OSStatus removeAvailableBoundsHandler(EventHandlerRef) override { return 0; }
};

class FixedScreens final : public platform::Screens {
public:
    std::vector<platform::ScreenInfo> screens() const override {
        platform::ScreenInfo main;
        main.displayID = 1;
        main.frame = Rect(0, 0, 1512, 982);
        main.visibleFrame = Rect(0, 80, 1512, 869);
        return {main};
    }
    Signal<>& screenParametersChanged() override { return changed_; }

private:
    Signal<> changed_;
};

// The flip is height - y - rectangle height: 982 - 902 - 80 = 0, so the Dock lands on the bottom
// edge. Without it y would stay 902 and code 2 would no longer match the bottom.
TEST(DockGeometryTest, PublishedRectanglesAreFlippedWithTheMainDisplayHeight) {
    FixedDockPrivate dockPrivate;
    FixedScreens screens;
    const DockNativeAccess access = liveNativeAccess(dockPrivate, screens);
    EXPECT_EQ(access.read(), (DockNativeSnapshot{2, Rect(200, 0, 1100, 80)}));
    EXPECT_EQ(currentDockGeometry(access, screens.screens()[0]),
              (DockGeometry{DockPosition::bottom, Rect(200, 0, 1100, 80)}));
}

class DockMonitorTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        dockPrivate = std::static_pointer_cast<platform::sim::SimDockPrivate>(host.dockPrivate);
    }

    std::unique_ptr<DockPositionMonitor> makeMonitor() {
        auto monitor = std::make_unique<DockPositionMonitor>(liveNativeAccess(*dockPrivate, *host.screens),
                                                             *dockPrivate, *host.screens, executor);
        // The connections are collected in the fixture, which counts the changes of whichever
        // monitor a test makes.
        changeCounting += monitor->changed().connect([this] { ++changes; });
        return monitor;
    }

    // The visible frame is left unset, since the monitor finds the screen's frames by display ID.
    DisplaySnapshot primarySnapshot() const {
        DisplaySnapshot snapshot;
        snapshot.directDisplayID = 1;
        snapshot.frame = Rect(0, 0, 1440, 900);
        return snapshot;
    }

    // Counts the calls that really reached the private function, which is how the tests tell a
    // cached answer from a new reading.
    std::size_t readings() const { return world->calls().count("DockPrivate.dockRectWithOrientation"); }

    void attachSecondDisplay() {
        platform::sim::SimDisplay second;
        second.id = 2;
        second.name = "Studio";
        second.frame = Rect(1440, 0, 1920, 1080);
        world->displays().attach(second);
        executor.runUntilIdle();
    }

    std::shared_ptr<platform::sim::SimDockPrivate> dockPrivate;
    int changes = 0;
    ScopedConnections changeCounting;
};

TEST_F(DockMonitorTest, TheSimulatedDockIsReadForEachScreen) {
    attachSecondDisplay();
    auto monitor = makeMonitor();
    const auto placement = world->dock().placement();
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(monitor->currentGeometry(primarySnapshot()),
              (DockGeometry{DockPosition::bottom, placement->layout.frame}));

    world->dock().move(2, platform::sim::DockEdge::left);
    executor.runUntilIdle();
    // Only the display ID is filled in, and the answer still has the right edge and rectangle, so
    // the frames come from the live screens and not from this snapshot.
    DisplaySnapshot second;
    second.directDisplayID = 2;
    const auto moved = world->dock().placement();
    EXPECT_EQ(monitor->currentGeometry(second), (DockGeometry{DockPosition::left, moved->layout.frame}));
    EXPECT_EQ(monitor->currentGeometry(primarySnapshot()), std::nullopt) << "the primary shows only its menu bar";
}

TEST_F(DockMonitorTest, BurstsOfEventsGiveOneChangeAndANewReading) {
    auto monitor = makeMonitor();
    monitor->setMonitoring(true);
    monitor->currentGeometry(primarySnapshot());
    monitor->currentGeometry(primarySnapshot());
    EXPECT_EQ(readings(), 1u) << "one reading serves until the next event";

    dockPrivate->postAvailableBoundsChanged();
    dockPrivate->postAvailableBoundsChanged();
    // Events only schedule the change. It is signalled once the executor runs, which is what lets
    // the two posts above collapse into one.
    EXPECT_EQ(changes, 0);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    monitor->currentGeometry(primarySnapshot());
    EXPECT_EQ(readings(), 2u);
}

TEST_F(DockMonitorTest, WithoutMonitoringNothingIsSignalledAndEveryCallReads) {
    auto monitor = makeMonitor();
    monitor->setMonitoring(true);
    dockPrivate->postAvailableBoundsChanged();
    // Switched off between the event and the executor's run, so the change is already scheduled
    // and has to be withdrawn.
    monitor->setMonitoring(false);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0) << "the pending change was cancelled";
    EXPECT_EQ(dockPrivate->installedHandlerCount(), 0u);

    dockPrivate->postAvailableBoundsChanged();
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
    monitor->currentGeometry(primarySnapshot());
    monitor->currentGeometry(primarySnapshot());
    // A cached reading is only valid while events can invalidate it. With monitoring off there are
    // none, so two calls make two readings.
    EXPECT_EQ(readings(), 2u);
}

TEST_F(DockMonitorTest, MissingPrivateFunctionsFallBackToInferenceAndSayItOnce) {
    // The fault is set before the monitor exists, so the functions are missing from its first use
    // on. Two calls then give one log line and no reading.
    world->faults().on("DockPrivate.resolve", "SLSGetDockRectWithOrientation");
    LogCapture logs;
    auto monitor = makeMonitor();
    const auto geometry = monitor->currentGeometry(primarySnapshot());
    monitor->currentGeometry(primarySnapshot());
    EXPECT_EQ(geometry, (DockGeometry{DockPosition::bottom, std::nullopt}));
    EXPECT_EQ(logs.messages("dock"), std::vector<std::string>{"Published Dock geometry interfaces are unavailable"});
    EXPECT_EQ(readings(), 0u);
}

TEST_F(DockMonitorTest, AFailingReadingIsLoggedAndInferred) {
    world->faults().on("DockPrivate.dockRectWithOrientation").fail(Error::osStatus(1001));
    LogCapture logs;
    auto monitor = makeMonitor();
    // The error status makes the reading unusable, so the edge comes from the visible frame and
    // the rectangle is empty.
    EXPECT_EQ(monitor->currentGeometry(primarySnapshot()), (DockGeometry{DockPosition::bottom, std::nullopt}));
    EXPECT_EQ(logs.messages("dock"),
              std::vector<std::string>{"Reading published Dock geometry failed with status 1001"});
}

TEST_F(DockMonitorTest, HandlerStatusesAreLogged) {
    world->faults().on("DockPrivate.installAvailableBoundsHandler").fail(Error::osStatus(-50));
    LogCapture logs;
    auto monitor = makeMonitor();
    monitor->setMonitoring(true);
    // A failed registration leaves the monitor off instead of half on, so the later call to
    // setMonitoring(true) tries again. The log below holds a single -50 line, so that second
    // attempt goes through.
    EXPECT_FALSE(monitor->isMonitoring());
    dockPrivate->postAvailableBoundsChanged();
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(monitor->currentGeometry(primarySnapshot())->position, DockPosition::bottom) << "still answers";

    monitor->setMonitoring(true);
    world->faults().on("DockPrivate.deliverWithoutContext");
    dockPrivate->postAvailableBoundsChanged();
    // The executor is not run after the last post, so this message is written during delivery
    // itself.
    EXPECT_EQ(logs.messages("dock"),
              (std::vector<std::string>{"Registering Dock position event handler failed with OSStatus -50",
                                        "Dock position event arrived without its observer context"}));
}

TEST_F(DockMonitorTest, AHandlerLeftInstalledNeverReachesAGoneMonitor) {
    LogCapture logs;
    auto monitor = makeMonitor();
    monitor->setMonitoring(true);
    // With removal failing, the handler is still installed after the monitor is destroyed, as the
    // count of 1 shows. The Dock move then delivers an event to it, which has to end in a log line
    // without touching the destroyed monitor.
    world->faults().on("DockPrivate.removeAvailableBoundsHandler").fail(Error::osStatus(-9876));
    monitor.reset();
    ASSERT_EQ(dockPrivate->installedHandlerCount(), 1u);

    world->dock().move(1, platform::sim::DockEdge::right);
    executor.runUntilIdle();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(logs.messages("dock"),
              (std::vector<std::string>{"Removing Dock position event handler failed with OSStatus -9876",
                                        "Dock position event arrived without its observer context"}));
}

} // namespace
} // namespace zelmar
