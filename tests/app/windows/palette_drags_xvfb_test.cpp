// Drags through the X server's pointer onto and off the program's first-launch palette (shown in
// edit mode): a file dragged out of another window, as a file manager drags it, drops into the
// palette at the gap under the pointer; an item dragged far enough up out of the palette shows the
// Remove indicator in its drag image and is gone from the palette when released there. The
// screenshots stay in the tests' build folder. Skipped on the offscreen platform; ctest runs each
// test under xvfb-run beside a compositing manager (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include "app/core/palette_views.h"
#include "platform/qt/ui/qt_drag_surface.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// A window of another program's kind that drags one file, with Qt's own drag, once the pointer
// moves with the button held; `duringDrag` runs inside the drag's loop.
class FileDragWindow final : public QWidget {
public:
    FileDragWindow(std::filesystem::path file, std::function<void()> duringDrag,
                   Qt::DropAction proposed = Qt::CopyAction)
        : file_(std::move(file)), duringDrag_(std::move(duringDrag)), proposed_(proposed) {
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(120, 120, 160, 120);
        setAutoFillBackground(true);
        setPalette(QPalette(Qt::darkCyan));
    }

    bool wasPressed = false;
    std::optional<Qt::DropAction> result;

protected:
    void mousePressEvent(QMouseEvent*) override { wasPressed = true; }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || result) {
            return;
        }
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(file_.string()))});
        drag->setMimeData(data);
        duringDrag_();
        result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, proposed_);
    }

private:
    std::filesystem::path file_;
    std::function<void()> duringDrag_;
    Qt::DropAction proposed_;
};

class PaletteDragsXvfbTest : public PaletteProgramXvfbTest {
protected:
    struct Shown {
        PaletteWindowController* window = nullptr;
        PaletteRootView* root = nullptr;
        std::vector<Rect> cells;
    };

    // The first-launch palette in edit mode, settled with its four cells.
    Shown settledPalette() {
        Shown shown;
        EXPECT_TRUE(runUntil([this] { return firstWindow() != nullptr; })) << "no palette window";
        shown.window = firstWindow();
        if (!shown.window) {
            return shown;
        }
        EXPECT_TRUE(runUntil([&] { return shown.window->panel().window().isVisible(); }));
        shown.root = rootView(*shown.window);
        EXPECT_NE(shown.root, nullptr);
        if (!shown.root) {
            return shown;
        }
        EXPECT_TRUE(shown.window->model()->isEditing());
        EXPECT_TRUE(runUntil([&] { return cellFrames(*shown.root).size() == 4 && !shown.root->isAnimating(); }));
        shown.cells = cellFrames(*shown.root);
        return shown;
    }

    std::vector<std::string> storedPaths() {
        std::vector<std::string> paths;
        for (const PaletteItem& item : program->delegate()->controller()->store().palettes().front().items) {
            paths.push_back(item.path);
        }
        return paths;
    }

    // The window that shows the picture of our own drags, while one runs.
    static const platform::qt::DragImageWindow* dragImage() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* image = dynamic_cast<const platform::qt::DragImageWindow*>(widget); image && image->isVisible()) {
                return image;
            }
        }
        return nullptr;
    }

    // Steps of the X pointer from `from` to `to` (AppKit space), one per call of the returned
    // operation; true once it is there.
    std::function<bool()> pointerPath(Point from, Point to, int steps) {
        return [this, from, to, steps, step = 0]() mutable {
            step = std::min(step + 1, steps);
            const double t = static_cast<double>(step) / steps;
            movePointerTo(Point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            return step == steps;
        };
    }
};

TEST_F(PaletteDragsXvfbTest, AFileDraggedFromAnotherWindowDropsIntoThePaletteAtTheGap) {
    const Shown shown = settledPalette();
    ASSERT_EQ(shown.cells.size(), 4u);
    const std::filesystem::path file = folder.path() / "Dropped Report.txt";
    std::ofstream(file) << "report";
    const std::vector<std::string> before = storedPaths();
    // Between Music and Photos, just past Music's middle.
    const Point gap(shown.cells[1].midX() + shown.cells[1].width() / 4, shown.cells[1].midY());

    // Inside the file drag's own loop the pointer travels to the gap, rests there while the
    // palette answers, and lets go; the program's clock runs on meanwhile, as outside the loop.
    QTimer travel;
    std::function<bool()> path;
    bool arrived = false;
    int restingTurns = 0;
    bool released = false;
    QObject::connect(&travel, &QTimer::timeout, [&] {
        clock.advance(20ms);
        if (!arrived) {
            arrived = path();
        } else if (++restingTurns == 10) {
            pointer->release();
            released = true;
            travel.stop();
        }
    });
    FileDragWindow source(file, [&] {
        path = pointerPath(platform::qt::appKitPointFromQt(QCursor::pos()), gap, 25);
        travel.start(30);
    });
    source.show();
    ASSERT_TRUE(runUntil([&] { return source.isVisible() && source.windowHandle()->isExposed(); }));
    const QRect area = source.geometry();
    pointer->moveTo(area.center().x(), area.center().y());
    pointer->press();
    ASSERT_TRUE(runUntil([&] { return source.wasPressed; }, 0ms)) << "the press reaches the other window";
    pointer->moveTo(area.center().x() + 12, area.center().y() + 12);
    ASSERT_TRUE(runUntil([&] { return source.result.has_value(); }, 0ms)) << "the file drag does not end";
    EXPECT_TRUE(released);
    EXPECT_EQ(*source.result, Qt::CopyAction) << "the palette takes a copy of the reference";

    std::vector<std::string> expected = before;
    expected.insert(expected.begin() + 2, file.string());
    ASSERT_TRUE(runUntil([&] { return storedPaths() == expected; })) << "the file is not pinned at the gap";
    ASSERT_TRUE(runUntil([&] { return cellFrames(*shown.root).size() == 5 && !shown.root->isAnimating(); }));
    (void)test_support::grabSettledScreen("file_dropped_into_palette.png");
}

TEST_F(PaletteDragsXvfbTest, AnItemDraggedFarOutOfThePaletteShowsRemoveAndIsRemoved) {
    const Shown shown = settledPalette();
    ASSERT_EQ(shown.cells.size(), 4u);
    const std::string photos = storedPaths()[2];
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    const Rect cell = shown.cells[2];
    const Point start(cell.midX(), cell.midY());
    movePointerTo(start);
    ASSERT_TRUE(runUntil([&] { return !shown.window->panel().window().ignoresMouseEvents(); }))
        << "the palette does not take the pointer";
    pointer->press();
    const std::function<bool()> lift = pointerPath(start, Point(start.x, start.y + 20), 4);
    ASSERT_TRUE(runUntil([&] { return lift() && registry.active().has_value(); }, 0ms))
        << "pressing and moving the item does not drag it";
    ASSERT_TRUE(runUntil([&] { return dragImage() != nullptr; }, 0ms)) << "no drag image";
    const std::size_t nearLayers = dragImage()->layers().size();

    // Far above the palette (the body's top plus more than 125 points) the indicator joins the
    // image.
    const Rect palette = shown.window->panel().window().frame();
    const Point far(start.x, palette.maxY() + 220);
    const std::function<bool()> away = pointerPath(Point(start.x, start.y + 20), far, 12);
    ASSERT_TRUE(runUntil([&] { return away() && dragImage() && dragImage()->layers().size() == nearLayers + 1; }, 0ms))
        << "no Remove indicator far from the palette";
    (void)test_support::grabSettledScreen("item_dragged_out_with_remove.png");
    pointer->release();

    ASSERT_TRUE(runUntil([&] { return !registry.active().has_value(); }, 0ms)) << "the drag does not end";
    ASSERT_TRUE(runUntil([&] { return storedPaths().size() == 3; })) << "the item stays";
    const std::vector<std::string> after = storedPaths();
    EXPECT_EQ(std::find(after.begin(), after.end(), photos), after.end()) << "Photos is gone";
    EXPECT_TRUE(runUntil([&] { return cellFrames(*shown.root).size() == 3; }));
}

// A palette with a folder after its applications, out of edit mode: a file dragged from another
// window onto the folder's icon goes into the folder, and the palette keeps its items. The test's
// folder lies outside the simulated Mac's disk, so no volume is known to be shared and the file is
// copied even though the drag proposes a move (a move within one volume is tested offscreen).
class PaletteFolderDropXvfbTest : public PaletteDragsXvfbTest {
protected:
    void SetUp() override {
        archive = folder.path() / "Archive";
        std::filesystem::create_directories(archive);
        folderItem = archive;
        PaletteDragsXvfbTest::SetUp();
    }

    std::filesystem::path archive;
};

TEST_F(PaletteFolderDropXvfbTest, AFileDroppedOnAFolderItemGoesIntoTheFolder) {
    ASSERT_TRUE(runUntil([this] { return firstWindow() != nullptr; })) << "no palette window";
    PaletteWindowController& window = *firstWindow();
    ASSERT_TRUE(runUntil([&] { return window.panel().window().isVisible(); }));
    PaletteRootView* root = rootView(window);
    ASSERT_NE(root, nullptr);
    window.model()->setEditingMode(std::nullopt);
    const std::size_t count = seededPalette.items.size();
    ASSERT_TRUE(runUntil(
        [&] { return !window.model()->isEditing() && !root->isAnimating() && iconFrames(*root).size() == count; }));
    const Rect target = iconFrames(*root).back();
    const Point onFolder(target.midX(), target.midY());
    const std::filesystem::path file = folder.path() / "Loose Notes.txt";
    std::ofstream(file) << "notes";
    const std::vector<std::string> before = storedPaths();

    QTimer travel;
    std::function<bool()> path;
    bool arrived = false;
    int restingTurns = 0;
    bool released = false;
    QObject::connect(&travel, &QTimer::timeout, [&] {
        clock.advance(20ms);
        if (!arrived) {
            arrived = path();
        } else if (++restingTurns == 15) {
            pointer->release();
            released = true;
            travel.stop();
        }
    });
    FileDragWindow source(
        file,
        [&] {
            path = pointerPath(platform::qt::appKitPointFromQt(QCursor::pos()), onFolder, 25);
            travel.start(30);
        },
        Qt::MoveAction);
    source.show();
    ASSERT_TRUE(runUntil([&] { return source.isVisible() && source.windowHandle()->isExposed(); }));
    const QRect area = source.geometry();
    pointer->moveTo(area.center().x(), area.center().y());
    pointer->press();
    ASSERT_TRUE(runUntil([&] { return source.wasPressed; }, 0ms)) << "the press reaches the other window";
    pointer->moveTo(area.center().x() + 12, area.center().y() + 12);
    ASSERT_TRUE(runUntil([&] { return source.result.has_value(); }, 0ms)) << "the file drag does not end";
    EXPECT_TRUE(released);
    EXPECT_EQ(*source.result, Qt::CopyAction) << "the folder does not take a copy of the file";

    EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(archive / "Loose Notes.txt"); }))
        << "the file does not go into the folder";
    EXPECT_TRUE(std::filesystem::exists(file)) << "a copy leaves the original";
    EXPECT_EQ(storedPaths(), before) << "the drop onto the folder changes the palette's items";
}

} // namespace
} // namespace zelmar::app
