/*
 * Tests a monitor that reports the pointer location from three sources: a global subscription, a
 * local event monitor and tracking location changes. The fixture replaces the platform hooks with
 * closures that store the callbacks, so a test fires a source by calling localHandler or
 * locationChanged, or by platform.send. Reported points collect in reported, where enabling
 * already adds the first one.
 */
#include "palette/window/pointer/space_reservation_pointer_monitor.h"

#include "support/palette/window/fake_platform_pointer_monitors.h"

#include <gtest/gtest.h>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

using platform::EventType;
using platform::InputEvent;
using testing::inputEvent;

class SpaceReservationPointerMonitorTest : public ::testing::Test {
protected:
    SpaceReservationPointerMonitorTest() {
        globalMonitor = GlobalPointerMonitor::create(platform.environment(nullptr), main, clock);
        ZelmarVekSpaceReservationPointerMonitor::Environment environment;
        environment.addLocalMonitor = [this](std::uint64_t mask, auto handler) {
            localMask = mask;
            localHandler = std::move(handler);
            // A null token means the platform refused the monitor. The mask and handler are stored
            // before that, so they are set even after a refusal.
            return refuseLocal ? nullptr : std::make_shared<int>(1);
        };
        environment.removeLocalMonitor = [this](auto) { localHandler = nullptr; };
        environment.pointerLocation = [this] { return platform.pointer; };
        environment.observeTrackingLocationChanges = [this](std::function<void()> callback) {
            locationChanged = std::move(callback);
            // A shared_ptr made from null with a deleter still runs that deleter when its last
            // owner lets go, so dropping the token clears the callback. Its get() is null, so it
            // must not be tested for success.
            return std::shared_ptr<void>(nullptr, [this](void*) { locationChanged = nullptr; });
        };
        monitor = ZelmarVekSpaceReservationPointerMonitor::create(*globalMonitor, environment);
        reporting = monitor->pointerLocationChanged().connect([this](Point point) { reported.push_back(point); });
    }

    LogCapture logs{LogLevel::info};
    ManualExecutor main;
    ManualClock clock;
    testing::FakePlatformMonitors platform;
    // The monitor removes its hooks when it goes, so they outlive it.
    std::function<std::optional<InputEvent>(const InputEvent&)> localHandler;
    std::function<void()> locationChanged;
    // Declared before monitor, which is created from a reference to it, so that it is destroyed
    // afterwards.
    std::shared_ptr<GlobalPointerMonitor> globalMonitor;
    std::shared_ptr<ZelmarVekSpaceReservationPointerMonitor> monitor;
    std::uint64_t localMask = 0;
    bool refuseLocal = false;
    std::vector<Point> reported;
    Connection reporting;
};

TEST_F(SpaceReservationPointerMonitorTest, EnablingReportsThePointerOnceAndEveryPathReportsAfterwards) {
    monitor->setEnabled(true);
    monitor->setEnabled(true);
    EXPECT_EQ(reported.size(), 1U);
    // Bits 1 to 7 and 25 to 27: presses, releases and drags of the left, right and other buttons,
    // plus mouseMoved.
    EXPECT_EQ(localMask, 0xE0000FEU);

    platform.pointer = {300, 40};
    platform.send(inputEvent(EventType::mouseMoved));
    const InputEvent local = inputEvent(EventType::leftMouseDown);
    // The handler hands the event back unchanged, so watching it does not swallow it.
    EXPECT_EQ(localHandler(local), local);
    locationChanged();
    EXPECT_EQ(reported, (std::vector<Point>{{10, 10}, {300, 40}, {300, 40}, {300, 40}}));
}

TEST_F(SpaceReservationPointerMonitorTest, AfterDisablingCallbacksOfTheOldGenerationDoNothing) {
    monitor->setEnabled(true);
    // A copy is needed because disabling clears localHandler. The old callback still returns its
    // event but reports nothing, so the count stays at the 1 from enabling.
    const auto staleLocal = localHandler;
    monitor->setEnabled(false);
    EXPECT_TRUE(platform.monitors.empty());
    EXPECT_FALSE(locationChanged);
    const InputEvent local = inputEvent(EventType::leftMouseUp);
    EXPECT_EQ(staleLocal(local), local);
    monitor->trackingLocationChanged();
    EXPECT_EQ(reported.size(), 1U);
}

TEST_F(SpaceReservationPointerMonitorTest, WithoutALocalMonitorItLogsAndKeepsTheGlobalSubscription) {
    refuseLocal = true;
    monitor->setEnabled(true);
    platform.send(inputEvent(EventType::leftMouseDown));
    // One report comes from enabling and one from the press through the global subscription. The
    // logged mask is 0xE0000FE in decimal.
    EXPECT_EQ(reported.size(), 2U);
    EXPECT_EQ(logs.messages("windows"),
              std::vector<std::string>{
                  "Unable to monitor local pointer events for macOS palette space reservation, event mask 234881278"});
}

TEST_F(SpaceReservationPointerMonitorTest, WithoutOnChangeNothingIsReportedButMonitorsComeAndGo) {
    reporting.disconnect();
    monitor->setEnabled(true);
    platform.send(inputEvent(EventType::leftMouseDown));
    EXPECT_FALSE(platform.monitors.empty());
    // Destroying the monitor without disabling it first must end its global subscription, since
    // globalMonitor itself lives on.
    monitor.reset();
    EXPECT_TRUE(platform.monitors.empty());
    EXPECT_TRUE(reported.empty());
}

} // namespace
} // namespace zelmar
