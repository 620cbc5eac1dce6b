// The first-launch palette on a real X server (Xvfb): the application core composed with Qt panels
// makes its palette on the display's bottom edge; made to auto-hide, it reveals when a pointer path
// reaches that edge and hides again once the pointer has left. The screen shows each state (the
// screenshots stay in the tests' build folder). Skipped on the offscreen platform; ctest runs it
// under xvfb-run beside a compositing manager (see tests/CMakeLists.txt).

#include "support/app/app_core_fixture.h"
#include "support/qt/qt_application.h"
#include "support/qt/settled_screen.h"

#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/qt_window_stack.h"
#include "platform/sim/input/world_input.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

class PaletteWindowXvfbTest : public AppCoreTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        AppCoreTest::SetUp();
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
    }

    void TearDown() override {
        if (!stack) {
            return;
        }
        AppCoreTest::TearDown();
        stack.reset();
    }

    void launchWithWindows() {
        delegate = std::make_unique<AppDelegate>(host, executor, clock, queues, AppDelegate::ImportWindowOpener{},
                                                 stack.get(), AppDelegate::Scenes{}, composed.composer());
        application().setDelegate(delegate.get());
        application().finishLaunching();
        executor.runUntilIdle();
        // The screens the program found at start settle as after any change of them.
        components().paletteWindows.watcher->screensChanged();
    }

    // Runs the program's work and Qt's until `done` holds, for at most about three seconds: the
    // displays settle on the manual clock, the palette views report the ends of their animations on
    // Qt's timers, in real time.
    template <typename Done> bool runUntil(Done done, Duration step = 100ms) {
        for (int round = 0; round < 300; ++round) {
            if (done()) {
                return true;
            }
            clock.advance(step, executor);
            QEventLoop turn;
            QTimer::singleShot(10, &turn, &QEventLoop::quit);
            turn.exec();
        }
        return done();
    }

    PaletteWindowController* firstWindow() {
        if (!delegate || !delegate->controller() || !components().paletteWindows.coordinator) {
            return nullptr;
        }
        const auto& windows = components().paletteWindows.coordinator->controllers();
        return windows.empty() ? nullptr : windows.begin()->second.get();
    }

    static QImage grabScreen(const std::string& name) { return test_support::grabSettledScreen(name); }

    // Whether the screen shows something at the middle of `frame`: other than the bare root
    // window, as it shows at the right end of the screen's middle row.
    static bool showsPaletteAt(const QImage& screen, const Rect& frame) {
        const QPoint at = platform::qt::qtRectFromAppKit(Rect(frame.midX(), frame.midY(), 1, 1)).topLeft();
        return screen.pixelColor(at) != screen.pixelColor(screen.width() - 1, screen.height() / 2);
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
};

TEST_F(PaletteWindowXvfbTest, TheFirstLaunchPaletteRevealsAtItsEdgeAndHidesAfterThePointerLeaves) {
    launchWithWindows();
    ASSERT_TRUE(runUntil([this] { return firstWindow() != nullptr; }, 500ms)) << "no palette window";
    PaletteWindowController& window = *firstWindow();
    ASSERT_TRUE(runUntil([&] { return window.panel().window().isVisible(); }));
    EXPECT_EQ(window.model()->configuration().edge, PaletteEdge::bottom);
    const Rect frame = window.currentSolution()->windowFrame;
    EXPECT_EQ(frame.minY(), window.screen().frame.minY()) << "on the display's bottom edge";
    EXPECT_TRUE(showsPaletteAt(grabScreen("first_launch_palette.png"), frame));

    // Leave the first-launch edit mode and let the palette auto-hide with a slide.
    window.model()->setEditingMode(std::nullopt);
    PaletteConfiguration palette = controller().store().palettes().front();
    palette.visibility = PaletteVisibility::autoHide;
    palette.autoHideAnimationMilliseconds = 150;
    controller().store().updatePalette(palette);
    world->input().move(Point(frame.midX(), 500));
    ASSERT_TRUE(runUntil([&] { return window.isConcealed() && !window.autoHideTransition(); }));
    EXPECT_FALSE(showsPaletteAt(grabScreen("auto_hidden_palette.png"), frame));

    // A pointer path down to the edge reveals it.
    for (const double y : {300.0, 120.0, 30.0, 1.0}) {
        world->input().move(Point(frame.midX(), y));
        executor.runUntilIdle();
    }
    ASSERT_TRUE(runUntil([&] { return window.isRevealed() && !window.autoHideTransition(); }));
    EXPECT_TRUE(showsPaletteAt(grabScreen("revealed_palette.png"), frame));

    // Once the anti-thrash half second has passed, leaving hides it again.
    clock.advance(600ms, executor);
    for (const double y : {frame.maxY() + 40, 300.0, 500.0}) {
        world->input().move(Point(frame.midX(), y));
        executor.runUntilIdle();
    }
    ASSERT_TRUE(runUntil([&] { return window.isConcealed() && !window.autoHideTransition(); }));
    EXPECT_FALSE(showsPaletteAt(grabScreen("hidden_again_palette.png"), frame));
}

} // namespace
} // namespace zelmar::app
