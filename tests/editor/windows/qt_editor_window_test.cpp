#include "editor/windows/qt_editor_window.h"

#include "support/qt/qt_application.h"

#include "platform/qt/qt_screens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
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
        QApplication::processEvents();
    }

    void userResize(int height) {
        QWidget& widget = window->widget();
        widget.resize(widget.width(), height);
        QApplication::processEvents();
    }
    void send(QEvent::Type type) {
        QMouseEvent event(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          type == QEvent::NonClientAreaMouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&window->widget(), &event);
    }

    QApplication& application = test_support::qtApplication();
    int starts = 0;
    int ends = 0;
    std::unique_ptr<QtEditorWindow> window;
};

TEST_F(QtEditorWindowTest, TheWindowsOwnFramesOpenNoLiveResize) {
    const Rect frame = window->frame();
    window->setFrame({frame.minX(), frame.minY() - 60, frame.width(), frame.height() + 60});
    QApplication::processEvents();
    EXPECT_FALSE(window->isInLiveResize());
    EXPECT_EQ(starts, 0);
}

TEST_F(QtEditorWindowTest, AUsersResizeOpensOneBracketThatTheReleaseOnTheFrameCloses) {
    send(QEvent::NonClientAreaMouseButtonPress);
    userResize(520);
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
