/*
 * Runs the dispatcher's tracking loops inside real Qt event loops, with a clock moved by hand, and
 * checks the order in which things happen. The fixture ties an executor, a dispatcher and a loop
 * driver together. In the loop tests, callbacks add a line to a shared list, which is compared
 * once the outermost loop has returned. The cursor tests go through the dispatcher or straight to
 * showCursor and read Qt's override cursor back, and the last test checks the key code mapping
 * without any loop.
 */
#include "platform/input/input_dispatcher.h"
#include "platform/qt/input/qt_cursors.h"
#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/input/qt_nested_loop_driver.h"
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_turn_end_source.h"
#include "support/qt/qt_application.h"

#include "foundation/async/clocks/manual_clock.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar::platform::qt {
namespace {

using namespace std::chrono_literals;

class QtNestedLoopDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::qtApplication();
        executor = std::make_unique<QtMainExecutor>(turnEnds);
        dispatcher = std::make_unique<InputDispatcher>(*executor, clock);
        driver = std::make_unique<QtNestedLoopDriver>(clock);
        // The dispatcher gets a plain pointer, so the fixture keeps ownership and the driver has
        // to outlive the dispatcher.
        dispatcher->setLoopDriver(driver.get());
    }
    void TearDown() override {
        // The dispatcher goes first because it was built on the executor. The driver is left for
        // the fixture's own destruction, so the dispatcher's pointer to it stays valid to the end.
        dispatcher.reset();
        executor.reset();
    }

    static InputEvent event(EventType type) {
        InputEvent made;
        made.type = type;
        return made;
    }

    ManualClock clock;
    QtTurnEndSource turnEnds;
    std::unique_ptr<QtMainExecutor> executor;
    std::unique_ptr<InputDispatcher> dispatcher;
    std::unique_ptr<QtNestedLoopDriver> driver;
    std::vector<std::string> order;
};

TEST_F(QtNestedLoopDriverTest, DefaultModeWorkQueuedDuringATrackingLoopRunsOnlyAfterIt) {
    QEventLoop outer;
    // Only queued here. It runs once outer.exec() turns the loop, so the tracking loop inside it
    // is nested in one that is already running.
    executor->post([&] {
        // Queued before tracking starts, yet expected last in the list: default-mode work has to
        // wait while the loop runs in event-tracking mode.
        dispatcher->performInDefaultMode([&] { order.push_back("default-mode task"); });
        // trackEvents does not return until tracking ends, so this timer can fire only from within
        // the nested loop. That is how the events arrive while tracking is under way.
        QTimer::singleShot(0, [&] {
            order.push_back("drag");
            dispatcher->postEvent(event(EventType::leftMouseDragged), false);
            // Not in the mask given to trackEvents, so the handler never sees it and the list has
            // no line for it.
            dispatcher->postEvent(event(EventType::keyDown), false);
            dispatcher->postEvent(event(EventType::leftMouseUp), false);
        });
        dispatcher->trackEvents(eventMask({EventType::leftMouseDragged, EventType::leftMouseUp}), std::nullopt,
                                RunLoopMode::eventTracking, [&](const std::optional<InputEvent>& e, bool& stop) {
                                    order.push_back(std::string("tracked ") + std::string(eventTypeName(e->type)));
                                    // The drag leaves stop false and the loop goes on; the
                                    // mouse-up sets it and ends the loop.
                                    stop = e->type == EventType::leftMouseUp;
                                });
        order.push_back("loop ended, depth " + std::to_string(driver->depth()));
        // The exit is default-mode work too, queued behind the earlier task, so that task gets its
        // line into the list before the outer loop ends.
        dispatcher->performInDefaultMode([&] { outer.exit(); });
    });
    outer.exec();
    EXPECT_EQ(order, (std::vector<std::string>{"drag", "tracked leftMouseDragged", "tracked leftMouseUp",
                                               "loop ended, depth 0", "default-mode task"}));
    // The key event the loop did not take went on to the windows once it had ended.
    EXPECT_EQ(dispatcher->queuedEventCount(), 0U);
}

TEST_F(QtNestedLoopDriverTest, ATrackingLoopStartedInATimerEndsAtAQuitRequest) {
    const Timer timer = dispatcher->addTimer(
        clock.now() + 1ms,
        [&] {
            // Belongs to event-tracking mode alone, so its line in the list shows that timers of
            // that mode run during the nested loop.
            const Timer inside = dispatcher->addTimer(
                clock.now(), [&] { order.push_back("tracking-mode timer"); }, RunLoopMode::eventTracking);
            QTimer::singleShot(0, [&] {
                order.push_back("quit requested");
                // Ends the nested loop as well as the outer one. No mouse-up is ever posted, so
                // tracking has no other way to finish.
                QCoreApplication::exit(0);
            });
            // Adds no time, since the timer above is due at the current moment.
            clock.advance(0ms);
            dispatcher->trackEvents(eventMask(EventType::leftMouseUp), std::nullopt, RunLoopMode::eventTracking,
                                    [&](const std::optional<InputEvent>& e, bool&) {
                                        // A loop that ends without a matching event calls the
                                        // handler with an empty optional, which is the case
                                        // expected here.
                                        order.push_back(e ? "event" : "tracking ended early");
                                    });
            order.push_back("timer returned in " + std::string(dispatcher->currentMode() == RunLoopMode::defaultMode
                                                                   ? "default mode"
                                                                   : "tracking mode"));
        },
        RunLoopModes::common());
    // Makes the 1ms timer due before the application's loop starts, so the callback has its turn
    // inside exec().
    clock.advance(1ms);
    QCoreApplication::exec();
    EXPECT_EQ(order, (std::vector<std::string>{"tracking-mode timer", "quit requested", "tracking ended early",
                                               "timer returned in default mode"}));
}

TEST_F(QtNestedLoopDriverTest, TheCursorStackShowsOnTheScreenAndTheArrowClearsIt) {
    dispatcher->setCursorSink(showCursor);
    dispatcher->setCursor(Cursor::openHand);
    // Lies on top of the open hand, so restoring brings the open hand back. The arrow is shown by
    // having no override cursor at all, hence the null at the end.
    dispatcher->pushCursor(Cursor::closedHand);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
    dispatcher->restoreCursorIfPushed();
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
    dispatcher->setCursor(Cursor::arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtNestedLoopDriverTest, ACursorAskedForAgainIsShownEvenWhenSomethingElseChangedTheScreensCursor) {
    // Qt's own drags set and change the override cursor behind the sink's back.
    showCursor(Cursor::openHand);
    // Replaces the cursor on top of Qt's stack. A sink that skipped a request equal to its last
    // one would leave the drag cursor showing.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::DragMoveCursor));
    showCursor(Cursor::openHand);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);

    showCursor(Cursor::arrow);
    // The same for the arrow: it was the last cursor asked for, but a new override now lies on
    // Qt's stack and has to be taken off again.
    QGuiApplication::setOverrideCursor(QCursor(Qt::DragCopyCursor));
    showCursor(Cursor::arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtKeyCodes, QtKeysMapToTheMacKeyCodesTheSystemCodeNames) {
    struct Case {
        int key;
        std::optional<std::uint16_t> code;
    };
    // Return and Enter are separate keys with separate codes, 36 and 76. F13 stands for a key
    // without a mapping, which gives an empty optional and not some number.
    const Case cases[] = {{Qt::Key_Return, 36},    {Qt::Key_Enter, 76}, {Qt::Key_Escape, 53},
                          {Qt::Key_Backspace, 51}, {Qt::Key_Space, 49}, {Qt::Key_Up, 126},
                          {Qt::Key_M, 46},         {Qt::Key_5, 23},     {Qt::Key_F13, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(macKeyCodeFromQt(c.key), c.code) << c.key;
    }
}

} // namespace
} // namespace zelmar::platform::qt
