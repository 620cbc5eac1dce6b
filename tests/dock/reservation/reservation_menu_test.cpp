// Dock-menu commands run behind masks on the simulated Dock: the masks go only once the Dock's menu
// (and a Dock its menu brought out of hiding) has left the screen.

#include "reservation_fixture.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmar {
namespace {

// An empty failure with done set means success; done alone only says that the operation has
// returned.
struct MenuOutcome {
    bool done = false;
    std::optional<std::string> failure;
};

// The coordinator is taken by value, so the coroutine's frame keeps it alive across suspensions.
// The outcome is a reference and must outlive the coroutine.
Task<void> runConcealed(std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator,
                        std::function<Task<void>()> command, MenuOutcome& outcome) {
    try {
        // An Error is caught on its own because its text comes from description, not from what().
        co_await coordinator->performConcealedDockMenuOperation(std::move(command));
    } catch (const Error& error) {
        outcome.failure = error.description;
    } catch (const std::exception& exception) {
        outcome.failure = exception.what();
    }
    // Stands after the handlers so that a failed operation counts as done too.
    outcome.done = true;
}

// How the command ends: well, with an Error, or with an exception of another subsystem's type.
enum class CommandEnd { succeeds, throwsError, throwsForeignException };

// Opens the Dock's menu, as pressing a Dock-menu item does; the menu closes 200 ms later.
Task<void> openDockMenu(platform::sim::WorldDock& dock, Clock& clock, Executor& executor,
                        std::vector<std::string>& events, CommandEnd end) {
    // Recorded before the menu opens, so the event list shows which masks were already up when the
    // command ran.
    events.push_back("command");
    dock.setMenuOpen(true);
    // The closing runs as a coroutine of its own, so the command returns while the menu is still
    // open and the masks have to outlast it. The lambda captures nothing and gets the dock and the
    // clock as parameters: parameters live in the coroutine's frame, while captures would go with
    // the temporary closure at the end of this statement.
    spawn(executor, [](platform::sim::WorldDock& menuDock, Clock& menuClock) -> Task<void> {
        co_await sleepOn(menuClock, std::chrono::milliseconds(200));
        menuDock.setMenuOpen(false);
    }(dock, clock));
    // Both failures are thrown after the menu has opened, so the masks still have a menu to wait
    // for when the command fails.
    if (end == CommandEnd::throwsError) {
        throw Error::cocoa(1, "The Dock menu item is gone.");
    }
    if (end == CommandEnd::throwsForeignException) {
        throw std::runtime_error("The Dock menu item is gone.");
    }
    // The only co_await above belongs to the inner lambda, so this statement is what makes the
    // function itself a coroutine.
    co_return;
}

// Records mask calls, frame changes and the command in one list, so that a test can compare their
// whole order at once. The wrapped functions still call the real ones, and the masks work as
// usual.
class DockMenuConcealmentTest : public ReservationTest {
public:
    void SetUp() override {
        ReservationTest::SetUp();
        // The coordinator built by the base set-up goes first; compose() then builds one with the
        // access adjusted below, which is why adjustAccess is set before that call.
        coordinator.reset();
        adjustAccess = [this](ZelmarVekDockReservationCoordinator::Access& access) {
            // The initializer copies the function held so far, before the assignment replaces it.
            // Calling the member from inside the lambda would call the lambda itself without end.
            access.showMenuMask = [this, live = access.showMenuMask](Rect frame, Rect display) {
                events.push_back("show menu mask");
                menuMaskFrame = frame;
                return live(frame, display);
            };
            access.hideMenuMask = [this, live = access.hideMenuMask] {
                // A mask that goes too early gets a different text, so the plain comparison of the
                // event lists catches it.
                events.push_back(std::string("hide menu mask") + (dock().menuOpen() ? " with the menu open" : ""));
                live();
            };
            access.showHiddenDockMask = [this, live = access.showHiddenDockMask](Rect frame, Rect display) {
                events.push_back("show hidden-Dock mask");
                return live(frame, display);
            };
            access.hideHiddenDockMask = [this, live = access.hideHiddenDockMask] {
                events.push_back(std::string("hide hidden-Dock mask") +
                                 (dock().windowsOnScreen() ? " with the Dock out" : ""));
                live();
            };
        };
        compose();
        maskFrameEvents = environment->maskFramesChanged().connect([this](const std::vector<Rect>&) {
            // The frames passed in are not looked at; the event only tells whether a temporary
            // frame is set at the moment of the notification.
            events.push_back(environment->temporaryMaskFrame() ? "temporary frame published"
                                                               : "temporary frame withdrawn");
        });
    }

    // Runs a concealed command against a menu that stays open for 200 ms. At 100 ms the operation
    // must still be waiting, and at 500 ms it must have ended. It fits only cases with a mask,
    // since an unconcealed command is done before the first check.
    MenuOutcome run(CommandEnd end = CommandEnd::succeeds) {
        MenuOutcome outcome;
        spawn(executor,
              runConcealed(
                  coordinator, [this, end] { return openDockMenu(dock(), clock, executor, events, end); }, outcome));
        runFor(std::chrono::milliseconds(100));
        EXPECT_FALSE(outcome.done) << "the masks wait for the menu to close";
        runFor(std::chrono::milliseconds(400));
        EXPECT_TRUE(outcome.done);
        return outcome;
    }

    // The menu bar lies at the top, where y is greatest, so the origin stays and only the height
    // shrinks. With a frame from 0 to 900 and a visible top of 875, the bar is 25 high and the
    // result reaches from 0 to 875.
    Rect belowMenuBar(platform::DisplayID display) {
        const DisplaySnapshot attached = snapshot(display);
        const double menuBar = attached.frame.maxY() - attached.visibleFrame.maxY();
        return Rect(attached.frame.minX(), attached.frame.minY(), attached.frame.width(),
                    attached.frame.height() - menuBar);
    }

    std::vector<std::string> events;
    Connection maskFrameEvents;
    std::optional<Rect> menuMaskFrame;
};

TEST_F(DockMenuConcealmentTest, UnderTheReservationsMaskOnlyTheMenuIsMasked) {
    candidates = {palette(kSecond, 80)};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));
    ASSERT_TRUE(coordinator->hasMask());
    // Drops what the reservation itself recorded while it was set up.
    events.clear();

    const MenuOutcome outcome = run();
    EXPECT_FALSE(outcome.failure);
    // With the reservation's mask already over the Dock, neither a hidden-Dock mask nor a
    // temporary frame is needed.
    EXPECT_EQ(events, (std::vector<std::string>{"show menu mask", "command", "hide menu mask"}));
    EXPECT_EQ(menuMaskFrame, belowMenuBar(kSecond));
    EXPECT_TRUE(coordinator->hasMask()) << "the reservation's mask stays";
}

TEST_F(DockMenuConcealmentTest, AnAutoHiddenDockIsCoveredTooUntilItHidesAgain) {
    dock().setAutoHide(true);
    // Gives the Dock time to hide before the command runs.
    runFor(std::chrono::milliseconds(100));
    const MenuOutcome outcome = run();
    EXPECT_FALSE(outcome.failure);
    // The steps are nested: the temporary frame is published before a mask shows and withdrawn
    // after the last one has gone, and the menu's mask goes before the Dock's.
    EXPECT_EQ(events, (std::vector<std::string>{"temporary frame published", "show hidden-Dock mask", "show menu mask",
                                                "command", "hide menu mask", "hide hidden-Dock mask",
                                                "temporary frame withdrawn"}));
    EXPECT_EQ(menuMaskFrame, belowMenuBar(kFirst));
    EXPECT_FALSE(environment->temporaryMaskFrame());
}

TEST_F(DockMenuConcealmentTest, AShownDockWithoutAReservationRunsTheCommandUnconcealed) {
    MenuOutcome outcome;
    spawn(executor,
          runConcealed(
              coordinator, [this] { return openDockMenu(dock(), clock, executor, events, CommandEnd::succeeds); },
              outcome));
    // 10 ms is far less than the menu's 200 ms, so being done here proves that nothing waited for
    // the menu to close.
    runFor(std::chrono::milliseconds(10));
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(events, (std::vector<std::string>{"command"}));
}

// Whatever type the command's failure has, the masks go, the failure is logged and the caller gets
// it as it was thrown.
TEST_F(DockMenuConcealmentTest, ACommandsFailureReachesTheCallerAfterTheMasksAreGone) {
    for (const CommandEnd end : {CommandEnd::throwsError, CommandEnd::throwsForeignException}) {
        SCOPED_TRACE(end == CommandEnd::throwsError ? "an Error" : "a foreign exception");
        events.clear();
        dock().setAutoHide(true);
        runFor(std::chrono::milliseconds(100));
        // A new capture in each round keeps the count of failure lines below to that round.
        const LogCapture capture;
        const MenuOutcome outcome = run(end);
        // Both kinds of exception carry the same text, so one check covers both handlers of
        // runConcealed.
        EXPECT_EQ(outcome.failure, "The Dock menu item is gone.");
        EXPECT_EQ(events, (std::vector<std::string>{"temporary frame published", "show hidden-Dock mask",
                                                    "show menu mask", "command", "hide menu mask",
                                                    "hide hidden-Dock mask", "temporary frame withdrawn"}));
        EXPECT_FALSE(environment->temporaryMaskFrame());
        const std::vector<std::string> lines = capture.messages("dock");
        // Exactly one line: a failure logged again on its way to the caller would make it 2.
        EXPECT_EQ(std::ranges::count_if(lines,
                                        [](const std::string& line) {
                                            return line.starts_with("Concealed Dock menu operation failed: ") &&
                                                   line.find("The Dock menu item is gone.") != std::string::npos;
                                        }),
                  1)
            << ::testing::PrintToString(lines);
    }
}

} // namespace
} // namespace zelmar
