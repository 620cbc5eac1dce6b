/*
 * Runs the auto-hide driver on a hand-advanced clock with a pointer position the tests set
 * directly. Enter and exit events go straight to the driver, which asks the environment's
 * callbacks about the pointer, the delay and the revealed state, and acts through reveal and
 * conceal. Those two callbacks flip the shared flag, count the call and start or cancel the poll,
 * so each action changes what the driver is told next. Setting the pointer sends no event: the
 * driver learns of it when it next asks.
 */
#include "palette/window/auto_hide/palette_auto_hide_driver.h"

#include <gtest/gtest.h>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using State = AutoHideStateMachine::State;

// A palette at the bottom edge: its ghost strip is the bottom 8 points, the shown palette above it.
class PaletteAutoHideDriverTest : public ::testing::Test {
protected:
    PaletteAutoHideDriverTest() {
        PaletteAutoHideDriver::Environment environment;
        environment.isAvailable = [this] { return available; };
        environment.isAutoHideActive = [] { return true; };
        environment.autoHideDelayMilliseconds = [this] { return delayMilliseconds; };
        environment.isRevealed = [this] { return revealed; };
        environment.pointerLocation = [this] { return pointer; };
        environment.ghostWindowFrame = [] { return std::optional<Rect>(Rect(400, 0, 300, 8)); };
        // While revealed, this region is 80 points tall against the ghost's 8, so a pointer at
        // (500, 60) counts as over the palette only after a reveal.
        environment.isInMagnificationRegion = [this](Point point) {
            return revealed && Rect(400, 0, 300, 80).contains(point);
        };
        environment.reveal = [this] {
            revealed = true;
            ++reveals;
            // The driver member is filled only once create has returned, so creation must not
            // itself reveal or conceal.
            driver->startAutoHidePoll();
        };
        environment.conceal = [this](bool) {
            revealed = false;
            ++conceals;
            driver->cancelAutoHidePoll();
        };
        environment.stateDidChange = [this] { ++stateChanges; };
        driver = PaletteAutoHideDriver::create(environment, main, clock);
    }

    void moveTo(Point point) { pointer = point; }
    void advance(Duration duration) { clock.advance(duration, main); }

    ManualExecutor main;
    ManualClock clock;
    int delayMilliseconds = 0;
    bool available = true;
    bool revealed = false;
    Point pointer{0, 500};
    int reveals = 0;
    int conceals = 0;
    int stateChanges = 0;
    // Declared last so that the fixture lets go of it before the executor, clock and flags that
    // its callbacks use are destroyed.
    std::shared_ptr<PaletteAutoHideDriver> driver;
};

TEST_F(PaletteAutoHideDriverTest, WithoutDelayEnteringTheGhostRevealsAtOnce) {
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(driver->machine().state, State::shown);
    EXPECT_TRUE(driver->isPolling());
}

TEST_F(PaletteAutoHideDriverTest, AHalfSecondDelayRevealsOnlyWhenThePointerStayed) {
    delayMilliseconds = 500;
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    EXPECT_EQ(driver->machine().state, State::showDelay);
    advance(499ms);
    EXPECT_EQ(reveals, 0);
    advance(1ms);
    EXPECT_EQ(reveals, 1);

    driver->resetMachine();
    // The flag and the poll are put back by hand so that the second attempt starts hidden, like
    // the first.
    revealed = false;
    driver->cancelAutoHidePoll();
    moveTo({450, 3});
    driver->pointerEntered(pointer, false);
    // No exit event is sent. When the delay ends the driver has to look at the pointer again, and
    // (100, 300) is outside the ghost, so the count stays at 1.
    moveTo({100, 300});
    advance(500ms);
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(driver->machine().state, State::hidden);
}

TEST_F(PaletteAutoHideDriverTest, ShiftSuppressesTheRevealAndThePollEndsItOnceThePointerHasGone) {
    moveTo({500, 2});
    driver->pointerEntered(pointer, true);
    EXPECT_EQ(driver->machine().state, State::suppressed);
    EXPECT_EQ(reveals, 0);
    EXPECT_TRUE(driver->isPolling());
    // The pointer still rests on the ghost, so polling alone must not lift the suppression.
    advance(1s);
    EXPECT_EQ(driver->machine().state, State::suppressed);
    moveTo({100, 400});
    advance(1s);
    EXPECT_EQ(driver->machine().state, State::hidden);
    EXPECT_FALSE(driver->isPolling());
    EXPECT_EQ(reveals, 0);
}

TEST_F(PaletteAutoHideDriverTest, AnExitWithinHalfASecondOfTheRevealIsIgnoredAndThePollConcealsLater) {
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    advance(200ms);
    moveTo({100, 400});
    driver->pointerExited(pointer);
    EXPECT_EQ(conceals, 0);
    // This reaches 200 + 800 = 1000 ms after the reveal. No second exit event arrives, so the
    // conceal has to come from the poll.
    advance(800ms);
    EXPECT_EQ(conceals, 1);
    EXPECT_EQ(driver->machine().state, State::hidden);
    EXPECT_FALSE(driver->isPolling());
}

TEST_F(PaletteAutoHideDriverTest, AnExitAfterHalfASecondConcealsAtOnce) {
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    advance(600ms);
    moveTo({100, 400});
    driver->pointerExited(pointer);
    EXPECT_EQ(conceals, 1);
}

TEST_F(PaletteAutoHideDriverTest, ThePollKeepsAShownPaletteWhileThePointerIsOverItAndStopsWithTheConceal) {
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    moveTo({500, 60});
    advance(3s);
    EXPECT_EQ(conceals, 0);
    moveTo({100, 400});
    advance(1s);
    EXPECT_EQ(conceals, 1);
    // A poll that kept rescheduling itself would leave work queued, so an idle executor shows that
    // the conceal ended it.
    advance(10s);
    EXPECT_TRUE(main.isIdle());
}

TEST_F(PaletteAutoHideDriverTest, ReenteringAtThePointOfLeavingIsIgnored) {
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    advance(600ms);
    // The point of leaving is remembered: an entry at exactly (500, 2) is dropped, while one at
    // (510, 2) reveals again.
    driver->pointerExited({500, 2});
    EXPECT_EQ(conceals, 1);
    driver->pointerEntered({500, 2}, false);
    EXPECT_EQ(reveals, 1);
    driver->pointerEntered({510, 2}, false);
    EXPECT_EQ(reveals, 2);
}

TEST_F(PaletteAutoHideDriverTest, EventsWhileUnavailableLeaveTheMachineAlone) {
    available = false;
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    EXPECT_EQ(driver->machine().state, State::hidden);
    EXPECT_EQ(stateChanges, 0);
}

TEST_F(PaletteAutoHideDriverTest, AReleasedDriverEndsItsTimersAndPollQuietly) {
    delayMilliseconds = 500;
    moveTo({500, 2});
    driver->pointerEntered(pointer, false);
    // The delay is still pending here and runs out within the 2 s below. A late reveal would go
    // through the now empty driver pointer.
    driver.reset();
    advance(2s);
    EXPECT_EQ(reveals, 0);
    EXPECT_TRUE(main.isIdle());
}

} // namespace
} // namespace zelmar
