/*
 * Checks that a panel keeps two records in step: its entry in the simulated window registry and
 * its Qt widget. Panels are built on a QtWindowStack, which the fixture makes over the host's
 * registry and which also restacks the windows by level. Registry checks read the world by window
 * number, while Qt checks read the widget's geometry, flags and visibility. Tests that depend on
 * painting turn the event loop by hand for a bounded number of rounds.
 */
#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/panel.h"
#include "platform/sim/windows/world_windows.h"
#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <memory>
#include <vector>

namespace zelmar::platform::qt {
namespace {

class PanelTest : public sim::SimWorldTest {
protected:
    // The application comes first because no QWidget may be made without one. The stack comes last
    // because it is built over the host's registry, which the base fixture sets up.
    void SetUp() override {
        test_support::qtApplication();
        sim::SimWorldTest::SetUp();
        stack = std::make_unique<QtWindowStack>(*host.windowRegistry);
    }
    void TearDown() override { stack.reset(); }

    // Empty when the world lists no window of that number. The tests dereference the result
    // directly, so they call this only while the panel is expected to be listed.
    std::optional<sim::SimWindow> registered(const Panel& panel) {
        return world->windows().window(panel.windowNumber());
    }

    std::unique_ptr<QtWindowStack> stack;
};

TEST_F(PanelTest, APanelMirrorsItsStateIntoTheRegistryAndItsQtWindow) {
    // Declared outside the inner scope so that the last check can look for the number after the
    // panel is destroyed and find its entry gone.
    std::optional<WindowNumber> number;
    {
        Panel panel(*stack);
        number = panel.windowNumber();
        ASSERT_NE(*number, 0U);
        EXPECT_FALSE(registered(panel)->onScreen);

        panel.setLevel(windowLevel(WindowLevelKey::dock));
        panel.setFrame(Rect(100, 50, 200, 80));
        panel.setAlphaValue(0.75);
        panel.setCollectionBehavior(0x40219);
        panel.setIgnoresMouseEvents(true);
        panel.orderFront();

        const sim::SimWindow window = *registered(panel);
        EXPECT_EQ(window.owner, host.windowRegistry->ownPid());
        EXPECT_EQ(window.level, 20);
        // The registry's frame counts y downwards from the top of the primary screen, while the
        // panel's counts upwards from the bottom. With a primary height of H, y 50 and height 80
        // are stored as H - 130, so the frame is turned back before it is compared.
        EXPECT_EQ(appKitRectFromWindowServer(window.frame, world->windows().primaryHeight()), Rect(100, 50, 200, 80));
        EXPECT_EQ(window.alpha, 0.75);
        EXPECT_EQ(window.collectionBehavior, 0x40219U);
        EXPECT_TRUE(window.ignoresMouseEvents);
        EXPECT_TRUE(window.nonActivating);
        EXPECT_TRUE(window.onScreen);

        EXPECT_TRUE(panel.widget().isVisible());
        EXPECT_EQ(panel.widget().geometry(), qtRectFromAppKit(Rect(100, 50, 200, 80)));
        // Qt keeps a window's opacity in steps of 1/255, so 0.75 becomes 191/255, about 0.749. The
        // tolerance is one such step.
        EXPECT_NEAR(panel.widget().windowOpacity(), 0.75, 1.0 / 255);
        EXPECT_TRUE(panel.widget().windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(panel.widget().windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        panel.orderOut();
        EXPECT_FALSE(registered(panel)->onScreen);
        EXPECT_FALSE(panel.widget().isVisible());
    }
    EXPECT_FALSE(world->windows().window(*number));
}

TEST_F(PanelTest, AWindowLongerThanTheScreensIsCutAtItsFarEndAndKeepsItsPlacedFrame) {
    // The virtual geometry is the rectangle around all screens together, not the primary one
    // alone. QRect::right() is x + width - 1, so the first case below has 11 columns within the
    // span and 189 past it.
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    // Both rectangles are in Qt's coordinates: the frame asked for, and the geometry the widget
    // should end up with.
    struct Case {
        QRect placed;
        QRect window;
    };
    // Take a span from x 0 with width 800. Placed at -16, the window is cut at the screens' end,
    // 816 wide. Placed at 100, it would have only 700 left to that end, so it keeps the span's 800
    // and reaches to 900. The last row does the same for the height.
    const Case cases[] = {
        // Within the screens' span: as placed, even where it reaches past them.
        {QRect(screens.right() - 10, 40, 200, 80), QRect(screens.right() - 10, 40, 200, 80)},
        // Longer than the span: cut where the screens end, or at the span's length past its start.
        {QRect(screens.x() - 16, 40, 32767, 80), QRect(screens.x() - 16, 40, screens.width() + 16, 80)},
        {QRect(screens.x() + 100, 40, 30000, 80), QRect(screens.x() + 100, 40, screens.width(), 80)},
        {QRect(40, screens.y() - 16, 80, 32767), QRect(40, screens.y() - 16, 80, screens.height() + 16)},
    };
    for (const Case& c : cases) {
        Panel panel(*stack);
        const Rect frame = appKitRectFromQt(c.placed);
        panel.setFrame(frame);
        panel.orderFront();
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.widget().geometry(), c.window) << c.placed.x() << "," << c.placed.y();
        // Only the widget is cut. The panel and the registry both keep the long frame, so reading
        // a frame back never returns the shortened one.
        EXPECT_EQ(panel.frame(), frame);
        EXPECT_EQ(appKitRectFromWindowServer(registered(panel)->frame, world->windows().primaryHeight()), frame);
        EXPECT_TRUE(panel.showsPlacedFrame());
    }
}

// Counts the times a widget was hidden and shown.
class VisibilityChanges : public QObject {
public:
    int hidden = 0;
    int shown = 0;

protected:
    // Sees events only of an object it is installed on. The base class returns false, so each
    // event still reaches the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        hidden += event->type() == QEvent::Hide ? 1 : 0;
        shown += event->type() == QEvent::Show ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(PanelTest, AShownPanelTurnsInputTransparencyOnAndOffWithoutBeingHidden) {
    Panel panel(*stack);
    panel.setFrame(Rect(100, 50, 200, 80));
    panel.orderFront();
    ASSERT_TRUE(panel.widget().isVisible());
    // Kept to compare by address: the same QWindow after each change shows that the flag was set
    // on the live window rather than on a new one. QWidget::setWindowFlags would hide the widget.
    const QWindow* native = panel.widget().windowHandle();
    ASSERT_NE(native, nullptr);
    VisibilityChanges changes;
    panel.widget().installEventFilter(&changes);
    // Turns the flag on, off and on again, so both directions are covered and it is left on for
    // the check after the level change.
    for (const bool ignores : {true, false, true}) {
        panel.setIgnoresMouseEvents(ignores);
        EXPECT_EQ(panel.widget().windowHandle(), native) << ignores;
        EXPECT_TRUE(panel.widget().isVisible());
        EXPECT_EQ(native->flags().testFlag(Qt::WindowTransparentForInput), ignores);
        EXPECT_EQ(panel.widget().windowFlags().testFlag(Qt::WindowTransparentForInput), ignores);
        EXPECT_EQ(registered(panel)->ignoresMouseEvents, ignores);
        EXPECT_TRUE(registered(panel)->onScreen);
    }
    EXPECT_EQ(changes.hidden, 0) << "the window is neither hidden nor shown again";
    EXPECT_EQ(changes.shown, 0);
    panel.widget().removeEventFilter(&changes);

    // Other flags still remake the window with all of them.
    panel.setLevel(windowLevel(WindowLevelKey::dock));
    // The level change brings the stay-on-top flag, and the input transparency left on by the loop
    // has to survive it.
    EXPECT_TRUE(panel.widget().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.widget().windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel.widget().isVisible());
}

// Paints as the window system asks, and counts the paints.
class CountedPaints final : public QWidget {
public:
    // Holds a reference to the caller's counter, which must outlive the widget; the test therefore
    // declares the counter before the panel.
    explicit CountedPaints(int& paints) : paints_(paints) {}

protected:
    void paintEvent(QPaintEvent*) override { ++paints_; }

private:
    int& paints_;
};

TEST_F(PanelTest, APanelTellsOnceInALaterTurnThatItsFirstFrameWasDrawn) {
    int paints = 0;
    Panel panel(*stack, std::make_unique<CountedPaints>(paints));
    int drawn = 0;
    const Connection connection = panel.frameDrawn().connect([&] {
        ++drawn;
        EXPECT_GT(paints, 0) << "after the paint";
    });
    panel.setFrame(Rect(100, 50, 200, 80));
    // There is no event to wait for when nothing should happen, so a fixed ten turns give a wrong
    // signal the time to show up.
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(panel.hasDrawnFrame()) << "a panel not ordered in is never drawn";
    EXPECT_EQ(drawn, 0);

    panel.orderFront();
    EXPECT_FALSE(panel.hasDrawnFrame()) << "the window system draws it later";
    // Ends as soon as the signal comes, and after ten turns at the latest, so a missing signal
    // fails the checks below instead of hanging.
    for (int turn = 0; turn < 10 && drawn == 0; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(panel.hasDrawnFrame());
    EXPECT_EQ(drawn, 1);
    // repaint() paints at once, so the paint count passes 1 while the signal count must stay at 1.
    panel.widget().repaint();
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_GT(paints, 1);
    EXPECT_EQ(drawn, 1) << "only the first frame is told";
}

TEST_F(PanelTest, OrderingFollowsLevelsAndRestacksTheQtWindows) {
    // The panels are ordered front as low, high, middle. The middle one comes last and still ends
    // beneath the high one, which shows that the level outweighs the order of the calls.
    Panel low(*stack), high(*stack), middle(*stack);
    low.setLevel(0);
    high.setLevel(windowLevel(WindowLevelKey::popUpMenu));
    middle.setLevel(windowLevel(WindowLevelKey::dock));
    for (Panel* panel : {&low, &high, &middle}) {
        panel->setFrame(Rect(0, 0, 100, 100));
        panel->orderFront();
    }
    const int restacks = stack->restackCount();
    EXPECT_EQ(host.windowRegistry->ownWindowsFrontToBack(),
              (std::vector{high.windowNumber(), middle.windowNumber(), low.windowNumber()}));
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(50, 50)), high.windowNumber());

    // Ordering front lifts a panel only among those of its own level: the stack restacks, but the
    // high panel stays on top at the shared point.
    low.orderFront();
    EXPECT_GT(stack->restackCount(), restacks);
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(50, 50)), high.windowNumber());
    // Level -1 is beneath the low panel's 0 as well, so the middle panel is now the front one.
    high.setLevel(-1);
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(50, 50)), middle.windowNumber());
}

// Many panels going together while the stack holds its restacks restack once, after the hold,
// and the one that stays keeps its place.
TEST_F(PanelTest, PanelsThatGoWhileRestacksAreHeldRestackOnceAfterTheHold) {
    Panel stays(*stack);
    stays.setFrame(Rect(0, 0, 100, 100));
    stays.orderFront();
    std::vector<std::unique_ptr<Panel>> going;
    for (int number = 0; number < 5; ++number) {
        going.push_back(std::make_unique<Panel>(*stack));
        going.back()->setFrame(Rect(0, 0, 100, 100));
        going.back()->orderFront();
    }
    const int restacks = stack->restackCount();
    {
        // The hold lasts as long as this pointer does. Five panels go inside the scope with the
        // count unchanged, and the closing brace lets a single restack through.
        const std::shared_ptr<void> held = stack->holdRestacking();
        going.clear();
        EXPECT_EQ(stack->restackCount(), restacks) << "none while held";
    }
    EXPECT_EQ(stack->restackCount(), restacks + 1);
    EXPECT_EQ(host.windowRegistry->ownWindowsFrontToBack(), std::vector{stays.windowNumber()});
    { const std::shared_ptr<void> held = stack->holdRestacking(); }
    EXPECT_EQ(stack->restackCount(), restacks + 1) << "a hold that nothing asked through restacks nothing";
}

TEST_F(PanelTest, ChildPanelsMoveWithTheirParentAndDetachWhenEitherGoes) {
    Panel parent(*stack);
    parent.setFrame(Rect(0, 0, 300, 100));
    auto child = std::make_unique<Panel>(*stack);
    child->setFrame(Rect(10, 110, 50, 20));
    parent.orderFront();
    child->orderFront();
    ASSERT_TRUE(parent.addChildWindow(*child, WindowOrdering::above));
    EXPECT_EQ(child->parentWindow(), &parent);

    // The parent moves by (100, 20), so the child goes from (10, 110) to (110, 130) and keeps its
    // size.
    parent.setFrame(Rect(100, 20, 300, 100));
    EXPECT_EQ(child->frame(), Rect(110, 130, 50, 20));
    EXPECT_EQ(child->widget().geometry(), qtRectFromAppKit(Rect(110, 130, 50, 20)));
    EXPECT_EQ(registered(*child)->parent, parent.windowNumber());

    // The child goes while still attached. The parent's next move walks its children, so the child
    // must have taken itself off that list.
    child.reset();
    parent.setFrame(Rect(0, 0, 300, 100));
    EXPECT_EQ(host.windowRegistry->ownWindowsFrontToBack(), std::vector{parent.windowNumber()});
}

TEST_F(PanelTest, APanelThatOutlivesItsStackLeavesTheRegistryAlone) {
    auto panel = std::make_unique<Panel>(*stack);
    const WindowNumber number = panel->windowNumber();
    // From here the panel has no stack to report to, yet its frame, its showing and its
    // destruction must still work on the Qt side.
    stack.reset();
    panel->setFrame(Rect(0, 0, 50, 50));
    panel->orderFront();
    EXPECT_TRUE(panel->widget().isVisible());
    panel.reset();
    // Still listed: nothing reached the registry once the stack was gone.
    EXPECT_TRUE(world->windows().window(number));
}

// The offscreen platform activates every window it shows; under X11 the flags keep it inactive
// (the demonstration under Xvfb checks that).
TEST_F(PanelTest, ANonActivatingPanelAsksToShowWithoutBecomingActive) {
    Panel panel(*stack);
    EXPECT_TRUE(panel.widget().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.widget().testAttribute(Qt::WA_ShowWithoutActivating));

    // The contrast to the panel above, which was given no style and is non-activating by default:
    // a titled one accepts the focus.
    Panel titled(*stack, PanelStyle::titled);
    EXPECT_FALSE(titled.isNonActivating());
    EXPECT_FALSE(titled.widget().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

} // namespace
} // namespace zelmar::platform::qt
