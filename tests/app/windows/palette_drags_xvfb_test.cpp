// Drags through the X server's pointer onto and off the program's first-launch palette (shown in
// edit mode): a file dragged out of another window, as a file manager drags it, drops into the
// palette at the gap under the pointer, also when the user hides the palettes while it rests there
// (the drop is taken or refused whole, and no gap waits for the palette); an item dragged far
// enough up out of the palette shows the Remove indicator in its drag image and is gone from the
// palette when released there; the tile of a running application dragged past the others takes its
// new place among them; out of edit mode, a file dropped onto a folder item moves into it from the
// folder's volume and is copied from another. The screenshots stay in the tests' build folder.
// Skipped on the offscreen platform; ctest runs each test under xvfb-run beside a compositing
// manager (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include "app/core/palette_views.h"
#include "palette_model/palette_presentation.h"
#include "platform/qt/ui/qt_drag_surface.h"
#include "platform/sim/world.h"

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
    // The first-launch palette in edit mode, settled with its four cells; sets `cells`.
    void showEditedPalette() {
        ASSERT_NO_FATAL_FAILURE(showPalette());
        EXPECT_TRUE(window->model()->isEditing());
        EXPECT_TRUE(runUntil([&] { return cellFrames(*root).size() == 4 && !root->isAnimating(); }));
        cells = cellFrames(*root);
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

    // Drags `file` out of another window with the X pointer, proposing `proposed`: inside the file
    // drag's own loop the pointer travels to `to`, rests there for `restingTurns` turns while the
    // palette answers (`halfwayResting` runs at half of them), and lets go; the program's clock runs
    // on meanwhile, as outside the loop. Sets `result` to what the drag ended with.
    void dragFileFromAnotherWindow(const std::filesystem::path& file, Point to, int restingTurns,
                                   Qt::DropAction proposed, Qt::DropAction& result,
                                   const std::function<void()>& halfwayResting = {}) {
        QTimer travel;
        std::function<bool()> path;
        bool arrived = false;
        int rested = 0;
        bool released = false;
        QObject::connect(&travel, &QTimer::timeout, [&] {
            clock.advance(20ms);
            if (!arrived) {
                arrived = path();
            } else if (++rested == restingTurns / 2 && halfwayResting) {
                halfwayResting();
            } else if (rested == restingTurns) {
                pointer->release();
                released = true;
                travel.stop();
            }
        });
        FileDragWindow source(
            file,
            [&] {
                path = pointerPath(platform::qt::appKitPointFromQt(QCursor::pos()), to, 25);
                travel.start(30);
            },
            proposed);
        source.show();
        ASSERT_TRUE(runUntil([&] { return source.isVisible() && source.windowHandle()->isExposed(); }));
        const QRect area = source.geometry();
        pointer->moveTo(area.center().x(), area.center().y());
        pointer->press();
        ASSERT_TRUE(runUntil([&] { return source.wasPressed; }, 0ms)) << "the press reaches the other window";
        pointer->moveTo(area.center().x() + 12, area.center().y() + 12);
        ASSERT_TRUE(runUntil([&] { return source.result.has_value(); }, 0ms)) << "the file drag does not end";
        EXPECT_TRUE(released);
        result = *source.result;
    }

    std::vector<Rect> cells;
};

TEST_F(PaletteDragsXvfbTest, AFileDraggedFromAnotherWindowDropsIntoThePaletteAtTheGap) {
    ASSERT_NO_FATAL_FAILURE(showEditedPalette());
    ASSERT_EQ(cells.size(), 4u);
    const std::filesystem::path file = folder.path() / "Dropped Report.txt";
    std::ofstream(file) << "report";
    const std::vector<std::string> before = storedPaths();
    // Between Music and Photos, just past Music's middle.
    const Point gap(cells[1].midX() + cells[1].width() / 4, cells[1].midY());

    Qt::DropAction result = Qt::IgnoreAction;
    ASSERT_NO_FATAL_FAILURE(dragFileFromAnotherWindow(file, gap, 10, Qt::CopyAction, result));
    EXPECT_EQ(result, Qt::CopyAction) << "the palette takes a copy of the reference";

    std::vector<std::string> expected = before;
    expected.insert(expected.begin() + 2, file.string());
    ASSERT_TRUE(runUntil([&] { return storedPaths() == expected; })) << "the file is not pinned at the gap";
    ASSERT_TRUE(runUntil([&] { return cellFrames(*root).size() == 5 && !root->isAnimating(); }));
    (void)test_support::grabSettledScreen("file_dropped_into_palette.png");
}

// The user hides the palettes while a file rests over the gap: the drop is taken where the gap was
// or refused, never half done, and once the palette is gone its drop state keeps no session or gap
// for its return.
TEST_F(PaletteDragsXvfbTest, HidingThePalettesUnderAFileDragLeavesNoHalfDoneDropOrOpenGap) {
    ASSERT_NO_FATAL_FAILURE(showEditedPalette());
    ASSERT_EQ(cells.size(), 4u);
    const std::filesystem::path file = folder.path() / "Hidden Drop.txt";
    std::ofstream(file) << "report";
    const std::vector<std::string> before = storedPaths();
    const Point gap(cells[1].midX() + cells[1].width() / 4, cells[1].midY());
    PalettePresentation& presentation = *components().central.palettePresentation;

    Qt::DropAction result = Qt::IgnoreAction;
    ASSERT_NO_FATAL_FAILURE(dragFileFromAnotherWindow(file, gap, 40, Qt::CopyAction, result,
                                                      [&] { presentation.setMode(PalettePresentationMode::hidden); }));
    std::vector<std::string> expected = before;
    if (result == Qt::CopyAction) {
        expected.insert(expected.begin() + 2, file.string());
    } else {
        EXPECT_EQ(result, Qt::IgnoreAction);
    }
    ASSERT_TRUE(runUntil([&] { return storedPaths() == expected; })) << "the drop is half done";
    ASSERT_TRUE(runUntil([&] { return !window->panel().window().isVisible(); })) << "the palette does not hide";
    const std::shared_ptr<PaletteDropState> drop =
        components().paletteViews().dropState({window->model()->id(), window->model()->displayRecordID()});
    EXPECT_FALSE(drop->isDropSessionActive());
    EXPECT_FALSE(drop->gap());
    EXPECT_FALSE(drop->targetedItemID());
    if (const auto& shown = drop->gapPresentation()) {
        EXPECT_EQ(shown->targetScale, 0) << "only a closing gap may be left";
    }
}

TEST_F(PaletteDragsXvfbTest, AnItemDraggedFarOutOfThePaletteShowsRemoveAndIsRemoved) {
    ASSERT_NO_FATAL_FAILURE(showEditedPalette());
    ASSERT_EQ(cells.size(), 4u);
    const std::string photos = storedPaths()[2];
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    const Rect cell = cells[2];
    const Point start(cell.midX(), cell.midY());
    movePointerTo(start);
    ASSERT_TRUE(runUntil([&] { return !window->panel().window().ignoresMouseEvents(); }))
        << "the palette does not take the pointer";
    pointer->press();
    const std::function<bool()> lift = pointerPath(start, Point(start.x, start.y + 20), 4);
    ASSERT_TRUE(runUntil([&] { return lift() && registry.active().has_value(); }, 0ms))
        << "pressing and moving the item does not drag it";
    ASSERT_TRUE(runUntil([&] { return dragImage() != nullptr; }, 0ms)) << "no drag image";
    const std::size_t nearLayers = dragImage()->layers().size();

    // Far above the palette (the body's top plus more than 125 points) the indicator joins the
    // image.
    const Rect palette = window->panel().window().frame();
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
    EXPECT_TRUE(runUntil([&] { return cellFrames(*root).size() == 3; }));
    EXPECT_FALSE(root->strip().pressedItemID().has_value()) << "an icon stays pressed after the drag";
}

// Drags of an item that leave it where it was: let go on its own cell, or cancelled with Escape far
// above the palette. The release goes to the drag, not to the cell; no icon is left pressed.
TEST_F(PaletteDragsXvfbTest, AnItemDragThatEndsWhereItStartedLeavesNoIconPressed) {
    ASSERT_NO_FATAL_FAILURE(showEditedPalette());
    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    const struct {
        const char* name;
        double rise;
        bool cancels;
    } cases[] = {{"let go on its own cell", 0, false}, {"cancelled with Escape", 220, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const Rect cell = cells[1];
        const Point start(cell.midX(), cell.midY());
        movePointerTo(start);
        ASSERT_TRUE(runUntil([&] { return !window->panel().window().ignoresMouseEvents(); }));
        pointer->press();
        const Point lifted(start.x, start.y + 20);
        const std::function<bool()> lift = pointerPath(start, lifted, 4);
        ASSERT_TRUE(runUntil([&] { return lift() && registry.active().has_value(); }, 0ms))
            << "pressing and moving the item does not drag it";
        const Point end = each.rise > 0 ? Point(start.x, window->panel().window().frame().maxY() + each.rise) : start;
        const std::function<bool()> travel = pointerPath(lifted, end, 8);
        int rested = 0;
        ASSERT_TRUE(runUntil([&] { return travel() && ++rested > 10; }, 0ms));
        if (each.cancels) {
            pointer->pressChord({"Escape"});
        }
        pointer->release();
        ASSERT_TRUE(runUntil([&] { return !registry.active().has_value(); }, 0ms)) << "the drag does not end";
        EXPECT_TRUE(runUntil([&] { return storedPaths().size() == 4 && !root->isAnimating(); }))
            << "the item does not stay";
        EXPECT_FALSE(root->strip().pressedItemID().has_value()) << "an icon stays pressed after the drag";
        (void)runProgramUntil(
            clock, [] { return false; }, 20ms, 5);
    }
}

// A palette that keeps no items of its own and shows the running applications, in edit mode, with
// three applications running.
class PaletteApplicationDragXvfbTest : public PaletteDragsXvfbTest {
protected:
    void SetUp() override {
        seededApplications = {};
        includesRunningApplications = true;
        PaletteDragsXvfbTest::SetUp();
    }

    static constexpr const char* kLaunched[] = {"com.example.Notes", "com.example.Music", "com.example.Photos"};

    // The launched applications' bundle identifiers in the order the palette shows their tiles,
    // with the index of each tile among all cells.
    std::vector<std::pair<std::string, std::size_t>> launchedTiles() {
        std::vector<std::pair<std::string, std::size_t>> tiles;
        const std::vector<PalettePresentationItem>& shown = window->model()->displayedPresentationItems();
        for (std::size_t index = 0; index < shown.size(); ++index) {
            const std::optional<std::string> identifier = shown[index].applicationBundleIdentifier();
            if (identifier &&
                std::find(std::begin(kLaunched), std::end(kLaunched), *identifier) != std::end(kLaunched)) {
                tiles.emplace_back(*identifier, index);
            }
        }
        return tiles;
    }

    std::vector<std::string> launchedOrder() {
        std::vector<std::string> order;
        for (const auto& tile : launchedTiles()) {
            order.push_back(tile.first);
        }
        return order;
    }
};

TEST_F(PaletteApplicationDragXvfbTest, ARunningApplicationsTileDraggedPastTheOthersTakesItsPlaceAfterThem) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    platform::sim::World& world = program->appHost()->world();
    for (const char* identifier : kLaunched) {
        ASSERT_TRUE(world.apps().launch(identifier).has_value()) << identifier;
    }
    ASSERT_TRUE(runUntil([&] {
        return window->model()->isEditing() && launchedTiles().size() == 3 && !root->isAnimating() &&
               cellFrames(*root).size() == window->model()->displayedPresentationItems().size();
    })) << "the palette does not show the three running applications in edit mode";
    ASSERT_TRUE(runUntilStill([] { return true; })) << "the palette does not hold still";
    const std::vector<std::pair<std::string, std::size_t>> tiles = launchedTiles();
    const std::vector<Rect> frames = cellFrames(*root);
    const Rect first = frames.at(tiles.front().second);
    const Rect last = frames.at(tiles.back().second);

    DragSessionRegistry& registry = components().paletteViews().dragSessions();
    const Point start(first.midX(), first.midY());
    movePointerTo(start);
    ASSERT_TRUE(runUntil([&] { return !window->panel().window().ignoresMouseEvents(); }))
        << "the palette does not take the pointer";
    pointer->press();
    const std::function<bool()> lift = pointerPath(start, Point(start.x + 12, start.y), 4);
    ASSERT_TRUE(runUntil([&] { return lift() && registry.active().has_value(); }, 0ms))
        << "pressing and moving the tile does not drag it";
    // Along the palette to just past the last tile, where the gap after it opens.
    const Point past(last.maxX() - last.width() / 8, last.midY());
    const std::function<bool()> along = pointerPath(Point(start.x + 12, start.y), past, 20);
    int rested = 0;
    ASSERT_TRUE(runUntil([&] { return along() && ++rested > 25; })) << "the pointer does not get past the tiles";
    (void)test_support::grabSettledScreen("application_tile_dragged_past.png");
    pointer->release();
    ASSERT_TRUE(runUntil([&] { return !registry.active().has_value(); }, 0ms)) << "the drag does not end";

    const std::vector<std::string> expected = {tiles[1].first, tiles[2].first, tiles[0].first};
    EXPECT_TRUE(runUntil([&] { return launchedOrder() == expected && !root->isAnimating(); }))
        << "the tile does not take its place after the others: " << launchedOrder().front() << " first";
    const PaletteConfiguration stored = program->delegate()->controller()->store().palettes().front();
    EXPECT_FALSE(stored.runningApplicationPositions.empty()) << "the new place is not kept";
    EXPECT_TRUE(stored.items.empty()) << "no item is pinned by moving a tile";
}

// A palette with a folder after its applications, out of edit mode: a file dragged from another
// window onto a folder's icon goes into the folder, and the palette keeps its items. A file on the
// folder's volume moves there. The seeded folder lies outside the simulated Mac's disk, on no volume
// known to hold the file too, so a file dropped onto it is copied even though the drag proposes a
// move.
class PaletteFolderDropXvfbTest : public PaletteDragsXvfbTest {
protected:
    void SetUp() override {
        elsewhere = folder.path() / "Archive";
        std::filesystem::create_directories(elsewhere);
        folderItem = elsewhere;
        PaletteDragsXvfbTest::SetUp();
    }

    // The palette at rest, its icons held still; the point in the middle of its last icon.
    Point onLastIcon() {
        const Rect target = iconFrames(*root).back();
        return Point(target.midX(), target.midY());
    }

    std::filesystem::path elsewhere;
};

TEST_F(PaletteFolderDropXvfbTest, AFileOnTheFoldersVolumeMovesIntoTheFolder) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    // The simulated Mac is laid anew at start: its folder and file are made afterwards, and the
    // folder joins the palette through the store.
    platform::sim::World& world = program->appHost()->world();
    const std::filesystem::path archive = world.homeDirectory() / "Archive";
    const std::filesystem::path file = world.homeDirectory() / "Documents" / "Loose Notes.txt";
    std::filesystem::create_directories(archive);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "notes";
    ZelmarStore& store = program->delegate()->controller()->store();
    PaletteConfiguration palette = store.palettes().front();
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::folder);
    item.path = archive.string();
    palette.items.push_back(item);
    store.updatePalette(palette);
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(palette.items.size()));
    ASSERT_TRUE(runUntil([&] {
        const std::vector<PalettePresentationItem>& shown = window->model()->displayedPresentationItems();
        return !shown.empty() && shown.back().resolvedItem() &&
               shown.back().resolvedItem()->status == ResolvedItem::Status::resolved;
    })) << "the folder item does not resolve";
    const std::vector<std::string> before = storedPaths();

    Qt::DropAction result = Qt::IgnoreAction;
    ASSERT_NO_FATAL_FAILURE(dragFileFromAnotherWindow(file, onLastIcon(), 15, Qt::MoveAction, result));
    EXPECT_EQ(result, Qt::MoveAction) << "the folder does not take the file";

    EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(archive / "Loose Notes.txt"); }))
        << "the file does not go into the folder";
    EXPECT_FALSE(std::filesystem::exists(file)) << "a move leaves no original";
    EXPECT_EQ(storedPaths(), before) << "the drop onto the folder changes the palette's items";
}

TEST_F(PaletteFolderDropXvfbTest, AFileFromAnotherVolumeIsCopiedIntoTheFolder) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const std::filesystem::path file = folder.path() / "Loose Notes.txt";
    std::ofstream(file) << "notes";
    const std::vector<std::string> before = storedPaths();

    Qt::DropAction result = Qt::IgnoreAction;
    ASSERT_NO_FATAL_FAILURE(dragFileFromAnotherWindow(file, onLastIcon(), 15, Qt::MoveAction, result));
    EXPECT_EQ(result, Qt::CopyAction) << "the folder does not take a copy of the file";

    EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(elsewhere / "Loose Notes.txt"); }))
        << "the file does not go into the folder";
    EXPECT_TRUE(std::filesystem::exists(file)) << "a copy leaves the original";
    EXPECT_EQ(storedPaths(), before) << "the drop onto the folder changes the palette's items";
}

} // namespace
} // namespace zelmar::app
