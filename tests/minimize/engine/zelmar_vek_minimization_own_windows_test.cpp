/*
 * Drives the engine with the program's own windows in a simulated window system and checks what it
 * reports, commands and keeps as cells. A refresh, called directly or caused by a window notice,
 * reads those windows, hands snapshots to the tracking double, which the fixture stores, and
 * updates the engine's descriptors. Commands go the other way: the engine tells the window to
 * minimize or restore, a refresh confirms it, and the completion runs in a later executor turn.
 * The tests therefore run the executor before they read answers, and move the manual clock to
 * reach the command deadline.
 */
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "support/minimize/minimization_port_doubles.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/sim_miniaturizable_windows.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// The start of the log line written when a command's deadline passes. timeOuts adds the window
// number and compares the whole line, so it must match to the last space.
constexpr const char* kTimedOut = "Native minimized state confirmation timed out for owned window ";

// The engine with the program's own titled windows on the simulated Mac, and no window tracking:
// its own windows are the engine's alone.
class OwnWindowsTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        world->permissions().setGranted(platform::sim::Permission::accessibility, true);
        world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
        // The host holds the windows by their general interface. The tests need the simulated type
        // for calls such as ignoreCommands and replace.
        own = static_cast<platform::sim::SimMiniaturizableWindows*>(host.miniaturizableWindows.get());
        ZelmarVekMinimizedWindows::Environment environment{executor, clock};
        environment.tracking = &tracking;
        environment.system = system;
        environment.capture.permissions = host.permissions.get();
        system->on.attachedDisplays = [] {
            // The display's height of 900 is what turns AppKit's upward coordinates into the
            // window server's downward ones in the expected frames.
            return std::vector<ZelmarVekMinimizedWindowGeometry::Display>{{1, Rect(0, 0, 1440, 900)}};
        };
        system->on.mainDisplayID = [] { return 1U; };
        environment.ownWindows = own;
        environment.ownProcess = world->windows().ownPid();
        // Keeps only the latest list and key window, and counts the calls. The lookups below
        // therefore describe the last refresh and not an earlier one.
        tracking.on.setOwnWindows = [this](std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                                           std::optional<platform::WindowNumber> key) {
            ++refreshes;
            tapWindows = std::move(windows);
            tapKeyWindow = key;
        };
        // The environment is moved into the engine, so its fields have to be set before this call.
        engine = ZelmarVekMinimizedWindows::create(std::move(environment));
        engine->start(true, true, ZelmarVekMinimizationCompatibility::Policy::all(), {}, "test");
    }

    void TearDown() override {
        if (engine) {
            // A test may have released the engine already. What is still queued is run afterwards,
            // while the fixture's members that completions write to exist.
            engine->stop("test");
        }
        executor.runUntilIdle();
    }

    static platform::MiniaturizableWindow settings() {
        platform::MiniaturizableWindow window;
        window.isMiniaturizable = true;
        window.isVisible = true;
        // In the same upward coordinates as the frame: the button's top edge lies at 680 + 12 =
        // 692.
        window.miniaturizeButton = platform::MiniaturizableWindow::Button{Rect(120, 680, 12, 12), true};
        window.miniwindowTitle = "Settings";
        // AppKit space: 100 from the left, its top 200 below the top of the 900-high display.
        window.frame = Rect(100, 300, 500, 400);
        return window;
    }

    // Looks in the list of the last refresh, and gives nothing for a window that was left out of
    // it.
    std::optional<ZelmarVekMinimizationWindowSnapshot> snapshotOf(platform::WindowNumber number) const {
        for (const ZelmarVekMinimizationWindowSnapshot& snapshot : tapWindows) {
            if (snapshot.id.windowID == static_cast<std::uint32_t>(number)) {
                return snapshot;
            }
        }
        return std::nullopt;
    }

    // Requires the window to be in the last list, so a refresh has to come first.
    ZelmarVekMinimizedWindowID idOf(platform::WindowNumber number) const { return snapshotOf(number)->id; }

    // Sends a command through window tracking's side, as the engine's batches do, and notes its
    // answers.
    void command(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore = false) {
        engine->sendNativeCommand(minimized, window, focusOnRestore, [this](bool done) { answers.push_back(done); });
    }

    std::size_t timeOuts(platform::WindowNumber number) const {
        const std::vector<std::string> lines = log.messages("windows");
        // Counts lines equal to the whole text, so window 1 is not mistaken for window 12.
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), kTimedOut + std::to_string(number)));
    }

    // Declared first and so destroyed last: lines written while the engine goes are still
    // captured.
    const LogCapture log;
    platform::sim::SimMiniaturizableWindows* own = nullptr;
    TrackingDouble tracking;
    std::shared_ptr<SystemDouble> system = std::make_shared<SystemDouble>();
    std::shared_ptr<ZelmarVekMinimizedWindows> engine;
    std::vector<ZelmarVekMinimizationWindowSnapshot> tapWindows;
    std::optional<platform::WindowNumber> tapKeyWindow;
    std::vector<bool> answers;
    int refreshes = 0;
};

TEST_F(OwnWindowsTest, AnOwnWindowIsSnapshotInWindowServerSpaceAndHandedToTheTap) {
    const platform::WindowNumber number = own->open(settings());
    own->makeKeyAndOrderFront(number);
    engine->refreshOwnWindows();

    const std::optional<ZelmarVekMinimizationWindowSnapshot> snapshot = snapshotOf(number);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->id.processIdentifier, world->windows().ownPid());
    EXPECT_EQ(snapshot->application.name, "Zelmar Vek");
    EXPECT_EQ(snapshot->title, "Settings");
    // The frame's top edge is at 300 + 400 = 700 from the bottom, so it lies 900 − 700 = 200 from
    // the top.
    EXPECT_EQ(snapshot->frame, Rect(100, 200, 500, 400));
    // The button is converted the same way: 900 − (680 + 12) = 208, which is 8 below the window's
    // top edge.
    EXPECT_EQ(snapshot->buttonFrame, Rect(120, 208, 12, 12));
    EXPECT_TRUE(snapshot->canMinimize);
    EXPECT_FALSE(snapshot->isMinimized);
    EXPECT_EQ(tapKeyWindow, number);
    EXPECT_TRUE(engine->descriptors().empty()) << "a window on screen has no cell";
}

struct OwnWindowCase {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(platform::MiniaturizableWindow&);
    // Whether the window is in the list handed to tracking at all. canMinimize is checked only
    // when it is.
    bool takesPart;
    bool canMinimize;
};

class OwnWindowKindsTest : public OwnWindowsTest, public ::testing::WithParamInterface<OwnWindowCase> {};

TEST_P(OwnWindowKindsTest, OnlyTitledMiniaturizableShownWindowsTakePart) {
    platform::MiniaturizableWindow window = settings();
    GetParam().change(window);
    const platform::WindowNumber number = own->open(window);
    engine->refreshOwnWindows();

    const std::optional<ZelmarVekMinimizationWindowSnapshot> snapshot = snapshotOf(number);
    ASSERT_EQ(snapshot.has_value(), GetParam().takesPart);
    if (snapshot) {
        EXPECT_EQ(snapshot->canMinimize, GetParam().canMinimize);
    }
}

// The last argument turns the case name into part of the test's name, where googletest accepts
// letters, digits and underscores, so the names have no spaces. A missing or disabled button, or
// an attached sheet, keeps the window in the list but bars minimizing, while a button that merely
// lacks a frame does not bar it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnWindowKindsTest,
    ::testing::Values(
        OwnWindowCase{"ordinary", [](platform::MiniaturizableWindow&) {}, true, true},
        OwnWindowCase{"panel", [](platform::MiniaturizableWindow& w) { w.isPanel = true; }, false, false},
        OwnWindowCase{"notMiniaturizable", [](platform::MiniaturizableWindow& w) { w.isMiniaturizable = false; }, false,
                      false},
        OwnWindowCase{"hidden", [](platform::MiniaturizableWindow& w) { w.isVisible = false; }, false, false},
        OwnWindowCase{"hiddenButMiniaturized",
                      [](platform::MiniaturizableWindow& w) {
                          // A miniaturized window is not visible either, so being hidden must not
                          // rule it out. It takes part but cannot be minimized a second time.
                          w.isVisible = false;
                          w.isMiniaturized = true;
                      },
                      true, false},
        OwnWindowCase{"unselectedTab", [](platform::MiniaturizableWindow& w) { w.isSelectedInTabGroup = false; }, false,
                      false},
        OwnWindowCase{"noButton", [](platform::MiniaturizableWindow& w) { w.miniaturizeButton.reset(); }, true, false},
        OwnWindowCase{"disabledButton",
                      [](platform::MiniaturizableWindow& w) { w.miniaturizeButton->isEnabled = false; }, true, false},
        OwnWindowCase{"attachedSheet", [](platform::MiniaturizableWindow& w) { w.hasAttachedSheet = true; }, true,
                      false},
        OwnWindowCase{"buttonWithoutFrame",
                      [](platform::MiniaturizableWindow& w) { w.miniaturizeButton->frame.reset(); }, true, true}),
    [](const ::testing::TestParamInfo<OwnWindowCase>& info) { return info.param.name; });

TEST_F(OwnWindowsTest, AnIdentityLastsWhileTheNumberBelongsToTheSameWindow) {
    const platform::WindowNumber number = own->open(settings());
    engine->refreshOwnWindows();
    const ZelmarVekMinimizedWindowID first = idOf(number);
    engine->refreshOwnWindows();
    EXPECT_EQ(idOf(number), first);

    // Puts a different window object under the number. The number alone would look unchanged, so
    // the identity has to tell the two apart.
    own->replace(number);
    engine->refreshOwnWindows();
    EXPECT_NE(idOf(number), first) << "another window object under the same number is another window";
    EXPECT_EQ(idOf(number).windowID, first.windowID);
}

TEST_F(OwnWindowsTest, AMinimizedOwnWindowGetsACellAndLosesItWhenItCloses) {
    platform::MiniaturizableWindow window = settings();
    window.isMiniaturized = true;
    const platform::WindowNumber number = own->open(window);
    engine->refreshOwnWindows();
    ASSERT_EQ(engine->descriptors().size(), 1U);
    EXPECT_EQ(engine->descriptors().front().title, "Settings");

    // Window tracking's lists never name the program's own windows.
    engine->receiveSnapshots({});
    // An empty list from tracking takes away windows that tracking reported. The own window came
    // by the other route and must stay.
    EXPECT_EQ(engine->descriptors().size(), 1U) << "tracking's list leaves the own window alone";

    own->close(number);
    engine->refreshOwnWindows();
    EXPECT_TRUE(engine->descriptors().empty());
    EXPECT_FALSE(snapshotOf(number));
}

TEST_F(OwnWindowsTest, AMinimizeTheWindowTakesAtOnceIsConfirmedInALaterTurn) {
    const platform::WindowNumber number = own->open(settings());
    engine->refreshOwnWindows();
    const ZelmarVekMinimizedWindowID id = idOf(number);

    // The simulated window obeys inside the call, and the engine refreshes straight after it. The
    // operation is thus confirmed before the executor runs, and only the answer is still queued.
    command(true, id);
    EXPECT_TRUE(own->window(number)->isMiniaturized);
    EXPECT_TRUE(answers.empty()) << "the completion runs in a later turn";
    EXPECT_FALSE(engine->hasPendingOwnOperation(id)) << "the refresh right after the command confirmed it";
    executor.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{true});
    ASSERT_EQ(engine->descriptors().size(), 1U) << "the window is minimized into the engine's records";

    // One second is past the command's deadline of 750 ms, so a deadline that was still armed
    // would log a line or answer again.
    clock.advance(1s, executor);
    EXPECT_EQ(timeOuts(number), 0U) << "the confirmed command's deadline ends silently";
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(OwnWindowsTest, AWindowThatIgnoresTheCommandFailsItAfterThreeQuartersOfASecond) {
    const platform::WindowNumber number = own->open(settings());
    own->ignoreCommands(number, true);
    engine->refreshOwnWindows();
    const ZelmarVekMinimizedWindowID id = idOf(number);

    command(true, id);
    // 740 ms is just short of the deadline and the next step ends at 760 ms, so the failure must
    // fall between the two.
    clock.advance(740ms, executor);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(engine->hasPendingOwnOperation(id));

    clock.advance(20ms, executor);
    executor.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(timeOuts(number), 1U);
    EXPECT_FALSE(engine->hasPendingOwnOperation(id));
}

TEST_F(OwnWindowsTest, ARestoreWithFocusBringsTheWindowForwardBeforeItCompletes) {
    platform::MiniaturizableWindow window = settings();
    window.isMiniaturized = true;
    const platform::WindowNumber number = own->open(window);
    engine->refreshOwnWindows();

    bool keyWhenAnswered = false;
    // Sent without the command helper, because the completion itself has to note which window is
    // key at the moment it runs. A check after the executor went idle could not show the order.
    engine->sendNativeCommand(false, idOf(number), true, [&](bool done) {
        answers.push_back(done);
        keyWhenAnswered = own->keyWindow() == number;
    });
    executor.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(keyWhenAnswered);
    EXPECT_FALSE(own->window(number)->isMiniaturized);
    EXPECT_TRUE(engine->descriptors().empty()) << "a restored window leaves its cell";
}

TEST_F(OwnWindowsTest, ANewerCommandOrTheEndOfMonitoringGivesAWaitingCommandUp) {
    const platform::WindowNumber number = own->open(settings());
    own->ignoreCommands(number, true);
    engine->refreshOwnWindows();
    const ZelmarVekMinimizedWindowID id = idOf(number);

    // The window ignores both commands, so the first stays unconfirmed until the second one for
    // the same window replaces it.
    command(true, id);
    command(true, id);
    executor.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false}) << "the first command failed when the second was sent";

    // Stopping gives up the second command. With its answer given, the clock can pass the deadline
    // without a log line or a third answer.
    engine->stop("test");
    executor.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    clock.advance(1s, executor);
    EXPECT_EQ(timeOuts(number), 0U);
    EXPECT_EQ(answers.size(), 2U) << "each completion runs once";
}

TEST_F(OwnWindowsTest, ACommandForAWindowNoLongerKnownIsNotSent) {
    const platform::WindowNumber number = own->open(settings());
    engine->refreshOwnWindows();
    const ZelmarVekMinimizedWindowID id = idOf(number);
    // The identity held by the test now belongs to a window object that is gone, although another
    // has its number. A command sent by number alone would minimize the wrong window.
    own->replace(number);
    engine->refreshOwnWindows();

    command(true, id);
    executor.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    // The simulated world records calls, so this shows that no command was sent, and not merely
    // that one had no effect.
    EXPECT_EQ(world->calls().count("MiniaturizableWindows.miniaturize"), 0U);
    EXPECT_FALSE(own->window(number)->isMiniaturized);
}

TEST_F(OwnWindowsTest, AnOwnWindowMinimizedIntoItsCellIsRestoredByTheCell) {
    platform::MiniaturizableWindow window = settings();
    window.isMiniaturized = true;
    const platform::WindowNumber number = own->open(window);
    engine->refreshOwnWindows();
    ASSERT_EQ(engine->descriptors().size(), 1U);
    const ZelmarVekMinimizedWindowID id = engine->descriptors().front().id;

    // The second argument names the window the user acted on, which is the one to be focused after
    // the restore.
    ASSERT_TRUE(engine->restoreWindows({id}, id, PaletteInstanceID{Uuid::random(), Uuid::random()}));
    // At most 20 steps of 100 ms, so two seconds in all, after which the checks below fail instead
    // of the loop running on.
    for (int turn = 0; turn < 20 && own->window(number)->isMiniaturized; ++turn) {
        clock.advance(100ms, executor);
    }
    executor.runUntilIdle();
    EXPECT_FALSE(own->window(number)->isMiniaturized);
    EXPECT_EQ(own->keyWindow(), number) << "the window the user acted on is focused";
    EXPECT_TRUE(engine->descriptors().empty());
    EXPECT_EQ(timeOuts(number), 0U);
}

TEST_F(OwnWindowsTest, WindowNoticesOfOneTurnLeadToOneRefreshAndNoneWhileStopped) {
    const platform::WindowNumber number = own->open(settings());
    engine->refreshOwnWindows();
    const int before = refreshes;
    for (int notice = 0; notice < 10; ++notice) {
        // All ten notices arrive before the executor gets a turn, so they fall into one refresh.
        own->notices().emit(platform::WindowNotice::didMove, number, 1);
    }
    executor.runUntilIdle();
    EXPECT_EQ(refreshes, before + 1);

    platform::MiniaturizableWindow moved = settings();
    // settings gives the window no number, so the one to be updated is named here.
    moved.number = number;
    moved.frame = Rect(300, 300, 500, 400);
    own->update(moved);
    executor.runUntilIdle();
    // Only x was moved. The top edge is still 900 − (300 + 400) = 200.
    EXPECT_EQ(snapshotOf(number)->frame, Rect(300, 200, 500, 400)) << "a notice's refresh takes the change in";

    engine->stop("test");
    // Counted after the stop, so a refresh made by stopping itself would not be taken for one
    // caused by the notice.
    const int stopped = refreshes;
    own->notices().emit(platform::WindowNotice::didResize, number, 1);
    executor.runUntilIdle();
    EXPECT_EQ(refreshes, stopped);
}

TEST_F(OwnWindowsTest, AWindowMinimizedByItsOwnButtonEntersThePalettesOnItsNotice) {
    const platform::WindowNumber number = own->open(settings());
    engine->refreshOwnWindows();
    own->miniaturize(number);
    // The notice has been sent but its refresh waits for an executor turn, so the cell is not
    // there yet.
    EXPECT_TRUE(engine->descriptors().empty());
    executor.runUntilIdle();
    ASSERT_EQ(engine->descriptors().size(), 1U);
    EXPECT_EQ(engine->descriptors().front().id.windowID, static_cast<std::uint32_t>(number));
}

TEST_F(OwnWindowsTest, ClosingAWindowWhoseCommandWaitsFailsTheCommandAtOnce) {
    const platform::WindowNumber number = own->open(settings());
    own->ignoreCommands(number, true);
    engine->refreshOwnWindows();
    command(true, idOf(number));

    // The closed window can no longer confirm anything, so the command fails now and does not use
    // up its 750 ms.
    own->close(number);
    executor.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    clock.advance(1s, executor);
    EXPECT_EQ(timeOuts(number), 0U) << "the deadline finds nothing left to wait for";
    EXPECT_EQ(answers.size(), 1U);
}

TEST_F(OwnWindowsTest, ACommandStillWaitingWhenTheEngineGoesIsAnsweredAllTheSame) {
    const platform::WindowNumber number = own->open(settings());
    own->ignoreCommands(number, true);
    engine->refreshOwnWindows();
    command(true, idOf(number));

    // Releases the fixture's engine without a stop. The waiting completion still has to be called,
    // with false, and TearDown finds no engine to stop.
    engine.reset();
    executor.runUntilIdle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    clock.advance(1s, executor);
    EXPECT_EQ(timeOuts(number), 0U);
}

} // namespace
} // namespace zelmar
