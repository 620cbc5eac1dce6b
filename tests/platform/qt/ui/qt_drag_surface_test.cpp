/*
 * Drives a drag surface with synthetic Qt mouse and key events, then checks the window it shows
 * and the input events it hands on. Drag positions use a y that grows upward, so the expectations
 * flip them with the primary screen's height. The earlier tests call the surface directly, from
 * begin to end or slideBack. The last one puts a drag engine on top of it and follows one drag
 * from its source through the pointer events to the destination's drop.
 */
#include "platform/qt/ui/qt_drag_surface.h"

#include "platform/ui/drag_engine.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"

#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

using test_support::settle;

// A window of ours under the pointer: counts the mouse events that reach it.
class CountingWidget final : public QWidget {
public:
    int mouseEvents = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++mouseEvents; }
    void mouseReleaseEvent(QMouseEvent*) override { ++mouseEvents; }
};

// Turns Qt's y, counted down from the top, into the drag's y, counted up from the bottom: on a
// screen 1080 high, a pointer at Qt y 60 stands at 1080 - 60 = 1020.
double primaryHeight() {
    return QGuiApplication::primaryScreen()->geometry().height();
}

// sendEvent delivers synchronously, so the grab or the widget has handled the event when this
// returns and a test can check the result without running an event loop.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF global, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // In Qt a move names no button of its own; what is held travels in `buttons`. A release names
    // the left button, while its callers pass no held buttons because it is already up.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget.mapFromGlobal(global), global, button, buttons, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

Image red(int side) {
    return Image(Size{static_cast<double>(side), static_cast<double>(side)},
                 {*ImageRepresentation::filled(side, side, {255, 0, 0, 255})});
}

class QtDragSurfaceTest : public ::testing::Test {
protected:
    QtDragSurfaceTest() { under.setGeometry(0, 0, 400, 300); }

    // Initialised before the members below, since Qt cannot construct a QWidget without a
    // QApplication.
    QApplication& application = test_support::qtApplication();
    CountingWidget under;
    QtDragSurface surface{0};
    std::vector<InputEvent> events;
};

TEST_F(QtDragSurfaceTest, TheImageShowsWhereTheDragIsAndLayersStandYUp) {
    // A 40×40 picture with a 10×10 layer at its top left.
    surface.begin({DragImageLayer{red(10), Rect(0, 30, 10, 10)}}, Rect(100, 200, 40, 40), {});
    ASSERT_TRUE(surface.window().isVisible());
    // Bottom edge 200 plus height 40 puts the top edge 240 above the screen's bottom, which Qt
    // counts as height - 240 from the top.
    EXPECT_EQ(surface.window().geometry(), QRect(100, static_cast<int>(primaryHeight()) - 240, 40, 40));
    const QImage shot = surface.window().grab().toImage();
    // The layer's y runs from 30 to 40 in a picture 40 high, which is its top ten rows, so pixel
    // (2, 2) is red. Pixel (30, 30) lies under no layer and stays transparent.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(30, 30).alpha(), 0);

    surface.move(Rect(150, 200, 40, 40));
    EXPECT_EQ(surface.window().x(), 150);
    surface.end();
    EXPECT_FALSE(surface.window().isVisible());
}

TEST_F(QtDragSurfaceTest, TheGrabTurnsTheApplicationsInputIntoTheDragsEvents) {
    under.show();
    surface.begin({}, Rect(0, 0, 10, 10), [&](const InputEvent& event) { events.push_back(event); });
    const double height = primaryHeight();

    sendMouse(under, QEvent::MouseMove, QPointF(50, 60), Qt::LeftButton, Qt::AltModifier);
    // As the desktop reports it: the keys held before this one went down.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::AltModifier);
    QCoreApplication::sendEvent(&under, &shift);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&under, &escape);
    sendMouse(under, QEvent::MouseButtonRelease, QPointF(70, 80), Qt::NoButton);

    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, EventType::leftMouseDragged);
    EXPECT_EQ(events[0].location, (Point{50, height - 60}));
    EXPECT_EQ(events[0].modifierFlags.rawValue, ModifierFlags::option);
    EXPECT_EQ(events[1].type, EventType::flagsChanged);
    EXPECT_EQ(events[1].modifierFlags.rawValue, ModifierFlags::option | ModifierFlags::shift);
    // A key event carries no position, so the pointer's last known one is expected here.
    EXPECT_EQ(events[1].location, events[0].location);
    EXPECT_EQ(events[2].type, EventType::keyDown);
    EXPECT_EQ(events[2].keyCode, KeyCode::escape);
    EXPECT_EQ(events[3].type, EventType::leftMouseUp);
    EXPECT_EQ(events[3].location, (Point{70, height - 80}));
    EXPECT_LT(events[0].eventNumber, events[3].eventNumber);
    // The grab keeps the events from our other windows.
    EXPECT_EQ(under.mouseEvents, 0);

    surface.end();
    // The same move as during the drag now reaches the window: its count goes to 1 while the
    // drag's list stays at 4.
    sendMouse(under, QEvent::MouseMove, QPointF(50, 60), Qt::LeftButton);
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(under.mouseEvents, 1);
}

TEST_F(QtDragSurfaceTest, ASlideBackEndsWhereItStartedAndThenSaysSo) {
    surface.begin({}, Rect(300, 300, 40, 40), {});
    bool done = false;
    surface.slideBack(Rect(100, 200, 40, 40), [&] { done = true; });
    // The grab must be gone as soon as slideBack returns, before settle lets the slide finish, so
    // that input is not held back while the picture travels.
    EXPECT_FALSE(surface.isGrabbing());
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(surface.window().geometry(), QRect(100, static_cast<int>(primaryHeight()) - 240, 40, 40));
}

// Hands nothing to the desktop.
class NoSystemDrag final : public SystemDrag {
public:
    SystemDragResult run(std::span<const PasteboardItem>, DragOperationMask, const std::vector<DragImageLayer>&,
                         Point location) override {
        return {DragOperation::none, location};
    }
};

class PrivateSource final : public DraggingSource {
public:
    DragOperationMask sourceOperationMask(DraggingSession&, DraggingContext context) override {
        // The drop below can succeed only inside the application: every other context is offered
        // nothing.
        return context == DraggingContext::withinApplication ? DragOperation::privateOperation : DragOperation::none;
    }
    void movedTo(DraggingSession&, Point point) override { moves.push_back(point); }
    void endedAt(DraggingSession&, Point, DragOperationMask operation) override { ended = operation; }

    std::vector<Point> moves;
    std::optional<DragOperationMask> ended;
};

class TakingDestination final : public DraggingDestination {
public:
    DragOperationMask draggingEntered(const DraggingInfo&) override { return DragOperation::privateOperation; }
    bool performDragOperation(const DraggingInfo& info) override {
        performedWith = info.sourceOperationMask;
        return true;
    }
    std::optional<DragOperationMask> performedWith;
};

TEST_F(QtDragSurfaceTest, AnInAppDragFollowsRealPointerEventsToItsDrop) {
    under.show();
    NoSystemDrag desktop;
    DragEngine engine(surface, desktop);
    TakingDestination palette;
    const double height = primaryHeight();
    // The frame spans x 200 to 400 over the top 100 rows of the screen, so the pointer's first
    // stop at (100, 30) misses it and the second at (250, 40) is inside.
    auto registration = engine.registerDestination(
        {0, [height] { return Rect(200, height - 100, 200, 100); }, {std::string(PasteboardType::paletteItem)}},
        palette);
    DraggingItem item;
    item.item.setString(PasteboardType::paletteItem, "{}");
    item.draggingFrame = Rect(10, height - 50, 40, 40);
    auto source = std::make_shared<PrivateSource>();
    InputEvent start;
    start.location = Point{30, height - 30};
    auto session = engine.beginDraggingSession({item}, start, source);
    ASSERT_NE(session, nullptr);

    sendMouse(under, QEvent::MouseMove, QPointF(100, 30), Qt::LeftButton);
    sendMouse(under, QEvent::MouseMove, QPointF(250, 40), Qt::LeftButton);
    // The item's top left starts at Qt (10, 10) and the drag at (30, 30), so the picture stays 20
    // left of and 20 above the pointer: (250, 40) gives (230, 20).
    EXPECT_EQ(surface.window().geometry().topLeft(), QPoint(230, 20));
    sendMouse(under, QEvent::MouseButtonRelease, QPointF(250, 40), Qt::NoButton);

    EXPECT_EQ(source->moves, (std::vector<Point>{{100, height - 30}, {250, height - 40}}));
    EXPECT_EQ(palette.performedWith, DragOperation::privateOperation);
    EXPECT_EQ(source->ended, DragOperation::privateOperation);
    EXPECT_FALSE(surface.window().isVisible());
}

} // namespace
} // namespace zelmar::platform::qt
