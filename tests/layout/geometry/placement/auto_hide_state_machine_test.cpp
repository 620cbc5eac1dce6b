/*
 * The first tests feed events to the auto-hide state machine and check, after each one, the
 * effects it returns and the state it is left in. The machine keeps no timers of its own: it asks
 * for them through effects, and their firing comes back as further events, so time is whatever the
 * test puts into an event. The order of the steps matters, because the last exit location and the
 * reveal and suppress times carry over from one event to the next. The remaining tests check the
 * trigger frames, which depend on mode, edge, display and palette window alone.
 */
#include "layout/geometry/placement/auto_hide_state_machine.h"

#include <gtest/gtest.h>

#include "support/layout/non_finite_numbers.h"
#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using Machine = AutoHideStateMachine;
using State = Machine::State;
using Effects = std::vector<Machine::Effect>;
using namespace std::chrono_literals;

// Instants start 100 seconds into the clock, so at(0s) is not the clock's zero instant; the
// scenarios depend on the differences between instants.
ContinuousInstant at(Duration sinceStart) {
    return ContinuousInstant(std::chrono::seconds(100) + sinceStart);
}

// The effects are compared as a whole vector, so their order and number count too, and an empty
// list means that the event must ask for nothing.
struct Step {
    Machine::Event event;
    Effects effects;
    State state;
};

// The machine is taken by value, so a scenario leaves the caller's machine as it was. A failed
// step does not stop the run, and the steps after it may then fail as a consequence.
void run(Machine machine, const std::vector<Step>& steps, const char* scenario) {
    for (std::size_t index = 0; index < steps.size(); ++index) {
        EXPECT_EQ(machine.handle(steps[index].event), steps[index].effects) << scenario << ", step " << index;
        EXPECT_EQ(machine.state, steps[index].state) << scenario << ", step " << index;
    }
}

Machine withShowDelay(double seconds) {
    Machine machine;
    machine.showDelay = seconds;
    return machine;
}

// The machine is never told where the zone is: the kind of event says whether the pointer entered
// or left. The points matter only when an entry is compared with the last exit location.
const Point kInside{700, 4};
const Point kOutside{700, 200};

TEST(AutoHideStateMachine, ANewMachineIsHidden) {
    const Machine machine;
    EXPECT_EQ(machine.state, State::hidden);
    EXPECT_EQ(machine.antiThrashThreshold, 500ms);
    // This tests that none of the three optionals holds a value, not what the values are.
    EXPECT_FALSE(machine.lastExitLocation || machine.lastRevealTime || machine.lastSuppressTime);
}

TEST(AutoHideStateMachine, Scenarios) {
    // With a delay, entering only asks for the timer; the reveal waits for the event that reports
    // its firing.
    run(withShowDelay(0.3),
        {{Machine::PointerEntered{kInside, at(0s), false}, {Machine::StartShowTimer{0.3}}, State::showDelay},
         {Machine::ShowDelayFired{at(300ms)}, {Machine::Reveal{}}, State::shown}},
        "show delay");
    // The exit at 100ms takes effect at once, because the 500ms anti-thrash time does not hold
    // back a palette that has not been revealed yet.
    run(withShowDelay(0.3),
        {{Machine::PointerEntered{kInside, at(0s), false}, {Machine::StartShowTimer{0.3}}, State::showDelay},
         {Machine::PointerExited{kOutside, at(100ms)}, {Machine::CancelTimers{}}, State::hidden}},
        "left before the show timer");
    // The anti-thrash time runs from the reveal at 0s: 400ms is too early, while exactly 500ms is
    // already enough to conceal.
    run(Machine(),
        {{Machine::PointerEntered{kInside, at(0s), false}, {Machine::Reveal{}}, State::shown},
         // Within the anti-thrash time the exit changes nothing but the exit location.
         {Machine::PointerExited{kOutside, at(400ms)}, {}, State::shown},
         {Machine::PointerExited{kOutside, at(500ms)}, {Machine::Conceal{}}, State::hidden},
         // The zone moved under the pointer: an entry where it just left is ignored.
         {Machine::PointerEntered{kOutside, at(600ms), false}, {}, State::hidden},
         {Machine::PointerEntered{{kOutside.x + 1, kOutside.y}, at(700ms), false}, {Machine::Reveal{}}, State::shown}},
        "no delays");
    // The last field of an entry is the Shift key. The suppression has the same 500ms guard, so
    // the exit at 200ms is ignored and the one at 600ms ends it, without a conceal effect because
    // nothing was shown.
    run(Machine(),
        {{Machine::PointerEntered{kInside, at(0s), true}, {}, State::suppressed},
         {Machine::PointerExited{kOutside, at(200ms)}, {}, State::suppressed},
         {Machine::PointerExited{kOutside, at(600ms)}, {}, State::hidden}},
        "Shift suppresses");
    // A poll carries no instant, so it ends the suppression without waiting for the anti-thrash
    // time.
    run(Machine(),
        {{Machine::PointerEntered{kInside, at(0s), true}, {}, State::suppressed},
         {Machine::PollVerified{true}, {}, State::suppressed},
         {Machine::PollVerified{false}, {}, State::hidden}},
        "the poll ends a suppression");
    // The timers are cancelled before the reveal even though none was started here; a second drag
    // entry finds the palette shown and asks for nothing.
    run(withShowDelay(0.3),
        {{Machine::PointerEntered{kInside, at(0s), true}, {}, State::suppressed},
         {Machine::DragEntered{at(100ms)}, {Machine::CancelTimers{}, Machine::Reveal{}}, State::shown},
         {Machine::DragEntered{at(200ms)}, {}, State::shown}},
        "a drag reveals a suppressed palette");
    // Pinning again repeats its effects, and exits are ignored while pinned. The flag of the unpin
    // event decides whether the palette stays shown or is concealed.
    run(Machine(),
        {{Machine::PointerEntered{kInside, at(0s), false}, {Machine::Reveal{}}, State::shown},
         {Machine::Pin{}, {Machine::CancelTimers{}, Machine::Reveal{}}, State::pinnedVisible},
         {Machine::Pin{}, {Machine::CancelTimers{}, Machine::Reveal{}}, State::pinnedVisible},
         {Machine::PointerExited{kOutside, at(2s)}, {}, State::pinnedVisible},
         {Machine::Unpin{true}, {}, State::shown},
         {Machine::Pin{}, {Machine::CancelTimers{}, Machine::Reveal{}}, State::pinnedVisible},
         {Machine::Unpin{false}, {Machine::Conceal{}}, State::hidden}},
        "pinning");
    run(Machine(),
        {{Machine::HideDelayFired{}, {}, State::hidden},
         {Machine::ShowDelayFired{at(0s)}, {}, State::hidden},
         {Machine::Unpin{false}, {}, State::hidden},
         {Machine::PollVerified{false}, {}, State::hidden}},
        "events of other states are ignored");
}

TEST(AutoHideStateMachine, HideDelay) {
    Machine machine;
    machine.hideDelay = 0.5;
    // An entry or a positive poll during the hide delay cancels the timer and keeps the palette
    // shown. A negative poll leaves a running delay alone, but conceals a shown palette directly,
    // without starting the delay of 0.5.
    run(machine,
        {{Machine::PointerEntered{kInside, at(0s), false}, {Machine::Reveal{}}, State::shown},
         {Machine::PointerExited{kOutside, at(1s)}, {Machine::StartHideTimer{0.5}}, State::hideDelay},
         {Machine::PointerEntered{kInside, at(1200ms), false}, {Machine::CancelTimers{}}, State::shown},
         {Machine::PointerExited{kOutside, at(2s)}, {Machine::StartHideTimer{0.5}}, State::hideDelay},
         {Machine::PollVerified{false}, {}, State::hideDelay},
         {Machine::PollVerified{true}, {Machine::CancelTimers{}}, State::shown},
         {Machine::PollVerified{false}, {Machine::Conceal{}}, State::hidden}},
        "hide delay");
    // The scenario ran on a copy, so this machine is still hidden and has to be put into the hide
    // delay by hand.
    machine.state = State::hideDelay;
    EXPECT_EQ(machine.handle(Machine::HideDelayFired{}), Effects{Machine::Conceal{}});
    EXPECT_EQ(machine.state, State::hidden);
}

TEST(AutoHideStateMachine, ExitsRecordTheirLocationExceptWhilePinned) {
    Machine machine;
    // The exit is recorded although the machine is hidden and its state does not change.
    machine.handle(Machine::PointerExited{kOutside, at(0s)});
    EXPECT_EQ(machine.lastExitLocation, kOutside);
    machine.handle(Machine::Pin{});
    machine.handle(Machine::PointerExited{kInside, at(1s)});
    EXPECT_EQ(machine.lastExitLocation, kOutside);
    // Pinning shows the palette but carries no instant, so no reveal time is recorded.
    EXPECT_EQ(machine.lastRevealTime, std::nullopt);
}

TEST(AutoHideStateMachine, NonFiniteDelaysActAtOnceAndNonFiniteLocationsReadAsZero) {
    for (const double bad : test_support::kNonFiniteNumbers) {
        const Point away{bad, kOutside.y};
        const LogCapture capture;
        Machine machine;
        machine.showDelay = bad;
        machine.hideDelay = bad;
        // The first event repairs both delays before using them, so the palette is revealed at
        // once. The zeros are written back to the machine, which is why the delays are logged only
        // once.
        EXPECT_EQ(machine.handle(Machine::PointerEntered{kInside, at(0s), false}), Effects{Machine::Reveal{}}) << bad;
        EXPECT_EQ(machine.showDelay, 0) << bad;
        EXPECT_EQ(machine.hideDelay, 0) << bad;
        // The exit comes 1s after the reveal, past the anti-thrash time. The repair matters for
        // the entry that follows: NaN never equals itself, so an unrepaired location would not
        // match the last exit and the palette would be revealed.
        run(machine,
            {{Machine::PointerExited{away, at(1s)}, {Machine::Conceal{}}, State::hidden},
             // Both read as (0, y): the entry is where the pointer just left.
             {Machine::PointerEntered{away, at(2s), false}, {}, State::hidden}},
            "non-finite locations");
        std::vector<std::string> expected =
            test_support::repairLine("AutoHideStateMachine.handle", "showDelay, hideDelay");
        // The exit and the entry each log their own location, after the single line for the
        // delays; the first entry used a finite point and logs nothing.
        for (int event = 0; event < 2; ++event) {
            expected.push_back(test_support::repairLine("AutoHideStateMachine.handle", "location").front());
        }
        EXPECT_EQ(test_support::repairLines(capture), expected) << bad;
    }
}

TEST(AutoHideTriggerFrame, ConcealedStripsFollowThePalette) {
    const DisplaySnapshot display = test_support::displayOfSize(1440, 900);
    // 300 points is more than a fifth of the edge (288).
    EXPECT_EQ(autoHideTriggerFrame(AutoHideTriggerMode::concealed, PaletteEdge::bottom, display, Rect(570, 0, 300, 73)),
              Rect(570, 0, 300, 8));
    // A palette of 100 is shorter than a fifth of the edge, so the strip is lengthened to 1440 / 5
    // = 288 and kept on the display, starting at 0.
    EXPECT_EQ(autoHideTriggerFrame(AutoHideTriggerMode::concealed, PaletteEdge::bottom, display, Rect(0, 0, 100, 73)),
              Rect(0, 0, 288, 8));
    // At the other end the strip is held back to start at 1440 - 288 = 1152, although the palette
    // reaches past the display.
    EXPECT_EQ(
        autoHideTriggerFrame(AutoHideTriggerMode::concealed, PaletteEdge::bottom, display, Rect(1400, 0, 100, 73)),
        Rect(1440 - 288, 0, 288, 8));
    // Below a 25-point menu bar the strip covers the bar and the 8 points under it.
    EXPECT_EQ(autoHideTriggerFrame(AutoHideTriggerMode::concealed, PaletteEdge::top, display, Rect(570, 800, 300, 73)),
              Rect(570, 900 - 24 - 8, 300, 32));
    // A side edge runs up to the menu bar.
    EXPECT_EQ(
        autoHideTriggerFrame(AutoHideTriggerMode::concealed, PaletteEdge::right, display, Rect(1367, 700, 73, 300)),
        Rect(1432, 876 - 300, 8, 300));
}

TEST(AutoHideTriggerFrame, RevealedAndSuppressedZones) {
    const DisplaySnapshot display = test_support::displayOfSize(1440, 900);
    const Rect window(500, 0, 300, 73);
    // A revealed zone is the window grown by 20 on each side but the one at the screen edge: 500 -
    // 20 = 480, 300 + 40 = 340 and 73 + 20 = 93.
    EXPECT_EQ(autoHideTriggerFrame(AutoHideTriggerMode::revealed, PaletteEdge::bottom, display, window),
              Rect(480, 0, 340, 93));
    EXPECT_EQ(autoHideTriggerFrame(AutoHideTriggerMode::revealed, PaletteEdge::left, display, Rect(0, 300, 73, 300)),
              Rect(0, 280, 93, 340));
    EXPECT_EQ(autoHideTriggerFrame(AutoHideTriggerMode::suppressed, PaletteEdge::bottom, display, window),
              Rect(500, 0, 300, 73));
    // A suppressed zone gets no such margin, but it reaches down to the edge, so a window 20 above
    // it gives 20 + 73 = 93, and it is at least a fifth of the edge long.
    EXPECT_EQ(autoHideTriggerFrame(AutoHideTriggerMode::suppressed, PaletteEdge::bottom, display, Rect(0, 20, 100, 73)),
              Rect(0, 0, 288, 93));
}

} // namespace
} // namespace zelmar
