// The real pointer fed into the simulated window server: also while another program's drag holds it.

#include "platform/qt/input/qt_input_bridge.h"

#include "platform/qt/qt_screens.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_windows.h"

#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace zelmar::platform::qt {
namespace {

class QtInputBridgeTest : public sim::SimWorldTest {};

TEST_F(QtInputBridgeTest, AnotherProgramsDragOverOurWindowMovesThePointer) {
    test_support::qtApplication();
    QtInputBridge bridge(*world);
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.setAcceptDrops(true);
    window.show();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/home/me/notes.txt")});

    for (const QEvent::Type type : {QEvent::DragEnter, QEvent::DragMove}) {
        const QPoint inside = type == QEvent::DragEnter ? QPoint(20, 30) : QPoint(150, 60);
        QDragMoveEvent drag(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier, type);
        QCoreApplication::sendEvent(window.windowHandle(), &drag);
        EXPECT_EQ(world->input().location(), appKitPointFromQt(QPointF(window.windowHandle()->mapToGlobal(inside))))
            << (type == QEvent::DragEnter ? "entered" : "moved");
    }
}

// A child that follows the pointer as a widget would: it counts the moves Qt hands it.
class TrackingChild final : public QWidget {
public:
    explicit TrackingChild(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

// A move over a window marked for the bridge alone still moves the pointer, but without a button
// Qt's widgets never see it; with one (a drag) they do, as over any other window.
TEST_F(QtInputBridgeTest, ButtonlessMovesOverAWindowLeftToTheBridgeReachNoWidget) {
    test_support::qtApplication();
    QtInputBridge bridge(*world);
    struct Case {
        bool marked;
        Qt::MouseButtons buttons;
        bool widgetSees;
    };
    const Case cases[] = {
        {false, Qt::NoButton, true},
        {true, Qt::NoButton, false},
        {true, Qt::LeftButton, true},
        // A window made after a marked one is gone is not marked, wherever it is made.
        {false, Qt::NoButton, true},
    };
    int step = 0;
    for (const Case& c : cases) {
        const std::string label = std::string(c.marked ? "marked" : "unmarked") +
                                  (c.buttons == Qt::NoButton ? ", no button" : ", a button held");
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        TrackingChild child(&window);
        child.setGeometry(0, 0, 300, 200);
        if (c.marked) {
            leaveButtonlessMovesToBridge(window);
        }
        window.show();
        const QPointF inside(40 + ++step, 50);
        const QPointF global = window.windowHandle()->mapToGlobal(inside);
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, at, window.windowHandle()->mapToGlobal(at), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(window.windowHandle(), &event);
        };
        const QPointF pressed(20, 20);
        if (c.buttons != Qt::NoButton) {
            send(QEvent::MouseButtonPress, pressed, Qt::LeftButton, c.buttons);
        }
        send(QEvent::MouseMove, inside, Qt::NoButton, c.buttons);
        EXPECT_EQ(world->input().location(), appKitPointFromQt(global)) << label;
        EXPECT_EQ(child.moves, c.widgetSees ? 1 : 0) << label;
        if (c.buttons != Qt::NoButton) {
            send(QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
        }
    }
}

// The bridge keeps what it found for each window: a window marked after moves came to it is left
// to the bridge from then on.
TEST_F(QtInputBridgeTest, WindowMarkedAfterItsFirstMovesIsLeftToTheBridgeFromThen) {
    test_support::qtApplication();
    QtInputBridge bridge(*world);
    // Another window is marked already, so the bridge looks this one up at its first move.
    QWidget other;
    leaveButtonlessMovesToBridge(other);
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    TrackingChild child(&window);
    child.setGeometry(0, 0, 300, 200);
    window.show();
    const auto move = [&](QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, at, window.windowHandle()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    };
    move(QPointF(30, 40));
    EXPECT_EQ(child.moves, 1);

    leaveButtonlessMovesToBridge(window);
    move(QPointF(35, 40));
    EXPECT_EQ(child.moves, 1);
    EXPECT_EQ(world->input().location(), appKitPointFromQt(window.windowHandle()->mapToGlobal(QPointF(35, 40))));
}

// A left click as the window system hands it to a window of ours, at a point inside it.
void clickIn(QWidget& window, QPoint inside) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(inside), QPointF(window.windowHandle()->mapToGlobal(inside)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
}

// A press on a window of ours that the window server does not list (a Qt menu or popover) over
// another application's window is ours: that application does not come forward. The simulated
// desktop's window shows the other applications' windows, so a press there is theirs.
TEST_F(QtInputBridgeTest, APressOnAnUnlistedWindowOfOursActivatesNoApplicationBeneathIt) {
    test_support::qtApplication();
    QtInputBridge bridge(*world);
    const Pid browser = world->apps().process("com.example.Browser")->processIdentifier;
    const Pid terminal = world->apps().process("com.example.Terminal")->processIdentifier;
    world->apps().bringToFront(terminal);
    sim::SimWindowOptions options;
    options.frame = Rect(100, 100, 400, 300);
    world->windows().open(browser, options);
    for (const bool desktop : {false, true}) {
        QWidget window;
        window.setGeometry(150, 150, 100, 80);
        if (desktop) {
            showOtherApplicationsIn(window);
        }
        window.show();
        clickIn(window, QPoint(20, 20));
        EXPECT_EQ(world->apps().frontmost()->processIdentifier, desktop ? browser : terminal)
            << (desktop ? "a press on the desktop's picture of a window is that window's" : "a press on our window");
    }
}

// Where a press on a window of ours goes: on the simulated desktop's picture of a window it is that
// window's; on a panel the window server lists, where the panel lets the pointer through, it reaches
// the window beneath, which acts on it without coming forward; on a window of ours that the window
// server does not list (a Qt menu, the settings window) it is ours alone, though its switches lie
// over another window's buttons.
TEST_F(QtInputBridgeTest, APressOnAWindowOfOursReachesTheWindowBeneathOnlyWhereTheWindowServerSaysSo) {
    test_support::qtApplication();
    QtInputBridge bridge(*world);
    const Pid browser = world->apps().process("com.example.Browser")->processIdentifier;
    const Pid terminal = world->apps().process("com.example.Terminal")->processIdentifier;
    enum class Mark { unlisted, listed, desktop };
    struct Case {
        Mark mark;
        bool reachesBeneath;
        Pid frontmost;
    };
    for (const Case& test : {Case{Mark::unlisted, false, terminal}, Case{Mark::listed, true, terminal},
                             Case{Mark::desktop, true, browser}}) {
        world->apps().bringToFront(terminal);
        sim::SimWindowOptions options;
        options.frame = Rect(100, 100, 400, 300);
        options.style = sim::SimWindowStyle::standard();
        const WindowNumber beneath = world->windows().open(browser, options);
        // The middle of its close button on our screens, and our window around it.
        const QPoint global =
            qtRectFromAppKit(appKitRectFromWindowServer(sim::windowButtonFrame(options.frame, sim::WindowButton::close),
                                                        world->windows().primaryHeight()))
                .center();
        QWidget window;
        window.setGeometry(QRect(global - QPoint(20, 20), QSize(60, 60)));
        if (test.mark == Mark::listed) {
            listInWindowServer(window);
        } else if (test.mark == Mark::desktop) {
            showOtherApplicationsIn(window);
        }
        window.show();
        clickIn(window, QPoint(20, 20));
        EXPECT_EQ(!world->windows().window(beneath), test.reachesBeneath) << "mark " << static_cast<int>(test.mark);
        EXPECT_EQ(world->apps().frontmost()->processIdentifier, test.frontmost)
            << "mark " << static_cast<int>(test.mark);
        world->windows().close(beneath);
    }
}

} // namespace
} // namespace zelmar::platform::qt
