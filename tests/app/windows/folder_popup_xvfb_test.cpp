// A stored palette with a folder, on a virtual X server: a click on the folder opens its popup beside
// the palette, and typing there opens the popup's filter with what was typed, which narrows the rows.
// The screenshots stay in the tests' build folder. Skipped on the offscreen platform; ctest runs it
// under xvfb-run beside a compositing manager (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include "palette/coordination/views/folder_contents/folder_contents_filter_field.h"
#include "palette/coordination/views/folder_contents/folder_contents_footer_views.h"
#include "palette/coordination/views/folder_contents/folder_contents_rows_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_view.h"
#include "palette/coordination/views/folder_contents_level_widget.h"
#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include <QApplication>
#include <QLineEdit>

#include <fstream>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class FolderPopupXvfbTest : public PaletteProgramXvfbTest {
protected:
    void SetUp() override {
        const std::filesystem::path reports = folder.path() / "Reports";
        std::filesystem::create_directories(reports);
        for (const char* name : {"Budget.txt", "Notes.txt", "Plans.txt"}) {
            std::ofstream(reports / name) << name;
        }
        folderItem = reports;
        PaletteProgramXvfbTest::SetUp();
    }

    // The level of an open folder popup that shows a folder, if one is on screen.
    static views::FolderContentsLevelWidget* shownFolderLevel() {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* level = dynamic_cast<views::FolderContentsLevelWidget*>(widget);
            if (level && level->isVisible() && level->folderView()) {
                return level;
            }
        }
        return nullptr;
    }

    static std::vector<std::string> shownNames(views::FolderContentsLevelWidget& level) {
        std::vector<std::string> names;
        for (const auto& row : level.rows()) {
            if (row.entry) {
                names.push_back(row.entry->name);
            }
        }
        return names;
    }
};

TEST_F(FolderPopupXvfbTest, AClickOnAFolderOpensItsPopupAndTypingFiltersItsRows) {
    const std::size_t count = seededPalette.items.size();
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(count));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(count - 1)) << "on the folder";
    pointer->press();
    pointer->release();

    views::FolderContentsLevelWidget* level = nullptr;
    ASSERT_TRUE(runUntil([&] {
        level = shownFolderLevel();
        return level && shownNames(*level).size() == 3;
    })) << "no popup shows the folder";
    EXPECT_EQ(shownNames(*level), (std::vector<std::string>{"Budget.txt", "Notes.txt", "Plans.txt"}));
    const QImage opened = test_support::grabSettledScreen("folder_popup.png");
    const QRect popup = level->window()->geometry();
    EXPECT_GT(shareUnlike(opened, desktopAlone(), popup.adjusted(12, 12, -12, -12)), 0.3)
        << "the screen shows the popup";
    // Its arrow points down at the folder, from just above the folder's icon.
    const Rect folderIcon = iconFrames(*root).at(count - 1);
    const Rect popupFrame = platform::qt::appKitRectFromQt(popup);
    ASSERT_NE(level->presentation(), nullptr);
    EXPECT_EQ(level->presentation()->arrowEdge(), BubbleArrowEdge::bottom);
    EXPECT_NEAR(popupFrame.midX() + level->presentation()->arrowOffset(), folderIcon.midX(), 2)
        << "the arrow points at another item than the folder";
    EXPECT_NEAR(popupFrame.minY() + BubbleMetrics::margin, folderIcon.maxY() + BubbleMetrics::gap, 30)
        << "the popup is not just above the folder";
    // The pointer goes into the popup and the palette comes to rest: the arrow still points at the
    // folder.
    movePointerTo(Point(popupFrame.midX(), popupFrame.midY()));
    ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, false) && shownFolderLevel() == level; }))
        << "the palette does not come to rest under the open popup";
    ASSERT_TRUE(runUntil([&] { return !root->isAnimating(); })) << "the palette's cells do not come to rest";
    const Rect restingFolder = iconFrames(*root).at(count - 1);
    const Rect restingPopup = platform::qt::appKitRectFromQt(level->window()->geometry());
    EXPECT_NEAR(restingPopup.midX() + level->presentation()->arrowOffset(), restingFolder.midX(), 2)
        << "the arrow points at another item than the folder";
    EXPECT_NEAR(restingPopup.minY() + BubbleMetrics::margin, restingFolder.maxY() + BubbleMetrics::gap, 30);
    (void)test_support::grabSettledScreen("folder_popup_at_rest.png");

    // The first key opens the filter with itself; the next one reaches the field.
    pointer->type("bu");
    ASSERT_TRUE(runUntil([&] {
        level = shownFolderLevel();
        return level && level->folderView()->filterField() &&
               level->folderView()->filterField()->field()->text() == QStringLiteral("bu") &&
               shownNames(*level) == std::vector<std::string>{"Budget.txt"};
    })) << "typing does not filter the popup";
    EXPECT_TRUE(level->folderView()->filterField()->field()->hasFocus()) << "the field has the keyboard";
    test_support::grabSettledScreen("folder_popup_filtered.png");
}

// A second click on the folder closes its popup, which stays closed; a third opens it again.
TEST_F(FolderPopupXvfbTest, ASecondClickOnTheFolderClosesItsPopup) {
    const std::size_t count = seededPalette.items.size();
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(count));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(count - 1)) << "on the folder";
    for (const bool opens : {true, false, true}) {
        SCOPED_TRACE(opens ? "opens" : "closes");
        pointer->press();
        pointer->release();
        ASSERT_TRUE(runUntil([&] { return (shownFolderLevel() != nullptr) == opens; }));
        settle();
        EXPECT_EQ(shownFolderLevel() != nullptr, opens);
        EXPECT_EQ(window->model()->folderContentsItemID().has_value(), opens);
    }
}

TEST_F(FolderPopupXvfbTest, TheOpenPopupFollowsItsFolderAndSaysSoWhenTheFolderGoesAway) {
    const std::size_t count = seededPalette.items.size();
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(count));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(count - 1)) << "on the folder";
    pointer->press();
    pointer->release();
    views::FolderContentsLevelWidget* level = nullptr;
    ASSERT_TRUE(runUntil([&] {
        level = shownFolderLevel();
        return level && shownNames(*level).size() == 3;
    })) << "no popup shows the folder";

    std::ofstream(*folderItem / "Agenda.txt") << "agenda";
    ASSERT_TRUE(runUntil([&] {
        level = shownFolderLevel();
        return level && shownNames(*level).size() == 4;
    })) << "a file added to the open folder does not show";
    EXPECT_EQ(shownNames(*level).front(), "Agenda.txt");

    std::filesystem::remove_all(*folderItem);
    ASSERT_TRUE(runUntil([&] {
        level = shownFolderLevel();
        return level && level->folderView()->statusView() &&
               level->folderView()->statusView()->text() == QStringLiteral("The folder doesn’t exist.");
    })) << "the popup of a folder that went away does not say so";
    EXPECT_TRUE(shownNames(*level).empty()) << "no rows of a folder that is gone";
    test_support::grabSettledScreen("folder_popup_gone.png");
}

} // namespace
} // namespace zelmar::app
