#pragma once

// The program on a real X server (Xvfb), started on settings that hold a palette of four of the
// simulated Mac's applications (Notes, Music, Photos, Mail, unless a test chooses others, and
// without running applications unless it chooses them) at the start of the bottom edge (unless a
// test chooses another place) while its first launch is still pending (unless a test stores it
// as completed), so that this palette becomes the first-launch palette, shown in edit mode. The X server's own pointer
// (its test extension) acts as the user. Skipped on the offscreen platform and without the test extension's library.
// The steps every test takes (the palette shown, at rest, the pointer on an icon, a choice from a context menu) are
// here; helpers that return nothing assert, and a test calls them under ASSERT_NO_FATAL_FAILURE.

#include "app/program.h"

#include "support/app/kept_components.h"
#include "support/app/program_quit.h"
#include "support/app/program_settings.h"
#include "support/program_environment.h"
#include "support/qt/qt_application.h"
#include "support/qt/settled_screen.h"
#include "support/qt/x_test_pointer.h"
#include "support/temporary_folder.h"

#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/qt_turn_end_source.h"
#include "platform/qt/windows/panel.h"
#include "platform/sim/apps/world_apps.h"
#include "store/defaults/defaults_backend.h"
#include "store/zelmar_store.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/plist/property_list.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::app {

using namespace std::chrono_literals;

inline const std::filesystem::path kProgramBundle = zelmar::test_paths::bundleDir();

// Writes settings that hold `palettes` on `record` into `folder` (a ProgramEnvironment's) and starts
// the program on them; asserts that it starts.
inline void startProgramOn(std::unique_ptr<Program>& program, const std::filesystem::path& folder,
                           MainExecutor& executor, Clock& clock, const DisplayRecord& record,
                           const std::vector<PaletteConfiguration>& palettes,
                           std::optional<bool> firstLaunch = std::nullopt, ComponentComposer compose = {}) {
    ASSERT_NO_FATAL_FAILURE(
        test_support::writeProgramSettings(folder, kProgramBundle, {record}, palettes, firstLaunch));
    program = std::make_unique<Program>(executor, clock, kProgramBundle / "Contents" / "Resources", nullptr, nullptr,
                                        FontDatabasePreload::fillFontDatabase, FontDatabasePreload::chooseDrawnFonts,
                                        std::move(compose));
    ASSERT_TRUE(program->start().has_value());
}

// Runs Qt's events and the program's clock until `done` holds, for at most `rounds` turns of about
// 20 ms of real time each: the displays settle and the views animate on the manual clock, Qt
// delivers the X server's events and paints in real time.
template <typename Done> bool runProgramUntil(ManualClock& clock, Done done, Duration step, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        if (done()) {
            return true;
        }
        clock.advance(step);
        QEventLoop turn;
        QTimer::singleShot(20, &turn, &QEventLoop::quit);
        turn.exec();
    }
    return done();
}

// The root view of a palette window shown in a Qt panel.
inline PaletteRootView* paletteRootView(PaletteWindowController& window) {
    auto* panel = dynamic_cast<platform::qt::Panel*>(&window.panel().window());
    return panel ? panel->widget().findChild<PaletteRootView*>() : nullptr;
}

class PaletteProgramXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        if (!test_support::XTestPointer::isAvailable()) {
            GTEST_SKIP() << "built without the X test extension's library (libxtst-dev)";
        }
        pointer = test_support::XTestPointer::open();
        ASSERT_TRUE(pointer) << "the X server has no test extension";
        seededRecord = test_support::recordOfTheFirstScreen();
        seededPalette = paletteToSeed();
        // Qt reads the user's configuration folder once per process; what its own dialogs keep goes
        // to this test's folder, not to the first test's.
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, QString::fromStdString((folder / "config").string()));
        }
        ASSERT_NO_FATAL_FAILURE(startProgramOn(program, folder.path(), executor, clock, seededRecord, {seededPalette},
                                               seededFirstLaunch, composed.composer()));
    }

    void TearDown() override { test_support::quitProgram(program); }

    // The settings of a user who made a palette of applications before, on this very screen, and
    // whose first launch has not been completed: no "firstLaunch" key.
    PaletteConfiguration paletteToSeed() const {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Applications", seededRecord.id);
        palette.edge = seededEdge;
        palette.relativePlacement = PaletteRelativePlacement{seededAnchor, seededFraction, std::nullopt};
        palette.appearance.magnificationEnabled = true;
        palette.includesRunningApplications = includesRunningApplications;
        for (const char* name : seededApplications) {
            PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
            item.path = test_support::simulatedApplicationPath(folder.path(), name);
            palette.items.push_back(item);
        }
        for (const auto& [path, kind] :
             {std::pair(fileItem, PaletteItemKind::file), std::pair(folderItem, PaletteItemKind::folder)}) {
            if (path) {
                PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), kind);
                item.path = path->string();
                palette.items.push_back(item);
            }
        }
        if (adjustSeededPalette) {
            adjustSeededPalette(palette);
        }
        return palette;
    }

    // See runProgramUntil; for at most about fifteen seconds: a sanitizer build on a loaded machine can
    // need that many turns for a start or a sheet, and a condition that holds returns at once.
    template <typename Done> bool runUntil(Done done, Duration step = 20ms) {
        return runProgramUntil(clock, done, step, 750);
    }
    // Lets what is under way arrive: 300 turns, the program's clock six seconds on.
    void settle() {
        runProgramUntil(
            clock, [] { return false; }, 20ms, 300);
    }

    AppComponents& components() { return composed.latest(); }
    // A program as `startProgramOn` makes it, whose controllers' components `composed` keeps; for a
    // test's later starts.
    std::unique_ptr<Program> makeProgram() {
        return std::make_unique<Program>(executor, clock, kProgramBundle / "Contents" / "Resources", nullptr, nullptr,
                                         FontDatabasePreload::fillFontDatabase, FontDatabasePreload::chooseDrawnFonts,
                                         composed.composer());
    }

    PaletteWindowController* firstWindow() {
        if (!program->delegate() || !program->delegate()->controller() || !components().paletteWindows.coordinator) {
            return nullptr;
        }
        const auto& windows = components().paletteWindows.coordinator->controllers();
        return windows.empty() ? nullptr : windows.begin()->second.get();
    }

    static PaletteRootView* rootView(PaletteWindowController& window) { return paletteRootView(window); }

    // Each displayed item's cell as last drawn, screen coordinates (y up): where it rests.
    static std::vector<Rect> cellFrames(const PaletteRootView& root) {
        return root.lastLayout() ? root.lastLayout()->itemFramesInScreen() : std::vector<Rect>();
    }

    // Each displayed item's icon as last drawn, grown where the palette magnifies, screen
    // coordinates (y up).
    static std::vector<Rect> iconFrames(const PaletteRootView& root) {
        std::vector<Rect> frames;
        const PaletteRenderedLayout* layout = root.lastLayout();
        if (layout && layout->contentOriginInScreen) {
            for (const PaletteMagnifiedItem& item : layout->magnification.items) {
                frames.push_back(layout->toScreen(item.iconFrame));
            }
        }
        return frames;
    }

    // Whether the palette has settled magnified (and takes clicks, which it passes through while
    // the pointer is outside it) or settled at rest.
    static bool isMagnified(const PaletteRootView& root, PaletteWindowController& window, bool magnified) {
        return !root.isAnimating() && root.magnificationProgress() == (magnified ? 1 : 0) &&
               (!magnified || !window.panel().window().ignoresMouseEvents());
    }

    // The middle of an icon's frame, in X's screen coordinates: the icon without its rounded corners.
    static QRect iconArea(const Rect& frame) {
        return platform::qt::qtRectFromAppKit(frame.insetBy(frame.width() * 0.2, frame.height() * 0.2));
    }

    // The bottom of a cell, under its name, where its running indicator shows; X's screen
    // coordinates.
    static QRect indicatorArea(const Rect& cell) {
        return platform::qt::qtRectFromAppKit(Rect(cell.midX() - 3, cell.minY(), 6, 10));
    }

    // The share of the pixels of `area` in `image` that differ clearly from those of `otherArea`
    // (the same place unless given) in `other`.
    static double shareUnlike(const QImage& image, const QImage& other, const QRect& area,
                              std::optional<QRect> otherArea = std::nullopt) {
        const QPoint shift = otherArea ? otherArea->topLeft() - area.topLeft() : QPoint();
        int unlike = 0;
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor a = image.pixelColor(x, y);
                const QColor b = other.pixelColor(x + shift.x(), y + shift.y());
                const int distance =
                    std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
                unlike += distance > 60 ? 1 : 0;
                ++count;
            }
        }
        return count == 0 ? 0 : static_cast<double>(unlike) / count;
    }

    // The simulated desktop alone, as it shows behind the palette.
    QImage desktopAlone() {
        const platform::DisplayID display =
            platform::qt::QtScreens::displayIDForName(QGuiApplication::primaryScreen()->name());
        return program->desktop()->window(display)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    void movePointerTo(Point point) {
        const QPoint at = platform::qt::qtRectFromAppKit(Rect(point.x, point.y, 1, 1)).topLeft();
        pointer->moveTo(at.x(), at.y());
    }

    // The Qt window a press of the X pointer reaches now, once the server shows it where Qt has it:
    // a window still being mapped, placed or moved would take the press at another point than Qt and
    // the program mean. None while they disagree, or when no window of this program is there.
    QWindow* windowTakingPress() const {
        const test_support::XTestPointer::Position at = pointer->position();
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (!candidate->handle() || !candidate->isVisible()) {
                continue;
            }
            const std::optional<test_support::XTestPointer::Frame> frame = pointer->frameOf(candidate->winId());
            if (frame && frame->topLevel == at.topLevel) {
                const QRect shown(frame->x, frame->y, frame->width, frame->height);
                return shown == candidate->geometry() ? candidate : nullptr;
            }
        }
        return nullptr;
    }

    // Whether a press of the X pointer now reaches `widget` (see windowTakingPress).
    bool pressReaches(const QWidget& widget) const {
        const test_support::XTestPointer::Position at = pointer->position();
        return widget.isVisible() && windowTakingPress() == widget.window()->windowHandle() &&
               widget.rect().contains(widget.mapFromGlobal(QPoint(at.x, at.y)));
    }

    // Whether the server shows the top-level `window` where Qt has it: a window still being mapped
    // or placed would not take a press where the program means it.
    bool isShownWhereQtHasIt(const QWidget& window) const {
        const std::optional<test_support::XTestPointer::Frame> frame =
            window.isVisible() && window.windowHandle() && window.windowHandle()->handle()
                ? pointer->frameOf(window.winId())
                : std::nullopt;
        return frame && QRect(frame->x, frame->y, frame->width, frame->height) == window.geometry();
    }

    // Moves the X pointer onto `at` in `widget` (its middle unless told), and again while it moves
    // (a form lays out, a window refits on the program's clock), and clicks once a press there
    // reaches it and it held still: otherwise the press lands on what moved there, or on the window
    // behind one the server does not show yet.
    void clickWhenItHoldsStill(QWidget& widget, std::optional<QPoint> at = std::nullopt) {
        const auto place = [&] { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); };
        const auto target = [&] { return widget.mapToGlobal(at.value_or(widget.rect().center())); };
        pointer->moveTo(target().x(), target().y());
        if (!runUntilHeld(
                [&] {
                    if (!pressReaches(widget)) {
                        pointer->moveTo(target().x(), target().y());
                        return false;
                    }
                    return true;
                },
                place)) {
            ADD_FAILURE() << "a press does not reach " << widget.metaObject()->className() << " "
                          << widget.objectName().toStdString();
            return;
        }
        pointer->press();
        pointer->release();
    }

    // Whether a press of the X pointer now reaches `area` (screen coordinates, y up) of the shown
    // palette at rest: its views do not animate and its window is where the program put it.
    bool pressReachesPalette(const Rect& area) const {
        const test_support::XTestPointer::Position at = pointer->position();
        const QWindow* target = windowTakingPress();
        return target && target == root->window()->windowHandle() && !root->isAnimating() &&
               target->geometry() == platform::qt::qtRectFromAppKit(window->panel().window().frame()) &&
               platform::qt::qtRectFromAppKit(area).contains(QPoint(at.x, at.y));
    }

    // Moves the X pointer onto the middle of the cell of item `index` of the shown palette, and again
    // while the cell moves, until a press there reaches the cell.
    void restPointerOnCell(std::size_t index) {
        ASSERT_TRUE(runUntil([&] {
            const std::vector<Rect> cells = cellFrames(*root);
            if (index >= cells.size()) {
                return false;
            }
            if (!pressReachesPalette(cells[index])) {
                movePointerTo(Point(cells[index].midX(), cells[index].midY()));
            }
            return pressReachesPalette(cells[index]);
        })) << "a press does not reach item "
            << index;
    }

    // Waits for the first palette window to show; sets `window` and `root`.
    void showPalette() {
        ASSERT_TRUE(runUntil([this] { return firstWindow() != nullptr; })) << "no palette window";
        window = firstWindow();
        ASSERT_TRUE(runUntil([this] { return window->panel().window().isVisible(); }));
        root = rootView(*window);
        ASSERT_NE(root, nullptr);
    }

    // The shown palette out of edit mode with `count` icons drawn, held still: leaving edit mode
    // (or taking an item) resizes the icons and the window for a while after the views stopped
    // animating, and a point taken before then misses its item.
    void showPaletteAtRest(std::size_t count) {
        ASSERT_NO_FATAL_FAILURE(showPalette());
        window->model()->setEditingMode(std::nullopt);
        ASSERT_TRUE(runUntilStill([&] {
            return !window->model()->isEditing() && !root->isAnimating() && iconFrames(*root).size() == count;
        })) << "the palette does not come to rest with "
            << count << " icons";
    }

    // Runs until `ready` holds, the server shows the palette's window where the program put it, and
    // its icons and window frame have not changed for five turns.
    template <typename Ready> bool runUntilStill(Ready ready) {
        return runUntilHeld([&] { return ready() && isShownWhereThePaletteIs(); },
                            [&] { return std::pair(iconFrames(*root), window->panel().window().frame()); });
    }

    // Runs until `ready` holds and what `seen` returns has not changed for five turns: the program's
    // clock moves on every turn, so nothing it animates is still under way.
    template <typename Ready, typename Seen> bool runUntilHeld(Ready ready, Seen seen) {
        std::optional<decltype(seen())> lastSeen;
        int stillTurns = 0;
        return runUntil([&] {
            auto now = seen();
            stillTurns = lastSeen == now ? stillTurns + 1 : 0;
            lastSeen = std::move(now);
            return ready() && stillTurns >= 5;
        });
    }

    // Whether the server shows the palette's window at the frame the program gave it.
    bool isShownWhereThePaletteIs() const {
        QWindow* shown = root->window()->windowHandle();
        const std::optional<test_support::XTestPointer::Frame> frame =
            shown && shown->handle() ? pointer->frameOf(shown->winId()) : std::nullopt;
        return frame && QRect(frame->x, frame->y, frame->width, frame->height) ==
                            platform::qt::qtRectFromAppKit(window->panel().window().frame());
    }

    // Moves the X pointer onto the icon of item `index`, then follows that icon while the palette
    // magnifies (the magnified icons move apart) until it holds still under the pointer.
    void restPointerOnIcon(std::size_t index) {
        const Rect resting = iconFrames(*root).at(index);
        movePointerTo(Point(resting.midX(), resting.midY()));
        ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, true); }))
            << "the palette does not magnify under the pointer";
        // Qt may deliver a move some turns later on a loaded machine: the icon must hold still, not
        // merely contain the pointer once.
        std::optional<Rect> lastSeen;
        int stillTurns = 0;
        ASSERT_TRUE(runUntil([&] {
            const Rect now = iconFrames(*root).at(index);
            if (lastSeen != now) {
                movePointerTo(Point(now.midX(), now.midY()));
            }
            stillTurns = lastSeen == now ? stillTurns + 1 : 0;
            lastSeen = now;
            return isMagnified(*root, *window, true) && stillTurns >= 5;
        })) << "the pointer does not rest on item "
            << index;
    }

    // Whether the X server stacks `upper` above `lower`, both shown and children of the root (no
    // window manager framed them).
    static bool isStackedAbove(const QWidget& upper, const QWidget& lower) {
        xcb_connection_t* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, rootWindow), nullptr), &std::free);
        if (!tree || !upper.isVisible() || !lower.isVisible()) {
            return false;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
        const xcb_window_t* above = std::find(children, end, static_cast<xcb_window_t>(upper.winId()));
        const xcb_window_t* below = std::find(children, end, static_cast<xcb_window_t>(lower.winId()));
        return above != end && below != end && above > below;
    }

    // Holds Shift and drags the palette from where the X pointer is to `to` (X's screen points) in
    // ten steps, then lets go: the press starts the palette's modal move, in whose loop the steps
    // run on a timer (the program's clock moving on with them). Asserts that every step ran.
    void shiftDragPaletteTo(QPoint to) { shiftDragPaletteThrough({to}); }
    // The same through each of `points` in turn, ten steps to each.
    void shiftDragPaletteThrough(const std::vector<QPoint>& points) {
        const test_support::XTestPointer::Position start = pointer->position();
        constexpr int kSteps = 10;
        const int moves = kSteps * static_cast<int>(points.size());
        int step = 0;
        QTimer steps;
        steps.setInterval(40);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            clock.advance(20ms);
            ++step;
            if (step <= moves) {
                const int leg = (step - 1) / kSteps;
                const QPoint from = leg == 0 ? QPoint(start.x, start.y) : points[leg - 1];
                const QPoint to = points[leg];
                const int along = step - leg * kSteps;
                pointer->moveTo(from.x() + (to.x() - from.x()) * along / kSteps,
                                from.y() + (to.y() - from.y()) * along / kSteps);
            } else if (step == moves + 2) {
                pointer->release();
                pointer->releaseKey("Shift_L");
                steps.stop();
            }
        });
        pointer->pressKey("Shift_L");
        pointer->press();
        steps.start();
        ASSERT_TRUE(runUntil([&] { return step >= moves + 2; })) << "the drag's steps do not run";
    }

    // Clicks what lies under the X pointer with `button` (the secondary one unless told) and, once
    // the server shows its menu, runs `inside` on it from inside the menu's own tracking loop, where
    // the menu is looked at and closed or chosen from. False when no menu shows.
    bool withContextMenu(const std::function<void(QMenu&)>& inside, unsigned button = 3) {
        bool seen = false;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (seen || !menu || !isShownWhereQtHasIt(*menu)) {
                return;
            }
            seen = true;
            inside(*menu);
        });
        look.start();
        pointer->press(button);
        pointer->release(button);
        const bool shown = runUntil([&] { return seen; });
        look.stop();
        return shown;
    }

    static QStringList titlesOf(const QMenu& menu) {
        QStringList titles;
        for (const QAction* action : menu.actions()) {
            titles << action->text();
        }
        return titles;
    }

    // Opens the menu under the X pointer (see withContextMenu) and clicks its enabled entry `title`
    // with the pointer, or closes the menu when it has none. The menu's titles; none when no menu
    // shows.
    std::optional<QStringList> chooseFromContextMenu(const QString& title, unsigned button = 3) {
        QStringList titles;
        const bool shown = withContextMenu(
            [&](QMenu& menu) {
                titles = titlesOf(menu);
                for (QAction* action : menu.actions()) {
                    if (action->text() == title && action->isEnabled()) {
                        const QPoint at = menu.mapToGlobal(menu.actionGeometry(action).center());
                        pointer->moveTo(at.x(), at.y());
                        pointer->press(1);
                        pointer->release(1);
                        return;
                    }
                }
                menu.close();
            },
            button);
        return shown ? std::optional(titles) : std::nullopt;
    }

    QApplication& application = test_support::qtApplication();
    test_support::TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor executor{turnEnds};
    ManualClock clock;
    std::unique_ptr<test_support::XTestPointer> pointer;
    // The simulated applications the palette keeps, when set before the program starts.
    std::vector<const char*> seededApplications = {"Notes", "Music", "Photos", "Mail"};
    // The palette's edge and its place along it, when set before the program starts.
    PaletteEdge seededEdge = PaletteEdge::bottom;
    PaletteAnchor seededAnchor = PaletteAnchor::cornerMin;
    // Where along its edge a palette placed freely sits (0 the minimum end, 1 the maximum).
    double seededFraction = 0;
    // Whether the palette shows running applications too, when set before the program starts.
    bool includesRunningApplications = false;
    // A folder the palette keeps after its applications, when set before the program starts.
    std::optional<std::filesystem::path> folderItem;
    // A file the palette keeps after its applications (before any folder), when set before start.
    std::optional<std::filesystem::path> fileItem;
    // Any other change to the seeded palette's settings, when set before the program starts.
    std::function<void(PaletteConfiguration&)> adjustSeededPalette;
    // The stored "firstLaunch" value, when set before the program starts (none: still pending).
    std::optional<bool> seededFirstLaunch;
    // The first screen's record, which the seeded palette is on.
    DisplayRecord seededRecord;
    PaletteConfiguration seededPalette;
    // What the program's controllers were composed of; outlives the program, which composes through it.
    test_support::KeptComponents composed;
    std::unique_ptr<Program> program;
    // The first palette window and its root view, once `showPalette` found them.
    PaletteWindowController* window = nullptr;
    PaletteRootView* root = nullptr;
};

} // namespace zelmar::app
