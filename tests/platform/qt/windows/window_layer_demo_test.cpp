// The window layer end to end on a real X server (Xvfb): three panels at different levels with
// another application's window between them, a pointer path across them, and what every monitor,
// tap and tracking area saw, in order. Skipped on the offscreen platform; ctest runs it under
// xvfb-run (see tests/CMakeLists.txt).

#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/panel.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/windows/world_windows.h"
#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/executors/run_loop_thread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <vector>

namespace zelmar::platform::qt {
namespace {

class WindowLayerDemoXvfbTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        sim::SimWorldTest::SetUp();
        stack = std::make_unique<QtWindowStack>(*host.windowRegistry, host.windowServer.get());
    }
    void TearDown() override {
        panels.clear();
        standIn.reset();
        stack.reset();
    }

    Panel& panel(std::int32_t level, Rect frame, Qt::GlobalColor color) {
        auto& made = panels.emplace_back(std::make_unique<Panel>(*stack));
        paint(made->widget(), color);
        made->setLevel(level);
        made->setFrame(frame);
        made->orderFront();
        return *made;
    }

    static void paint(QWidget& widget, Qt::GlobalColor color) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, color);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
    }

    void note(std::string line) {
        std::lock_guard lock(mutex);
        seen.push_back(std::move(line));
    }

    // Delivers events until every window is exposed and painted; no fixed waits.
    void settle() {
        for (int round = 0; round < 200; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            bool exposed = true;
            for (const auto& shown : panels) {
                exposed =
                    exposed && shown->widget().windowHandle() != nullptr && shown->widget().windowHandle()->isExposed();
            }
            if (exposed && standIn->windowHandle() != nullptr && standIn->windowHandle()->isExposed()) {
                break;
            }
        }
        for (const auto& shown : panels) {
            shown->widget().repaint();
        }
        standIn->repaint();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QtWindowStack> stack;
    std::vector<std::unique_ptr<Panel>> panels;
    std::unique_ptr<QWidget> standIn;
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(WindowLayerDemoXvfbTest, APointerPathAcrossThreePanelsAndAnotherApplicationsWindow) {
    const double y = 300;
    // Shown from the highest level down, so that only the registry's order can put them right.
    Panel& menu = panel(windowLevel(WindowLevelKey::popUpMenu), Rect(550, y, 300, 200), Qt::blue);
    Panel& dock = panel(windowLevel(WindowLevelKey::dock), Rect(400, y, 300, 200), Qt::green);
    Panel& normal = panel(windowLevel(WindowLevelKey::normal), Rect(100, y, 300, 200), Qt::red);
    // Another application's window at the modal-panel level, between the first two panels; a
    // plain Qt window stands in for it on the screen.
    const Pid browser = world->apps().process("com.example.Browser")->processIdentifier;
    sim::SimWindowOptions options;
    options.level = windowLevel(WindowLevelKey::modalPanel);
    options.frame = windowServerRectFromAppKit(Rect(250, y, 300, 200), world->windows().primaryHeight());
    const WindowNumber other = world->windows().open(browser, options);
    standIn = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    standIn->setAttribute(Qt::WA_ShowWithoutActivating);
    paint(*standIn, Qt::darkGray);
    standIn->setGeometry(qtRectFromAppKit(Rect(250, y, 300, 200)));
    standIn->show();
    stack->add(other, *standIn);
    stack->restack();
    settle();

    // Monitors, a listen-only session tap on its own thread, and a tracking area per panel.
    const auto local = host.pointerInput->addLocalMonitor(kAnyEventMask, [this](const InputEvent& e) {
        note("local " + std::string(eventTypeName(e.type)) + " w" + std::to_string(e.windowNumber));
        return std::optional(e);
    });
    const auto global = host.pointerInput->addGlobalMonitor(kAnyEventMask, [this](const InputEvent& e) {
        note("global " + std::string(eventTypeName(e.type)) + " w" + std::to_string(e.windowNumber));
    });
    ASSERT_TRUE(local && global);
    RunLoopThread tapThread("Zelmar Vek Event Tap");
    const auto tap = host.eventTaps->createTap({TapLocation::session, 0, TapPlacement::head, TapOption::listenOnly,
                                                eventMask({EventType::leftMouseDown, EventType::leftMouseUp})},
                                               [this](std::uint32_t type, TapEvent& e) {
                                                   note("tap " + std::to_string(type) + " w" +
                                                        std::to_string(e.integerField(TapEventField::windowNumber)));
                                                   return TapVerdict::pass;
                                               });
    ASSERT_TRUE(tap && host.eventTaps->addToRunLoop(tap, tapThread.runLoop()));
    for (Panel* shown : {&normal, &dock, &menu}) {
        host.pointerInput->addTrackingArea(shown->windowNumber(), Rect(0, 0, 300, 200),
                                           TrackingAreaOptions::mouseEnteredAndExited, [this](const InputEvent& e) {
                                               note("area " + std::string(eventTypeName(e.type)) + " w" +
                                                    std::to_string(e.windowNumber));
                                           });
    }

    // Front to back at each point of the path: red, the other application, green, blue, blue.
    const std::string n = std::to_string(normal.windowNumber());
    const std::string o = std::to_string(other);
    const std::string d = std::to_string(dock.windowNumber());
    const std::string m = std::to_string(menu.windowNumber());
    for (const double x : {175.0, 325.0, 475.0, 625.0}) {
        world->input().move(Point(x, y + 100));
    }
    world->input().click(Point(475, y + 100));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "area mouseEntered w" + n, "local mouseMoved w" + n, "area mouseExited w" + n,
                        "global mouseMoved w" + o, "area mouseEntered w" + d, "local mouseMoved w" + d,
                        "area mouseExited w" + d, "area mouseEntered w" + m, "local mouseMoved w" + m,
                        "area mouseExited w" + m, "area mouseEntered w" + d, "local mouseMoved w" + d, "tap 1 w" + d,
                        "local leftMouseDown w" + d, "tap 2 w" + d, "local leftMouseUp w" + d}));
    // The click on a non-activating panel left the application inactive, and no panel took focus.
    EXPECT_FALSE(host.windowRegistry->isApplicationActive());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);

    // The screen shows the registry's order. The compositing manager is another process and draws
    // the screen when it gets to it, so the screen is looked at until it shows the stack, or for 10 s.
    struct Probe {
        double x;
        Qt::GlobalColor color;
    };
    const std::vector<Probe> probes{Probe{175, Qt::red}, Probe{325, Qt::darkGray}, Probe{475, Qt::green},
                                    Probe{625, Qt::blue}, Probe{800, Qt::blue}};
    const auto pointOf = [&](const Probe& probe) { return qtRectFromAppKit(Rect(probe.x, y + 100, 1, 1)).topLeft(); };
    QImage screen;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        QCoreApplication::processEvents();
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    } while (!std::ranges::all_of(probes, [&](const Probe& probe) {
        return screen.pixelColor(pointOf(probe)) == QColor(probe.color);
    }) && std::chrono::steady_clock::now() < giveUp);
    const QString path = QDir::current().absoluteFilePath("window_layer_demo.png");
    ASSERT_TRUE(screen.save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
    for (const Probe& probe : probes) {
        EXPECT_EQ(screen.pixelColor(pointOf(probe)), QColor(probe.color)) << probe.x;
    }
}

} // namespace
} // namespace zelmar::platform::qt
