/*
 * Sends pointer and key input into a simulated world and checks where it comes out: at window
 * handlers, monitors, tracking areas, the event loop's queue and event taps. Most tests put up a
 * window of the program's own or of another application, move, click or press, and compare the
 * recorded events in exact order. The pointer position, key window and active application carry
 * over from one step to the next. Taps mostly run on a second thread, and input calls wait for
 * them by default, which is why many callbacks write plain vectors that the test then reads. Two
 * tests switch that waiting off for listeners and synchronise by themselves.
 */
#include "platform/input/input_dispatcher.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/executors/run_loop_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace zelmar::platform::sim {
namespace {

using namespace std::chrono_literals;

class WorldInputTest : public SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        // Parks the pointer outside the frames the tests use, which end at x 900 and y 200, so
        // that the first move into a window is a real entry.
        input().move(Point(900, 800));
    }

    WorldInput& input() { return world->input(); }
    // Dereferences the lookup unchecked: the scenario must have this application running.
    Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    // Registers a window of the program's own, orders it to the front and records what it is
    // handed in `seen`. Windows made here share that one list, so tests tell them apart by the
    // event's window number.
    WindowNumber own(std::int32_t level, Rect frame, bool nonActivating = true) {
        OwnWindowState state;
        state.level = level;
        state.frame = frame;
        state.isNonActivating = nonActivating;
        const WindowNumber number = host.windowRegistry->registerWindow(state);
        host.windowRegistry->order(number, WindowOrdering::above);
        host.pointerInput->setWindowHandler(number, [this](const InputEvent& event) {
            seen.push_back(event);
            // True lets a press go on to the window's views; false would mean the handler kept it.
            // A test that needs another answer sets its own handler for the same number.
            return true;
        });
        return number;
    }

    // Takes the frame in the same bottom-up coordinates as `own`, so that both kinds of window can
    // be laid out side by side. The window server counts y down from the top of the primary
    // screen: with a height of 1000, a frame at y 100 and 100 high would get its top at 800.
    WindowNumber foreign(Rect appKitFrame) {
        SimWindowOptions options;
        options.frame = windowServerRectFromAppKit(appKitFrame, world->windows().primaryHeight());
        return world->windows().open(browser(), options);
    }

    // Events handed to our windows, oldest first. Tests clear it after their setup so that indices
    // start at the step they check.
    std::vector<InputEvent> seen;
};

TEST_F(WorldInputTest, EventsCarryNumbersTimestampsClickCountsAndTheirWindow) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    // Brings the pointer to the spot first, so that the click that follows adds no move of its
    // own.
    input().move(Point(150, 120));
    input().click(Point(150, 120));
    clock.advance(300ms);
    input().click(Point(152, 121));
    // Long enough to end the click series: the press 300 ms after the first counted as a double
    // click, while this one, 600 ms after the second, starts again at 1.
    clock.advance(600ms);
    input().click(Point(152, 121));

    std::vector<std::tuple<EventType, std::int64_t, int>> got;
    for (const InputEvent& event : seen) {
        got.emplace_back(event.type, event.eventNumber, event.clickCount);
        EXPECT_EQ(event.windowNumber, panel);
    }
    using T = EventType;
    // A press takes the next event number, its release shares it, and a move repeats the latest
    // one with a click count of 0. The second click brings a move because it lies at another
    // point; the third is at the same point and brings none.
    EXPECT_EQ(got, (std::vector<std::tuple<EventType, std::int64_t, int>>{{T::mouseMoved, 0, 0},
                                                                          {T::leftMouseDown, 1, 1},
                                                                          {T::leftMouseUp, 1, 1},
                                                                          {T::mouseMoved, 1, 0},
                                                                          {T::leftMouseDown, 2, 2},
                                                                          {T::leftMouseUp, 2, 2},
                                                                          {T::leftMouseDown, 3, 1},
                                                                          {T::leftMouseUp, 3, 1}}));
    // The screen point (150, 120) less the window's origin (100, 100).
    EXPECT_EQ(seen[1].locationInWindow, Point(50, 20));
    // Entries 1 and 4 are the first two presses, 300 ms apart on the test's clock; timestamps are
    // in seconds.
    EXPECT_NEAR(seen[4].timestamp - seen[1].timestamp, 0.3, 1e-9);
    EXPECT_EQ(host.pointerInput->mouseLocation(), Point(152, 121));
    EXPECT_EQ(host.pointerInput->pressedMouseButtons(), 0U);
}

TEST_F(WorldInputTest, AControlClickIsASecondaryClickThatKeepsTheControlFlag) {
    own(20, Rect(100, 100, 200, 100));
    input().move(Point(150, 120));
    // Drops the move into the window, so that entry 0 is the press.
    seen.clear();
    input().setModifiers(ModifierFlags{ModifierFlags::control});
    // Presses at the first point, drags to the second and releases there: three events, with no
    // move before them because the pointer is already at the start.
    input().drag({Point(150, 120), Point(160, 130)});
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen[0].type, EventType::rightMouseDown);
    EXPECT_EQ(seen[0].buttonNumber, MouseButton::right);
    EXPECT_EQ(seen[1].type, EventType::rightMouseDragged);
    EXPECT_EQ(seen[2].type, EventType::rightMouseUp);
    for (const InputEvent& event : seen) {
        EXPECT_TRUE(event.modifierFlags.contains(ModifierFlags::control));
    }
}

TEST_F(WorldInputTest, AClickOnANonActivatingPanelLeavesTheApplicationInactive) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    const WindowNumber window = own(0, Rect(400, 100, 200, 100), false);
    const WindowNumber other = foreign(Rect(700, 100, 200, 100));
    ASSERT_NE(other, 0U);
    struct Case {
        Point at;
        bool active;
    };
    // Each row starts from the state the row before it left. The panel is clicked while the
    // application is inactive, while it is active and again once another application has taken
    // over, and it changes nothing each time. The ordinary window activates the application, and
    // the browser's window deactivates it.
    const Case cases[] = {{Point(150, 150), false},
                          {Point(450, 150), true},
                          {Point(150, 150), true},
                          {Point(750, 150), false},
                          {Point(150, 150), false}};
    for (const Case& c : cases) {
        input().click(c.at);
        EXPECT_EQ(host.windowRegistry->isApplicationActive(), c.active) << c.at.description();
    }
    // The last click was on our panel, yet the browser is still in front.
    EXPECT_EQ(world->apps().frontmost()->processIdentifier, browser());
    EXPECT_NE(panel, window);

    // The clicked panel takes keys although the application stays inactive; hidden, it gives them up.
    input().click(Point(750, 150));
    seen.clear();
    input().key(KeyCode::escape);
    // The click on the browser's window took the keys away from the panel, so nothing of ours
    // hears this one.
    EXPECT_TRUE(seen.empty());
    input().click(Point(150, 150));
    seen.clear();
    input().key(KeyCode::escape);
    // One call to `key` hands the window two events, the key-down first.
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].type, EventType::keyDown);
    EXPECT_EQ(seen[0].windowNumber, panel);
    // Hiding is enough to lose the keys; no click elsewhere is needed.
    world->windows().setOnScreen(panel, false);
    seen.clear();
    input().key(KeyCode::escape);
    EXPECT_TRUE(seen.empty());
}

TEST_F(WorldInputTest, AWindowMadeKeyTakesKeysAndAnotherApplicationsWindowCannotBeMadeKey) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    const WindowNumber window = own(0, Rect(400, 100, 200, 100), false);
    const WindowNumber other = foreign(Rect(700, 100, 200, 100));
    // Makes the panel key, so that the next call has to move the keys and not merely find them in
    // place.
    input().click(Point(150, 150));
    host.windowRegistry->makeKey(window);
    // Asking for the other application's window is ignored: the key window stays the one set just
    // before, and is not cleared.
    host.windowRegistry->makeKey(other);
    EXPECT_EQ(input().keyWindow(), window);
    seen.clear();
    input().key(KeyCode::escape);
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].windowNumber, window);
    EXPECT_NE(panel, window);
}

// A press the window system delivers to a window of ours says whether it goes on to the window's
// views: not when a local monitor swallowed it or the window's handler kept it for itself.
TEST_F(WorldInputTest, APressInOurWindowSaysWhetherItGoesOnToTheWindowsViews) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    enum class Taker { none, monitor, window };
    for (const auto& [taker, reachesViews] :
         {std::pair{Taker::none, true}, std::pair{Taker::monitor, false}, std::pair{Taker::window, false}}) {
        SCOPED_TRACE(static_cast<int>(taker));
        // Replaces the recording handler that `own` installed, so `seen` stays empty in this test.
        host.pointerInput->setWindowHandler(panel, [taker](const InputEvent&) { return taker != Taker::window; });
        const auto monitor = host.pointerInput->addLocalMonitor(
            eventMask(EventType::leftMouseDown), [taker](const InputEvent& e) -> std::optional<InputEvent> {
                return taker == Taker::monitor ? std::nullopt : std::optional(e);
            });
        ASSERT_TRUE(monitor);
        // The press that follows takes no point; it happens where the pointer is.
        input().move(Point(150, 150));
        EXPECT_EQ(input().pressInOwnWindow(), reachesViews);
        // Lets the button go, so that the next round begins with a fresh press.
        input().release();
        // Needed between rounds: the second round's monitor holds its own copy of `taker` and
        // would go on swallowing presses, so the third round would pass without the window's
        // handler ever being asked.
        host.pointerInput->removeMonitor(*monitor);
    }
}

TEST_F(WorldInputTest, MonitorsSeeTheirSideOfTheStreamAndMayFailToInstall) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    foreign(Rect(400, 100, 200, 100));
    std::vector<std::string> heard;
    // A local monitor hears events bound for our windows and can change or drop them by what it
    // returns. The global one hears events bound for other applications and returns nothing, so it
    // can only watch.
    const auto local =
        host.pointerInput->addLocalMonitor(eventMask(EventType::leftMouseDown), [&](const InputEvent& e) {
            heard.push_back("local " + std::string(eventTypeName(e.type)));
            // Swallows the third press.
            return e.eventNumber == 3 ? std::nullopt : std::optional(e);
        });
    const auto global = host.pointerInput->addGlobalMonitor(
        eventMask({EventType::leftMouseDown, EventType::leftMouseUp}),
        [&](const InputEvent& e) { heard.push_back("global " + std::string(eventTypeName(e.type))); });
    ASSERT_TRUE(local && global);

    input().click(Point(150, 150));
    input().click(Point(450, 150));
    input().click(Point(150, 150));
    // The first and third clicks land on the panel and are heard locally; the second lands on the
    // other application's window and is heard globally. The local monitor's mask leaves out the
    // mouse-up, so its clicks give one entry each.
    EXPECT_EQ(heard, (std::vector<std::string>{"local leftMouseDown", "global leftMouseDown", "global leftMouseUp",
                                               "local leftMouseDown"}));
    // The swallowed press never reached the panel; its mouse-up did.
    const auto downs = std::count_if(seen.begin(), seen.end(), [panel](const InputEvent& e) {
        return e.type == EventType::leftMouseDown && e.windowNumber == panel;
    });
    EXPECT_EQ(downs, 1);

    host.pointerInput->removeMonitor(*global);
    // The failure holds for one attempt: the next global monitor is refused with an empty token,
    // and the one after it is installed.
    input().failMonitor(MonitorKind::global);
    EXPECT_FALSE(host.pointerInput->addGlobalMonitor(kAnyEventMask, [](const InputEvent&) {}));
    EXPECT_TRUE(host.pointerInput->addGlobalMonitor(kAnyEventMask, [](const InputEvent&) {}));
}

TEST_F(WorldInputTest, TrackingAreasHearEnterMoveCursorUpdateAndExitInOrder) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    std::vector<std::string> heard;
    // The rectangle is in the window's coordinates: it covers the left half of the panel, screen x
    // from 100 to 200.
    const TrackingAreaNumber area = host.pointerInput->addTrackingArea(
        panel, Rect(0, 0, 100, 100),
        TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved |
            TrackingAreaOptions::cursorUpdate,
        [&](const InputEvent& e) {
            heard.push_back(std::string(eventTypeName(e.type)) + " " + std::to_string(e.trackingNumber));
        });
    const std::string n = std::to_string(area);
    input().move(Point(50, 150));
    input().move(Point(150, 150));
    input().move(Point(160, 150));
    // The pointer is at x 160, so getting to the drag's start at 170 is a plain move and is heard.
    // The dragging from there to 180 is not, as no area asked for it and no entry appears.
    input().drag({Point(170, 150), Point(180, 150)});
    // Leaves the area but not the window, which reaches to x 300.
    input().move(Point(250, 150));
    // The move that enters gives the entry and the cursor update but no mouseMoved; that starts
    // with the next move inside.
    EXPECT_EQ(heard, (std::vector<std::string>{"mouseEntered " + n, "cursorUpdate " + n, "mouseMoved " + n,
                                               "mouseMoved " + n, "mouseExited " + n}));
}

TEST_F(WorldInputTest, MonitorsAddedOrRemovedByAHandlerChangeOnlyWhatHearsLaterEvents) {
    own(20, Rect(100, 100, 200, 100));
    const EventMask moved = eventMask(EventType::mouseMoved);
    std::vector<std::string> heard;
    // Declared ahead of the callbacks, which capture them by reference in order to remove
    // themselves or each other. That works because a callback first runs at a later event, when
    // the tokens have been assigned.
    std::optional<MonitorToken> first, second, third, added;
    const auto note = [&](const std::string& name) {
        // The name is captured by copy because the returned callback outlives this call; `heard`
        // lives as long as the test.
        return [&heard, name](const InputEvent& e) -> std::optional<InputEvent> {
            heard.push_back(name);
            return e;
        };
    };
    // The first monitor, on the first event only, removes itself and the third and adds a fourth.
    first = host.pointerInput->addLocalMonitor(moved, [&](const InputEvent& e) -> std::optional<InputEvent> {
        heard.push_back("first");
        host.pointerInput->removeMonitor(*first);
        // The third monitor is still waiting for its turn at this same event, and once removed it
        // does not get it.
        host.pointerInput->removeMonitor(*third);
        // Added in the middle of an event, this one first hears the next.
        added = host.pointerInput->addLocalMonitor(moved, note("added"));
        return e;
    });
    second = host.pointerInput->addLocalMonitor(moved, note("second"));
    third = host.pointerInput->addLocalMonitor(moved, note("third"));
    std::vector<std::string> global;
    std::optional<MonitorToken> once;
    once = host.pointerInput->addGlobalMonitor(moved, [&](const InputEvent&) {
        global.push_back("once");
        host.pointerInput->removeMonitor(*once);
    });
    // The token is not kept, and the monitor goes on hearing all the same.
    host.pointerInput->addGlobalMonitor(moved, [&](const InputEvent&) { global.push_back("always"); });
    foreign(Rect(400, 100, 200, 100));

    // These two moves are over our panel, where local monitors listen. The two over the other
    // application's window further down are what the global monitors hear.
    input().move(Point(150, 150));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    input().move(Point(160, 150));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second", "added"}));
    input().move(Point(450, 150));
    input().move(Point(460, 150));
    // Removing itself does not cost the monitor behind it the current event: "always" still hears
    // the first move, and then the second alone.
    EXPECT_EQ(global, (std::vector<std::string>{"once", "always", "always"}));
}

TEST_F(WorldInputTest, TrackingAreasAddedOrRemovedByAnOwnerChangeOnlyLaterEvents) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    constexpr std::uint32_t kOptions = TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved |
                                       TrackingAreaOptions::cursorUpdate;
    std::vector<std::string> heard;
    const auto note = [&heard](const std::string& name) {
        return
            [&heard, name](const InputEvent& e) { heard.push_back(name + " " + std::string(eventTypeName(e.type))); };
    };
    TrackingAreaNumber right = 0;
    TrackingAreaNumber replacement = 0;
    TrackingAreaNumber brief = 0;
    // Leaving the left half removes the right half's area and puts another in its place.
    const TrackingAreaNumber left =
        host.pointerInput->addTrackingArea(panel, Rect(0, 0, 100, 100), kOptions, [&](const InputEvent& e) {
            note("left")(e);
            // Zero stands for "not replaced yet", so the swap happens once even if the pointer
            // left the area again.
            if (e.type == EventType::mouseExited && replacement == 0) {
                // The move that leaves the left half is also the one that would enter the right
                // half. Removing that area now means it never hears anything, although the pointer
                // is already over it.
                host.pointerInput->removeTrackingArea(right);
                replacement =
                    host.pointerInput->addTrackingArea(panel, Rect(100, 0, 100, 100), kOptions, note("replacement"));
            }
        });
    // Assigned after the left area was made; that callback holds a reference and so removes the
    // real number, not the initial 0.
    right = host.pointerInput->addTrackingArea(panel, Rect(100, 0, 100, 100), kOptions, note("right"));
    // An area removed by its owner on entering hears no cursor update.
    brief = host.pointerInput->addTrackingArea(panel, Rect(0, 0, 100, 100), kOptions, [&](const InputEvent& e) {
        note("brief")(e);
        host.pointerInput->removeTrackingArea(brief);
    });

    input().move(Point(150, 150));
    // At x 250 the left area hears its exit, and its replacement is put in place too late for this
    // move. The replacement gets its entry and cursor update at 260, and its first mouseMoved at
    // 270.
    input().move(Point(250, 150));
    input().move(Point(260, 150));
    input().move(Point(270, 150));
    EXPECT_EQ(heard, (std::vector<std::string>{"left mouseEntered", "left cursorUpdate", "brief mouseEntered",
                                               "left mouseExited", "replacement mouseEntered",
                                               "replacement cursorUpdate", "replacement mouseMoved"}));
    host.pointerInput->removeTrackingArea(left);
}

TEST_F(WorldInputTest, CursorsNestAndRestoreOnlyWhatWasPushed) {
    host.pointerInput->setCursor(Cursor::openHand);
    host.pointerInput->pushCursor(Cursor::closedHand);
    EXPECT_EQ(host.pointerInput->currentCursor(), Cursor::closedHand);
    host.pointerInput->restoreCursorIfPushed();
    EXPECT_EQ(host.pointerInput->currentCursor(), Cursor::openHand);
    // Nothing is pushed any more, so a second restore leaves the cursor that was set and does not
    // undo it.
    host.pointerInput->restoreCursorIfPushed();
    EXPECT_EQ(host.pointerInput->currentCursor(), Cursor::openHand);
}

TEST_F(WorldInputTest, DefaultModeWorkWaitsWhileTrackingAndQueuedEventsWaitForNextEvent) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    std::vector<std::string> order;
    {
        // Ends with this block, and that is what frees the waiting default-mode work.
        const EventLoop::TrackingScope tracking = host.eventLoop->enterEventTracking();
        host.eventLoop->performInDefaultMode([&] { order.push_back("default"); });
        const Timer timer = host.eventLoop->addTimer(
            clock.now() + 1s, [&] { order.push_back("tracking timer"); }, RunLoopMode::eventTracking);
        // Reaches the timer's deadline exactly. The timer was added for the tracking mode, so it
        // fires while the work queued before it is still held back.
        clock.advance(1s);
        executor.runUntilIdle();
        EXPECT_EQ(order, std::vector<std::string>{"tracking timer"});
    }
    executor.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"tracking timer", "default"}));

    // Our own events, one posted at the start, come out in order; the rest stay queued.
    InputEvent posted;
    posted.type = EventType::leftMouseUp;
    posted.windowNumber = panel;
    InputEvent first = posted;
    first.type = EventType::keyDown;
    // Tracking has to be on before the events are posted: outside it, posting hands an event
    // straight to the window's handler, as a later test shows, and `nextEvent` would have nothing
    // to fetch.
    const auto tracking = host.eventLoop->enterEventTracking();
    host.eventLoop->postEvent(posted, false);
    // Put at the front, ahead of the mouse-up, so that the call below must pass over an event its
    // mask does not ask for.
    host.eventLoop->postEvent(first, true);
    // The deadline is the present moment, so this takes what is queued and does not wait for more.
    const auto next =
        host.eventLoop->nextEvent(eventMask(EventType::leftMouseUp), clock.now(), RunLoopMode::eventTracking);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, EventType::leftMouseUp);
    // The one mouse-up has been taken, and the key-down still queued does not match the mask.
    EXPECT_FALSE(host.eventLoop->nextEvent(eventMask(EventType::leftMouseUp), clock.now(), RunLoopMode::eventTracking));
}

// The delivery log keeps the latest events, as many as the World says; none at all for a program
// that reads none.
TEST_F(WorldInputTest, TheDeliveryLogKeepsTheLatestEventsAsManyAsTheWorldSays) {
    for (const std::optional<std::size_t> kept :
         {std::optional<std::size_t>(), std::optional<std::size_t>(0), std::optional<std::size_t>(2)}) {
        // Has to be set before the world is made below; each round builds a new world, whose log
        // then holds just the three moves of that round.
        inputLogKept = kept;
        createWorld(defaultScenario());
        for (int step = 1; step <= 3; ++step) {
            input().move(Point(100 + step, 100));
        }
        // The moves' x, oldest first.
        std::vector<double> logged;
        for (const WorldInput::Delivery& delivery : input().log()) {
            logged.push_back(delivery.event.location.x);
        }
        const std::vector<double> all{101, 102, 103};
        // Expects the tail of the three moves: keeping 2 leaves 102 and 103, keeping 0 leaves
        // none, and with no number given all three are there.
        EXPECT_EQ(logged, std::vector<double>(all.end() - static_cast<std::ptrdiff_t>(kept.value_or(3)), all.end()))
            << kept.value_or(4096);
    }
}

// An event our window's handler posts while it handles one waits until that one is done, and each
// is the current event while it is handled; the queue is then empty again.
TEST_F(WorldInputTest, EventsPostedWhileAnEventIsHandledComeAfterItInOrder) {
    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    std::vector<std::pair<EventType, std::optional<EventType>>> handled;
    host.pointerInput->setWindowHandler(panel, [&](const InputEvent& event) {
        const std::optional<InputEvent> current = host.pointerInput->currentEvent();
        handled.emplace_back(event.type, current ? std::optional(current->type) : std::nullopt);
        // Posts for the key-down alone; answering the posted events in the same way would never
        // end.
        if (event.type == EventType::keyDown) {
            InputEvent later = event;
            later.type = EventType::keyUp;
            host.eventLoop->postEvent(later, false);
            later.type = EventType::flagsChanged;
            // Posted second but at the front, so it is handled before the key-up that was posted
            // to the back.
            host.eventLoop->postEvent(later, true);
        }
        return true;
    });
    InputEvent key;
    key.type = EventType::keyDown;
    key.windowNumber = panel;
    // Handles the event, and those posted meanwhile, before it returns: the results are checked
    // below without running any loop.
    host.eventLoop->postEvent(key, false);
    using Handled = std::pair<EventType, std::optional<EventType>>;
    // Had the posts been handled at once, inside the handler, the key-up would have come second.
    // Each pair also shows that the current event moves on with the queue and does not stay at the
    // key-down.
    EXPECT_EQ(handled, (std::vector<Handled>{{EventType::keyDown, EventType::keyDown},
                                             {EventType::flagsChanged, EventType::flagsChanged},
                                             {EventType::keyUp, EventType::keyUp}}));
    // The count belongs to the dispatcher and not to the host's interface. The cast is unchecked
    // and relies on the host having been built with that class.
    EXPECT_EQ(static_cast<InputDispatcher&>(*host.pointerInput).queuedEventCount(), 0u);
}

// Adds a second thread with a run loop, so that tap callbacks run away from the test's own thread.
// What a callback shares with the test must therefore be covered by the input call waiting for it,
// by an atomic or by a lock.
class WorldTapsTest : public WorldInputTest {
protected:
    std::shared_ptr<EventTap> tap(TapOptions options, EventTaps::Callback callback) {
        auto made = host.eventTaps->createTap(options, std::move(callback));
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After
        // a failure here the test goes on with the tap it was given.
        EXPECT_TRUE(made);
        EXPECT_TRUE(host.eventTaps->addToRunLoop(made, thread.runLoop()));
        return made;
    }

    // A member of the derived fixture, so it is destroyed before the members of the base fixture.
    RunLoopThread thread{"Zelmar Vek Event Tap"};
};

TEST_F(WorldTapsTest, TapsRunOnTheirThreadInOrderAndAnActiveFilterCanSwallow) {
    own(20, Rect(100, 100, 200, 100));
    // Written on the tap thread and read here without a lock; that holds because each input call
    // returns after the taps have answered.
    std::vector<std::string> heard;
    std::vector<std::uint32_t> onMain;
    std::atomic<bool> onTapThread = true;
    const auto listener = tap({TapLocation::session, 0, TapPlacement::tail, TapOption::listenOnly, kAnyEventMask},
                              [&](std::uint32_t type, TapEvent&) {
                                  onTapThread = onTapThread && thread.isCurrent();
                                  heard.push_back("listen " + std::to_string(type));
                                  // What the main thread wants to know hops there.
                                  executor.post([&, type] { onMain.push_back(type); });
                                  // A listen-only tap has no say over the event, so this answer
                                  // must change nothing.
                                  return TapVerdict::swallow;
                              });
    const auto filter =
        tap({TapLocation::process, host.windowRegistry->ownPid(), TapPlacement::head, TapOption::activeFilter,
             eventMask(EventType::leftMouseDown)},
            [&](std::uint32_t type, TapEvent& event) {
                heard.push_back("filter " + std::to_string(type));
                // Lets the first press through and drops the second, whose click state is 2.
                return event.integerField(TapEventField::clickState) == 2 ? TapVerdict::swallow : TapVerdict::pass;
            });
    input().move(Point(150, 150));
    input().click(Point(150, 150));
    input().click(Point(150, 150));
    // Here 5 is a move, 1 a press and 2 a release. The filter comes before the listener, though it
    // was installed after it, so the swallowed press is never listened to. The filter's mask
    // leaves out releases, and the last one still gets through.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"listen 5", "filter 1", "listen 1", "listen 2", "filter 1", "listen 2"}));
    EXPECT_TRUE(onTapThread);
    // The posted notes wait on the main executor until it is run below; the tap thread did not run
    // them itself.
    EXPECT_TRUE(onMain.empty());
    executor.runUntilIdle();
    EXPECT_EQ(onMain, (std::vector<std::uint32_t>{5, 1, 2, 2}));
    // The listen-only tap's answer was ignored; the double click's press was swallowed.
    std::vector<EventType> types;
    for (const InputEvent& event : seen) {
        types.push_back(event.type);
    }
    EXPECT_EQ(types, (std::vector{EventType::mouseMoved, EventType::leftMouseDown, EventType::leftMouseUp,
                                  EventType::leftMouseUp}));
    EXPECT_NE(listener, filter);
}

// A thread that runs its loop only while something is installed on it, as the taps of a
// background monitor do: the tap keeps the run going until it is invalidated.
TEST_F(WorldTapsTest, AnInstalledTapKeepsItsLoopRunningUntilInvalidated) {
    std::promise<std::shared_ptr<EventTap>> installed;
    std::promise<RunLoopResult> ended;
    std::atomic<int> heard = 0;
    RunLoopThread tapThread("Zelmar Vek Pointer Taps", [&](RunLoop& loop) {
        const auto made = host.eventTaps->createTap(
            {TapLocation::annotatedSession, 0, TapPlacement::tail, TapOption::listenOnly, kAnyEventMask},
            [&](std::uint32_t, TapEvent&) {
                ++heard;
                return TapVerdict::pass;
            });
        EXPECT_TRUE(host.eventTaps->addToRunLoop(made, loop.shared_from_this()));
        // Must come before the run: `run` returns only once the tap is gone, and the test
        // invalidates the tap it receives here.
        installed.set_value(made);
        ended.set_value(loop.run());
    });
    // Blocks until the tap sits on the loop, so that neither move is made too early to be heard.
    const std::shared_ptr<EventTap> tap = installed.get_future().get();
    input().move(Point(10, 10));
    input().move(Point(20, 10));
    EXPECT_EQ(heard, 2) << "the loop runs and the tap hears the events";
    std::future<RunLoopResult> run = ended.get_future();
    host.eventTaps->invalidate(tap);
    // Bounded, because a plain `get` would block for good if the run did not end.
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready) << "the run goes on without the tap";
    EXPECT_EQ(run.get(), RunLoopResult::finished);
}

// The program's World does not wait for passive taps: a listen-only tap on its thread hears each
// event, in order, once the move that made it has gone on; an active filter is still waited for.
TEST_F(WorldTapsTest, WithoutWaitingForListenersAPassiveTapHearsEventsAfterTheyWentOn) {
    input().taps().setWaitsForListeners(false);
    std::promise<void> moved;
    // Shared because the listener waits on it once for each event, and a plain future gives up its
    // result after the first `get`.
    const std::shared_future<void> movesDone = moved.get_future().share();
    std::promise<void> allHeard;
    // Touched by the tap thread alone until `allHeard` is set; waiting for that makes the later
    // read on the main thread well ordered.
    std::vector<std::pair<Point, bool>> heard;
    const auto listener =
        tap({TapLocation::session, 0, TapPlacement::head, TapOption::listenOnly, eventMask(EventType::mouseMoved)},
            [&](std::uint32_t, TapEvent& event) {
                // Waits for the moves only as long as a broken World could not end them.
                const bool after = movesDone.wait_for(10s) == std::future_status::ready;
                heard.emplace_back(event.unflippedLocation(), after);
                // Two moves are made, so the promise is set once; setting it again would throw.
                if (heard.size() == 2) {
                    allHeard.set_value();
                }
                return TapVerdict::pass;
            });
    // On the main thread's loop, so that it does not queue behind the waiting listener.
    std::vector<Point> filtered;
    const auto filter = host.eventTaps->createTap(
        {TapLocation::session, 0, TapPlacement::tail, TapOption::activeFilter, eventMask(EventType::mouseMoved)},
        [&](std::uint32_t, TapEvent& event) {
            filtered.push_back(event.unflippedLocation());
            return TapVerdict::pass;
        });
    ASSERT_TRUE(host.eventTaps->addToRunLoop(filter, nullptr));
    input().move(Point(10, 10));
    input().move(Point(20, 10));
    // Complete as soon as the moves return, while the listener is still held at its first event.
    EXPECT_EQ(filtered, (std::vector{Point(10, 10), Point(20, 10)})) << "the filter was waited for";
    // Releases the listener, which can now finish both events.
    moved.set_value();
    allHeard.get_future().wait();
    EXPECT_EQ(heard, (std::vector<std::pair<Point, bool>>{{Point(10, 10), true}, {Point(20, 10), true}}));
    EXPECT_NE(listener, filter);
}

// Copies of events meant for our own process do not wake a passive listener's thread one by one:
// they wait on its loop and are heard, in order, with the next copy that wakes it: one of another
// application's event, or the last of a run of kDeferredCopiesKept of ours.
TEST_F(WorldTapsTest, WithoutWaitingForListenersCopiesOfOurOwnEventsAreHeardInOrderWithTheNextWake) {
    input().taps().setWaitsForListeners(false);
    own(20, Rect(100, 100, 200, 100));
    foreign(Rect(400, 100, 200, 100));
    // Guards `heard`: with waiting switched off, the tap thread may be writing while the test
    // reads.
    std::mutex mutex;
    std::condition_variable heardMore;
    std::vector<Point> heard;
    const auto listener =
        tap({TapLocation::annotatedSession, 0, TapPlacement::tail, TapOption::listenOnly, kAnyEventMask},
            [&](std::uint32_t, TapEvent& event) {
                {
                    std::lock_guard lock(mutex);
                    heard.push_back(event.unflippedLocation());
                }
                // Notified after the lock is given up, so that the woken test does not run
                // straight into a held mutex.
                heardMore.notify_all();
                return TapVerdict::pass;
            });
    // Returns a copy made under the lock. On a timeout it returns what has arrived so far, so the
    // comparison fails and shows what is missing.
    const auto waitForHeard = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        // Waits only as long as a broken World could not deliver them.
        heardMore.wait_for(lock, 10s, [&] { return heard.size() >= count; });
        return heard;
    };

    std::vector<Point> expected;
    // Exactly as many moves as make the last one wake the listener. The points must stay over the
    // panel, which ends at x 300; starting from 110, that allows for up to 190 moves.
    for (std::size_t index = 0; index < WorldTaps::kDeferredCopiesKept; ++index) {
        expected.emplace_back(110 + static_cast<double>(index), 150);
        input().move(expected.back());
    }
    EXPECT_EQ(waitForHeard(expected.size()), expected) << "a long run over our windows is still heard";

    // The first two points are over our panel and stay queued; the third, at x 450, is over the
    // other application's window and brings all three. `expected` still holds the earlier run, as
    // `heard` does.
    for (const Point point : {Point(150, 150), Point(160, 150), Point(450, 150)}) {
        expected.push_back(point);
        input().move(point);
    }
    EXPECT_EQ(waitForHeard(expected.size()), expected) << "another application's event brings ours with it";
    EXPECT_TRUE(listener);
}

TEST_F(WorldTapsTest, ATapDisabledByTimeoutIsReenabledAndAFailedReenableIsReported) {
    input().taps().setCallbackLimit(100ms);
    std::vector<std::uint32_t> notices;
    std::vector<bool> reenabled;
    std::atomic<int> events = 0;
    bool slow = true;
    // Declared before the tap is made because the callback re-enables it through this variable; no
    // event is sent until it has been assigned.
    std::shared_ptr<EventTap> handle;
    handle = tap({TapLocation::session, 0, TapPlacement::head, TapOption::listenOnly, kAnyEventMask},
                 [&](std::uint32_t type, TapEvent&) {
                     // Notices of being disabled come through the same callback as events, and
                     // they must be told apart so that they are not counted among them.
                     if (type == kTapDisabledByTimeout || type == kTapDisabledByUserInput) {
                         notices.push_back(type);
                         reenabled.push_back(host.eventTaps->enable(handle, true));
                     } else {
                         ++events;
                         // Makes only the first event slow: it moves the clock on by 200 ms inside
                         // the callback, past the limit of 100 ms. Later events return in time.
                         if (std::exchange(slow, false)) {
                             clock.advance(200ms);
                         }
                     }
                     return TapVerdict::pass;
                 });
    input().move(Point(10, 10));
    EXPECT_EQ(notices, std::vector<std::uint32_t>{kTapDisabledByTimeout});
    EXPECT_TRUE(host.eventTaps->isEnabled(handle));
    input().move(Point(20, 10));
    // Two moves and no notices. The second is heard because the callback switched the tap on again
    // from within the notice.
    EXPECT_EQ(events, 2);

    // Set before the disabling, since the callback tries to re-enable the tap before `disable`
    // returns.
    input().taps().failReenable(1);
    input().taps().disable(handle, kTapDisabledByUserInput);
    EXPECT_EQ(notices, (std::vector<std::uint32_t>{kTapDisabledByTimeout, kTapDisabledByUserInput}));
    EXPECT_EQ(reenabled, (std::vector<bool>{true, false}));
    EXPECT_FALSE(host.eventTaps->isEnabled(handle));
    // The injected failure was for one attempt, which the callback used up, so the tap was not
    // lost for good.
    EXPECT_TRUE(host.eventTaps->enable(handle, true));
}

TEST_F(WorldTapsTest, CreationAndSourceFailuresAnswerNothingAndPostingReachesOurWindow) {
    input().taps().failCreate(1);
    EXPECT_FALSE(host.eventTaps->createTap({}, [](std::uint32_t, TapEvent&) { return TapVerdict::pass; }));
    // The same request as the refused one; it succeeds because the failure counted for a single
    // call.
    const auto made = host.eventTaps->createTap({}, [](std::uint32_t, TapEvent&) { return TapVerdict::pass; });
    input().taps().failSource(1);
    // The tap itself exists here; what fails is attaching it to a loop, and that is reported by
    // the return value.
    EXPECT_FALSE(host.eventTaps->addToRunLoop(made, thread.runLoop()));

    const WindowNumber panel = own(20, Rect(100, 100, 200, 100));
    InputEvent event;
    event.type = EventType::keyDown;
    event.keyCode = KeyCode::escape;
    event.windowNumber = panel;
    EXPECT_TRUE(host.eventTaps->postToPid(event, host.windowRegistry->ownPid()));
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].keyCode, KeyCode::escape);
    // The test never sets the source, so posting filled in our own process.
    EXPECT_EQ(seen[0].sourcePid, host.windowRegistry->ownPid());
}

} // namespace
} // namespace zelmar::platform::sim
