/*
 * Tests how palette frames are shared with a companion program through a preferences list and a
 * notification. Updates are sorted and published while the companion runs, at most once per
 * throttle period, with the latest one held until the period ends. The fixture replaces the
 * surroundings with a memory store, a flag for the running companion and a list of posted names,
 * and moves time by hand. Starting publishes an empty list when the companion is there, so most
 * tests let that period pass before they count.
 */
#include "app/core/shell/paravel_coordination.h"

#include "support/app/memory_preference_domain.h"

#include <gtest/gtest.h>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

// kA sorts before kB; the order test relies on it.
const Uuid kA = *Uuid::fromString("0A000000-0000-0000-0000-000000000000");
const Uuid kB = *Uuid::fromString("0B000000-0000-0000-0000-000000000000");

class ParavelCoordinationTest : public ::testing::Test {
protected:
    ParavelCoordinationTest() {
        ParavelCoordination::Environment environment;
        environment.defaults = suite;
        // Reads the flag at the time of the call, so a test can change it after the coordination
        // has been created.
        environment.isApplicationRunning = [this](const std::string& identifier) {
            return identifier == "co.orvento.Paravel" && paravelRunning;
        };
        environment.notificationPoster = [this](const std::string& name) { posted.push_back(name); };
        // Keeps the callback so that tests can fire workspace changes themselves, and counts
        // registrations. The returned pointer is a mere token for the observation.
        environment.observeApplicationLaunchesAndTerminations = [this](std::function<void()> callback) {
            ++observations;
            workspaceChanged = std::move(callback);
            return std::make_shared<int>(0);
        };
        coordination = ParavelCoordination::create(environment, main, clock);
    }

    // A missing key and a stored empty list both give an empty vector. A test that must tell them
    // apart checks the key itself.
    std::vector<std::string> stored() const {
        std::vector<std::string> result;
        if (const auto value = suite->copyValue(ParavelCoordination::kFramesKey)) {
            for (const PlistValue& entry : *value->asArray()) {
                result.push_back(*entry.asString());
            }
        }
        return result;
    }
    // Counts frame notifications alone, so other posted names do not disturb the numbers.
    int publications() const {
        return static_cast<int>(std::count(posted.begin(), posted.end(), "co.orvento.app-switcher-frames-updated"));
    }
    // Starting publishes the empty list at once and opens a throttle period; let it pass.
    void startAndSettle() {
        coordination->start();
        clock.advance(1s, main);
        posted.clear();
    }
    // The flag changes first because the callback makes the coordination look at it again. Call
    // this after start(): until then no callback is registered, and calling an empty std::function
    // throws.
    void setParavelRunning(bool running) {
        paravelRunning = running;
        workspaceChanged();
    }

    ManualExecutor main;
    ManualClock clock;
    std::shared_ptr<test_support::MemoryPreferenceDomain> suite =
        std::make_shared<test_support::MemoryPreferenceDomain>();
    bool paravelRunning = true;
    std::vector<std::string> posted;
    int observations = 0;
    std::function<void()> workspaceChanged;
    // Declared last and so destroyed first, while the executor, the clock and the members its
    // hooks capture still exist.
    std::shared_ptr<ParavelCoordination> coordination;
};

TEST_F(ParavelCoordinationTest, FramesArePublishedInPaletteOrderThenRectangleOrder) {
    startAndSettle();
    // Given as kB, kA at 900, kA at 10.5; stored as kA at 10.5, kA at 900, kB. The palette decides
    // first, then the rectangle.
    coordination->updatePaletteFrames(
        {{kB, Rect(0, 0, 10, 10)}, {kA, Rect(900, 0, 10, 10)}, {kA, Rect(10.5, 0, 10, 10)}});
    EXPECT_EQ(stored(),
              (std::vector<std::string>{"{{10.5, 0}, {10, 10}}", "{{900, 0}, {10, 10}}", "{{0, 0}, {10, 10}}"}));
    EXPECT_EQ(publications(), 1);
}

TEST_F(ParavelCoordinationTest, ThreeUpdatesWithinASecondGiveOneMorePublicationCarryingTheLast) {
    startAndSettle();
    // Goes out at once, as the period opened by start() is over, and opens a new one. The updates
    // to x = 1, 2 and 3 fall within it, so x = 3 alone follows when it ends.
    coordination->updatePaletteFrames({{kA, Rect(0, 0, 10, 10)}});
    coordination->updatePaletteFrames({{kA, Rect(1, 0, 10, 10)}});
    coordination->updatePaletteFrames({{kA, Rect(2, 0, 10, 10)}});
    coordination->updatePaletteFrames({{kA, Rect(3, 0, 10, 10)}});
    EXPECT_EQ(publications(), 1);
    clock.advance(1s, main);
    EXPECT_EQ(publications(), 2);
    EXPECT_EQ(stored(), std::vector<std::string>{"{{3, 0}, {10, 10}}"});
    // Nothing is pending any more, so another period passes without a publication.
    clock.advance(1s, main);
    EXPECT_EQ(publications(), 2);
}

TEST_F(ParavelCoordinationTest, AnUpdateEqualToTheLastPublicationWritesNothingAndDropsWhatWasPending) {
    startAndSettle();
    coordination->updatePaletteFrames({{kA, Rect(0, 0, 10, 10)}});
    coordination->updatePaletteFrames({{kA, Rect(1, 0, 10, 10)}});
    // Equal to what was published first, so the pending x = 1 is dropped instead of being sent and
    // then undone.
    coordination->updatePaletteFrames({{kA, Rect(0, 0, 10, 10)}});
    clock.advance(1s, main);
    EXPECT_EQ(publications(), 1);
}

TEST_F(ParavelCoordinationTest, FramesWaitForTheCompanionAndItsDepartureCancelsAPendingPublication) {
    paravelRunning = false;
    coordination->start();
    // Held back while the companion is absent, but remembered: its launch publishes these frames
    // without another update.
    coordination->updatePaletteFrames({{kA, Rect(0, 0, 10, 10)}});
    EXPECT_EQ(publications(), 0);
    setParavelRunning(true);
    EXPECT_EQ(publications(), 1);
    coordination->updatePaletteFrames({{kA, Rect(5, 0, 10, 10)}});
    // The x = 5 update was waiting for the throttle period to end. The departure discards it, so
    // the list keeps x = 0.
    setParavelRunning(false);
    clock.advance(1s, main);
    EXPECT_EQ(publications(), 1);
    EXPECT_EQ(stored(), std::vector<std::string>{"{{0, 0}, {10, 10}}"});
}

TEST_F(ParavelCoordinationTest, StoppingWithdrawsTheFramesEvenWhenTheCompanionNeverRan) {
    paravelRunning = false;
    coordination->start();
    // A second start must not register a second observer.
    coordination->start();
    EXPECT_EQ(observations, 1);
    coordination->stop();
    // stored() would also be empty if nothing had been written, so the key is required first:
    // stopping has to write an empty list.
    ASSERT_TRUE(suite->copyValue(ParavelCoordination::kFramesKey));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(publications(), 1);
    coordination->postActivationHandled();
    EXPECT_EQ(posted.back(), "co.orvento.app-activation-handled");
}

} // namespace
} // namespace zelmar::app
