/*
 * Drives a real QtEditorWindow with Qt events and checks which resizes count as the user's and
 * which display the window reports. The request's two callbacks feed the counters: sizes set
 * through setFrame must leave them alone, while a size given straight to the widget opens a
 * bracket that a frame release or closing the window ends. Most steps drain Qt's event queue
 * before checking, because Qt may deliver a resize later than the call that caused it.
 */
#include "editor/windows/qt_editor_window.h"

#include "support/qt/qt_application.h"

#include "platform/qt/qt_screens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::editor {
namespace {

// An editor window without a window stack, shown offscreen; it counts the live-resize bracket.
class QtEditorWindowTest : public ::testing::Test {
protected:
    QtEditorWindowTest() {
        EditorWindowRequest request;
        request.contentSize = {488, 400};
        request.events.willStartLiveResize = [this] { ++starts; };
        request.events.didEndLiveResize = [this] { ++ends; };
        window = std::make_unique<QtEditorWindow>(std::move(request), nullptr);
        window->orderFront();
        // Drains what showing the window queued, so that no resize from the setup is left to reach
        // a test's counters.
        QApplication::processEvents();
    }

    // Goes round setFrame, so the window sees a size it never asked for and takes it as the
    // user's. The height must differ from the current one, since Qt sends no resize event for an
    // unchanged size.
    void userResize(int height) {
        QWidget& widget = window->widget();
        widget.resize(widget.width(), height);
        QApplication::processEvents();
    }
    // sendEvent delivers before it returns, so callers can check the counters at once. A press
    // reports the left button as held and a release reports none.
    void send(QEvent::Type type) {
        QMouseEvent event(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          type == QEvent::NonClientAreaMouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&window->widget(), &event);
    }

    // Initialised before the constructor's body builds the window: a QWidget needs an existing
    // QApplication.
    QApplication& application = test_support::qtApplication();
    int starts = 0;
    int ends = 0;
    // Declared after the counters and so destroyed before them, since its callbacks write to them
    // through the fixture.
    std::unique_ptr<QtEditorWindow> window;
};

TEST_F(QtEditorWindowTest, TheWindowsOwnFramesOpenNoLiveResize) {
    const Rect frame = window->frame();
    // Lowering minY by 60 while adding 60 to the height leaves maxY where it was: only one edge
    // moves.
    window->setFrame({frame.minX(), frame.minY() - 60, frame.width(), frame.height() + 60});
    QApplication::processEvents();
    EXPECT_FALSE(window->isInLiveResize());
    EXPECT_EQ(starts, 0);
}

// A window server that reports the window's frames late: the first frame's resize arrives after
// the second frame was set, and is still the window's own.
TEST_F(QtEditorWindowTest, AResizeToAFrameTheWindowSetBeforeItsLastIsItsOwnToo) {
    const Rect frame = window->frame();
    window->setFrame({frame.minX(), frame.minY() - 60, frame.width(), frame.height() + 60});
    window->setFrame({frame.minX(), frame.minY() - 30, frame.width(), frame.height() + 30});
    QApplication::processEvents();
    QWidget& widget = window->widget();
    const QSize last = widget.size();
    // The first frame grew the window by 60 and the second by 30, so the first size is the last
    // one plus 30.
    const QSize first(last.width(), last.height() + 30);
    QResizeEvent late(first, last);
    QApplication::sendEvent(&widget, &late);
    // Ends the late sequence at the size the widget really has.
    QResizeEvent current(last, first);
    QApplication::sendEvent(&widget, &current);
    EXPECT_FALSE(window->isInLiveResize());
    EXPECT_EQ(starts, 0);

    // The earlier frame is reported now: the same size again is the user's.
    QResizeEvent again(first, last);
    QApplication::sendEvent(&widget, &again);
    EXPECT_TRUE(window->isInLiveResize());
}

TEST_F(QtEditorWindowTest, AUsersResizeOpensOneBracketThatTheReleaseOnTheFrameCloses) {
    send(QEvent::NonClientAreaMouseButtonPress);
    userResize(520);
    // A second size within the same drag must not start a second bracket.
    userResize(540);
    EXPECT_TRUE(window->isInLiveResize());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 0);

    send(QEvent::NonClientAreaMouseButtonRelease);
    EXPECT_FALSE(window->isInLiveResize());
    EXPECT_EQ(ends, 1);
    send(QEvent::NonClientAreaMouseButtonRelease);
    EXPECT_EQ(ends, 1) << "a release with no bracket open ends nothing";
}

TEST_F(QtEditorWindowTest, HidingTheWindowClosesAnOpenBracket) {
    // No press comes first: the resize alone opens the bracket.
    userResize(520);
    EXPECT_TRUE(window->isInLiveResize());
    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(window->isInLiveResize());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
}

TEST_F(QtEditorWindowTest, ItIsOnTheDisplayOfTheScreenHoldingItsFrameAsTheScreensNameIt) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const Rect frame = window->frame();
    const Rect screenFrame = platform::qt::appKitRectFromQt(screen->geometry());
    window->setFrame({screenFrame.midX() - frame.width() / 2, screenFrame.midY() - 100, frame.width(), 200});
    EXPECT_EQ(window->screenDisplayID(), platform::qt::QtScreens::displayIDForName(screen->name()));
    // Half off the screen's edge, it is still there.
    window->setFrame({screenFrame.maxX() - frame.width() / 3, screenFrame.midY(), frame.width(), 200});
    EXPECT_EQ(window->screenDisplayID(), platform::qt::QtScreens::displayIDForName(screen->name()));
}

} // namespace
} // namespace zelmar::editor
