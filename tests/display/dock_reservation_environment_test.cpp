/*
 * Checks what changes while the Dock's strip is reserved: visible frames grow over the Dock, mask
 * frames are reported, and the Dock monitor answers that there is no Dock. The environment reads
 * live screens, adjusts their snapshots only while active, and signals a change only when a value
 * really differs. The wrapping monitor asks the same environment before it answers, and passes on
 * both reservation changes and native Dock events.
 */
#include "display/dock_reservation_environment.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/dock/sim_dock_private.h"
#include "platform/sim/windows/world_displays.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

DisplaySnapshot screenWith(Rect frame, Rect visible) {
    DisplaySnapshot snapshot;
    snapshot.identity.id = "uuid:A";
    snapshot.directDisplayID = 1;
    snapshot.frame = frame;
    snapshot.visibleFrame = visible;
    snapshot.scale = 2;
    return snapshot;
}

// The side where the Dock sits is moved out to the screen's frame, and the top edge of the visible
// frame is kept. For the first case y goes from 80 to 0 and the height from 869 to 80 + 869 = 949.
// Without a reading the side is inferred: 1850 of 1920 points leave 70 on the right, or on the
// left when x is 70.
TEST(DockReservationEnvironmentTest, VisibleFramesExtendOverTheReservedStrip) {
    const Rect mac(0, 0, 1512, 982);
    const DockNativeSnapshot bottom{2, Rect(200, 0, 1100, 80)};
    EXPECT_EQ(extendingVisibleFrameOverDock(screenWith(mac, Rect(0, 80, 1512, 869)), bottom).visibleFrame,
              Rect(0, 0, 1512, 949));
    const Rect wide(0, 0, 1920, 1080);
    EXPECT_EQ(extendingVisibleFrameOverDock(screenWith(wide, Rect(0, 0, 1850, 1055)), std::nullopt).visibleFrame,
              Rect(0, 0, 1920, 1055));
    EXPECT_EQ(extendingVisibleFrameOverDock(screenWith(wide, Rect(70, 0, 1850, 1055)), std::nullopt).visibleFrame,
              Rect(0, 0, 1920, 1055));
    EXPECT_EQ(extendingVisibleFrameOverDock(screenWith(wide, Rect(0, 0, 1920, 1055)), std::nullopt).visibleFrame,
              Rect(0, 0, 1920, 1055))
        << "the menu bar stays";
    // A Dock published at the top shares its side with the menu bar, so nothing is extended and
    // the visible frame stays 900 high.
    const DisplaySnapshot topDock = extendingVisibleFrameOverDock(screenWith(mac, Rect(0, 0, 1512, 900)),
                                                                  DockNativeSnapshot{1, Rect(0, 950, 1512, 60)});
    EXPECT_EQ(topDock.visibleFrame, Rect(0, 0, 1512, 900));
}

class EnvironmentTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        dockPrivate = std::static_pointer_cast<platform::sim::SimDockPrivate>(host.dockPrivate);
        access = liveNativeAccess(*dockPrivate, *host.screens);
        environment = std::make_unique<ZelmarVekDockReservationEnvironment>(ScreenSource::live(*host.screens), access);
        changeObservation = environment->changed().connect([this] { ++changes; });
        // Keeps each reported list in order, so a test can check the whole sequence and not just
        // the last state.
        maskObservation = environment->maskFramesChanged().connect(
            [this](const std::vector<Rect>& frames) { masks.push_back(frames); });
    }

    std::shared_ptr<platform::sim::SimDockPrivate> dockPrivate;
    DockNativeAccess access;
    std::unique_ptr<ZelmarVekDockReservationEnvironment> environment;
    int changes = 0;
    std::vector<std::vector<Rect>> masks;
    Connection changeObservation;
    Connection maskObservation;
};

// Seven mask calls give five reports. The repeated {a, b} and the last empty list change nothing
// and stay silent. The temporary frame is kept apart from the regular ones and appended after
// them, so clearing the regular list does not remove it.
TEST_F(EnvironmentTest, ChangesAreReportedOnceAndOnlyWhenValuesDiffer) {
    environment->setActive(true);
    environment->setActive(true);
    EXPECT_EQ(changes, 1);

    const Rect a(0, 0, 10, 10), b(10, 0, 10, 10), c(20, 0, 10, 10);
    environment->setMaskFrames({a, b});
    environment->setMaskFrames({a, b});
    environment->setTemporaryMaskFrame(c);
    EXPECT_EQ(environment->allMaskFrames(), (std::vector<Rect>{a, b, c}));
    environment->setTemporaryMaskFrame(std::nullopt);
    environment->setMaskFrames({});
    environment->setTemporaryMaskFrame(c);
    environment->setMaskFrames({});
    EXPECT_EQ(masks, (std::vector<std::vector<Rect>>{{a, b}, {a, b, c}, {a, b}, {}, {c}}));
}

TEST_F(EnvironmentTest, AdjustedSnapshotsFollowTheReservation) {
    const std::vector<DisplaySnapshot> live = liveSnapshots(*host.screens);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(environment->adjustedSnapshots(), live);
    // While inactive the snapshots pass through untouched, and the private Dock function is not
    // even called.
    EXPECT_EQ(world->calls().count("DockPrivate.dockRectWithOrientation"), 0u);

    environment->setActive(true);
    const std::vector<DisplaySnapshot> adjusted = environment->adjustedSnapshots();
    ASSERT_EQ(adjusted.size(), 1u);
    EXPECT_EQ(adjusted[0].visibleFrame, Rect(0, 0, 1440, 900 - 24));
    // Only the visible frame may differ. Frame and identity must stay the same, or the adjusted
    // display would look like another one.
    EXPECT_EQ(adjusted[0].frame, live[0].frame);
    EXPECT_EQ(adjusted[0].identity, live[0].identity);
}

TEST_F(EnvironmentTest, TheReservationMonitorHidesTheDockWhileActive) {
    ZelmarVekReservationDockMonitor monitor(
        std::make_unique<DockPositionMonitor>(access, *dockPrivate, *host.screens, executor), *environment);
    int monitorChanges = 0;
    const Connection counting = monitor.changed().connect([&] { ++monitorChanges; });
    // The monitor does not observe the environment by itself; whoever owns both has to forward the
    // change through notifyChange(), as done here.
    changeObservation = environment->changed().connect([&] { monitor.notifyChange(); });
    monitor.setMonitoring(true);

    const DisplaySnapshot primary = liveSnapshots(*host.screens)[0];
    const auto plain = monitor.currentGeometry(primary);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->position, DockPosition::bottom);

    environment->setActive(true);
    EXPECT_EQ(monitor.currentGeometry(primary), std::nullopt);
    environment->setActive(false);
    EXPECT_EQ(monitor.currentGeometry(primary), plain);
    // One change for switching the reservation on and one for switching it off.
    EXPECT_EQ(monitorChanges, 2);

    dockPrivate->postAvailableBoundsChanged();
    executor.runUntilIdle();
    // The third change comes from the wrapped position monitor, whose event is passed on after the
    // executor has run.
    EXPECT_EQ(monitorChanges, 3);
}

} // namespace
} // namespace zelmar
