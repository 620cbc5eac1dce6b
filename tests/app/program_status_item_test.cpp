#include "support/app/program_fixture.h"
#include "support/app/program_process.h"
#include "support/qt/qt_user.h"

#include "app/core/menu_bar/menu_bar_images.h"
#include "editor/windows/palettes_editor_windows_controller.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/ui/qt_menus.h"
#include "platform/sim/desktop_scene.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace zelmar::app {
namespace {

// The program as the user starts it, with the simulated desktop shown.
class ProgramStatusItemTest : public ProgramTest {
protected:
    void quit() {
        QTimer::singleShot(0, [this] { program.quitAction().trigger(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    platform::sim::DesktopDisplay primaryDisplay() {
        return platform::sim::desktopScene(program.appHost()->world()).displays.front();
    }
    platform::qt::SimDesktopWindow& primaryWindow() {
        const platform::DisplayID primary =
            platform::qt::QtScreens::displayIDForName(QGuiApplication::primaryScreen()->name());
        return *program.desktop()->window(primary);
    }
    // A mouse-down at the middle of an AppKit rectangle of the primary display.
    void pressAt(const Rect& rect, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Rect display = primaryDisplay().frame;
        const QPointF local(rect.midX() - display.minX(), display.maxY() - rect.midY());
        QMouseEvent press(QEvent::MouseButtonPress, local, primaryWindow().mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&primaryWindow(), &press);
    }
    // Turns Qt's events and advances the program's clock until `done` holds: the displays settle
    // and the views animate on the manual clock. The bound only keeps a broken run from hanging.
    bool runEventsAndClockUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 1500 && !done(); ++turn) {
            clock.advance(std::chrono::milliseconds(100));
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }
    PalettePresentation& presentation() { return *composed.latest().central.palettePresentation; }
};

bool sameImage(const std::optional<Image>& image, const char* name) {
    const std::optional<Image> expected = menuBarImage(name);
    return image && expected && image->representations() == expected->representations();
}

TEST_F(ProgramStatusItemTest, TheItemStandsLeftOfTheClockAndAClickOpensTheApplicationMenu) {
    ASSERT_TRUE(program.start().has_value());
    ASSERT_NE(program.desktop(), nullptr);
    const platform::sim::DesktopDisplay display = primaryDisplay();
    ASSERT_EQ(display.statusItems.size(), 1u);
    const platform::sim::DesktopStatusItem item = display.statusItems.front();
    EXPECT_EQ(item.accessibilityLabel, "Zelmar Vek");
    EXPECT_TRUE(sameImage(item.image, "MenuBarIcon"));
    EXPECT_LE(item.frame.maxX(), display.clock.minX());
    EXPECT_TRUE(display.menuBar.contains(item.frame));

    // The icon is painted: dark template pixels on the light menu bar.
    const QImage shown = primaryWindow().grab().toImage();
    const Rect& frame = display.frame;
    int dark = 0;
    for (double x = item.frame.minX(); x < item.frame.maxX(); ++x) {
        for (double y = item.frame.minY(); y < item.frame.maxY(); ++y) {
            dark += shown.pixelColor(static_cast<int>(x - frame.minX()), static_cast<int>(frame.maxY() - y - 1))
                        .lightness() < 100;
        }
    }
    EXPECT_GT(dark, 20);

    auto* menus = dynamic_cast<platform::qt::QtMenus*>(program.appHost()->host().menus.get());
    ASSERT_NE(menus, nullptr);
    const platform::Menu& applicationMenu = *program.delegate()->statusMenu().menu();
    QStringList titles;
    QPoint openedAt;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QMenu* open = menus->openQMenu(applicationMenu); open && open->isVisible()) {
            for (const QAction* action : open->actions()) {
                titles << action->text();
            }
            openedAt = open->pos();
            open->close();
            program.quitAction().trigger();
        }
    });
    poll.start(5);
    // The click comes while the application's event loop runs, as the user's does.
    QTimer::singleShot(0, &program.quitAction(), [&] { pressAt(item.frame); });
    // Only a broken run gets this far.
    QTimer::singleShot(30000, &program.quitAction(), [&] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(titles.contains("Settings…")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Quit"));
    EXPECT_NEAR(openedAt.x(), item.frame.minX() - frame.minX(), 1) << "the menu opens below the item";
    EXPECT_GE(openedAt.y(), frame.maxY() - display.menuBar.minY() - 1);
}

TEST_F(ProgramStatusItemTest, AnOptionClickHidesThePalettesWithoutAMenuAndTheIconShowsIt) {
    ASSERT_TRUE(program.start().has_value());
    const Rect itemFrame = primaryDisplay().statusItems.at(0).frame;

    pressAt(itemFrame, Qt::AltModifier);
    EXPECT_EQ(presentation().mode(), PalettePresentationMode::hidden);
    EXPECT_TRUE(
        runEventsUntil([&] { return sameImage(primaryDisplay().statusItems.at(0).image, "MenuBarIconHidden"); }));

    pressAt(itemFrame, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(presentation().mode(), PalettePresentationMode::autoHidden);
    EXPECT_TRUE(
        runEventsUntil([&] { return sameImage(primaryDisplay().statusItems.at(0).image, "MenuBarIconAutoHidden"); }));

    quit();
}

TEST_F(ProgramStatusItemTest, WithoutTheSimulatedDesktopOrASystemTrayTheMissingItemIsLoggedOnce) {
    ::unsetenv("ZELMAR_SIM_DESKTOP");
    ASSERT_TRUE(program.start().has_value());
    EXPECT_EQ(program.desktop(), nullptr);
    const std::vector<std::string> lines = log.messages("app");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Could not create the menu bar status button"), 1);

    quit();
}

// Without a menu bar (no tray) a later start of the program, the Mac's reopen, opens the menu the
// item would have opened at the pointer; choosing "Palettes…" there opens the editors. The welcome
// bubble sends the user that way too, not to a menu bar that is not there.
TEST_F(ProgramStatusItemTest, WithoutAMenuBarItemStartingTheProgramAgainOpensItsMenuAtThePointer) {
    ::unsetenv("ZELMAR_SIM_DESKTOP");
    ASSERT_TRUE(program.start().has_value());
    const QString footer = QString::fromUtf8("start Zelmar Vek again and select “Palettes…” from the menu that opens");
    const auto showsTheTip = [&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::ranges::any_of(windows, [&](const QWidget* window) {
            return window->isVisible() && window->accessibleDescription().contains(footer);
        });
    };
    // The displays settle and the first-launch palette comes with its tip on the program's clock.
    EXPECT_TRUE(runEventsAndClockUntil(showsTheTip))
        << "the welcome bubble does not say how to edit again without a menu bar";
    const editor::PalettesEditorWindowsController& editors = *composed.latest().editor.editorWindows;
    ASSERT_FALSE(editors.hasEditors()) << "an editor opened before the menu was used";
    QCursor::setPos(300, 200);

    test_support::ZelmarVek second = test_support::ZelmarVek::start(folder, "second");
    ASSERT_GT(second.child.pid, 0);
    const int status = test_support::waitForExit(second.child);
    EXPECT_TRUE(test_support::exitedWithSuccess(status)) << "status " << status << "\n" << second.log();
    EXPECT_NE(second.log().find("Asked the running ZelmarVek to reopen"), std::string::npos) << second.log();

    auto* menus = dynamic_cast<platform::qt::QtMenus*>(program.appHost()->host().menus.get());
    ASSERT_NE(menus, nullptr);
    const platform::Menu& applicationMenu = *program.delegate()->statusMenu().menu();
    QStringList titles;
    QPoint openedAt;
    // The menu runs a loop of its own: it is found and answered from a timer that loop runs.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* open = menus->openQMenu(applicationMenu);
        if (!open || !open->isVisible() || !titles.isEmpty()) {
            return;
        }
        for (QAction* action : open->actions()) {
            titles << action->text();
            if (action->text() == QString::fromUtf8("Palettes…")) {
                open->setActiveAction(action);
            }
        }
        openedAt = open->pos();
        test_support::pressKey(*open, Qt::Key_Return);
    });
    poll.start(5);
    EXPECT_TRUE(runEventsAndClockUntil([&] { return editors.hasEditors(); }))
        << "no menu opened, or its \"Palettes…\" opened no editor";
    poll.stop();
    EXPECT_TRUE(titles.contains(QString::fromUtf8("Settings…"))) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Quit"));
    EXPECT_LE((openedAt - QPoint(300, 200)).manhattanLength(), 2) << "the menu opens at the pointer";

    quit();
}

} // namespace
} // namespace zelmar::app
