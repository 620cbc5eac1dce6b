// ZelmarVek as built, killed while a window is minimized into its palette and started again: the
// second run takes up what the first left behind (the Dock's minimize effect it had taken over, the
// windows of the simulated Mac) and must then quit on SIGTERM as cleanly as any other run, with
// status 0 (under the sanitizer build: no memory fault and no leak on the way out). The window is
// minimized through the X server's pointer on the simulated desktop, as a user would. Skipped
// without an X server; ctest runs it under xvfb-run. Run it with --gtest_repeat for a loop.

#include "support/app/program_process.h"
#include "support/app/program_settings.h"
#include "support/qt/qt_application.h"
#include "support/qt/x_test_pointer.h"

#include "platform/sim/windows/window_chrome.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using test_support::exitedWithSuccess;
using test_support::kBundle;
using test_support::TemporaryFolder;
using test_support::waitForExit;
using test_support::ZelmarVek;

// The simulated Mac's browser window, as its default world opens it (AppKit space).
const Rect kBrowserWindow(80, 330, 640, 440);

class ProgramMinimizedRestartXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr || !test_support::XTestPointer::isAvailable()) {
            GTEST_SKIP() << "needs an X server with its test extension (runs under xvfb-run)";
        }
        test_support::qtApplication();
        pointer = test_support::XTestPointer::open();
        ASSERT_TRUE(pointer);
        const DisplayRecord record = test_support::recordOfTheFirstScreen();
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Minimized", record.id);
        palette.showsMinimizedWindows = true;
        palette.animatesMinimizedWindows = true;
        test_support::writeProgramSettings(folder.path(), kBundle, {record}, {palette}, false);
    }

    ZelmarVek start(const std::string& name) {
        return ZelmarVek::start(folder, name, "config", "cache", {"QT_QPA_PLATFORM=xcb", "ZELMAR_SIM_DESKTOP=1"});
    }

    // A click on the browser window's minimize button where the simulated desktop draws it.
    void clickMinimizeButton() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double height = screen ? screen->geometry().height() : 900;
        const Rect frame(kBrowserWindow.minX(), height - kBrowserWindow.maxY(), kBrowserWindow.size.width,
                         kBrowserWindow.size.height);
        const Rect button = platform::sim::windowButtonFrame(frame, platform::sim::WindowButton::minimize);
        pointer->moveTo(static_cast<int>(button.midX()), static_cast<int>(button.midY()));
        pointer->press();
        pointer->release();
    }

    TemporaryFolder folder;
    std::unique_ptr<test_support::XTestPointer> pointer;
};

TEST_F(ProgramMinimizedRestartXvfbTest, ARunKilledWithAMinimizedWindowIsTakenUpAndTheNextQuitsCleanly) {
    ZelmarVek killed = start("killed");
    ASSERT_GT(killed.child.pid, 0);
    ASSERT_TRUE(killed.waitForLine("palette")) << killed.log();
    clickMinimizeButton();
    ASSERT_TRUE(killed.waitForLine("minimized 1")) << "the window did not go into the palette\n" << killed.log();
    ::kill(killed.child.pid, SIGKILL);
    waitForExit(killed.child);

    ZelmarVek next = start("next");
    ASSERT_GT(next.child.pid, 0);
    // Once its palette shows and the displays settled, the recovery at launch is behind it.
    ASSERT_TRUE(next.waitForLine("palette")) << next.log();
    ASSERT_TRUE(next.waitForLine("settled")) << next.log();
    ::kill(next.child.pid, SIGTERM);
    const int status = waitForExit(next.child);
    const std::string log = next.log();
    EXPECT_TRUE(exitedWithSuccess(status)) << "status " << status << "\n" << log;
    EXPECT_NE(log.find("Quitting on SIGTERM"), std::string::npos) << log;
}

} // namespace
} // namespace zelmar::app
