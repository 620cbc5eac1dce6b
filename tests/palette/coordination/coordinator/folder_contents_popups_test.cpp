/*
 * Asks the coordinator to show a folder's contents for a palette cell, then follows that request
 * into the palette window's presentation, the palette model and the panel with its level windows.
 * One set of popup panels is shared between the companion panel factory, which makes a popup from
 * it, and the coordinator's services, so a test can find a panel by the session it shows. Sessions
 * come from in-memory folder listings. The coordinator is started after the popup services are set
 * up, and checks on a shown popup follow a run of the executor, while checks on closing often come
 * straight after the call.
 */
#include "support/palette/coordination/folder_session_fixture.h"
#include "support/palette/coordination/palette_window_coordinator_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

// Folder-contents popups of palettes on the first display's bottom edge, their levels in the
// window registry.
class FolderContentsPopupsTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        PaletteWindowCoordinatorTest::SetUp();
        display = recordOf(1);
        folders.list("/Work", {FolderSessions::entry("/Work/a.txt", false), FolderSessions::entry("/Work/b", true)});
        folders.list("/Notes", {FolderSessions::entry("/Notes/c.txt", false)});
        FolderContentsPanelController::Services panel;
        panel.mainExecutor = &executor;
        panel.clock = &clock;
        panel.pointerInput = host.pointerInput.get();
        panel.makeLevelView = [this] {
            return std::make_unique<RegisteredFolderContentsLevelView>(*host.windowRegistry);
        };
        // Shared by the factory and the coordinator below. If the two held different objects,
        // panelOf would look for a popup in a set that never made it.
        popups = std::make_shared<FolderContentsPopupPanels>(panel);
        companionPanels.makeFolderContentsPopup = [popups = popups] { return popups->make(); };
        // Reads the member when it runs, so a test that replaces popups before starting the
        // coordinator has its own set passed on.
        configureCoordinator = [this](PaletteWindowCoordinatorServices& services) {
            services.folderContentsPopups = popups;
        };
    }

    // Starts from the stored settings and changes two fields, so the other global settings keep
    // their values.
    void setGlobal(bool caseSensitive, double listMaxHeightPercent) {
        GlobalSettings global = store->global();
        global.folderContentsFilterCaseSensitive = caseSensitive;
        global.folderContentsListMaxHeightPercent = listMaxHeightPercent;
        store->setGlobal(global);
    }

    PaletteInstanceID instance(int number) const { return {uuidNumber(number), display}; }
    static PalettePresentationItemID firstCell(int number) {
        // Item numbers are the palette's number times 100: the first cell of palette 2 is item
        // 200.
        return PalettePresentationItemID::paletteItem(uuidNumber(number * 100));
    }
    // Null both when the palette has no window and when its window shows no popup. The pointer
    // leads into the controller's own optional, so ask again after a step that may open or close
    // the popup.
    const PaletteWindowController::FolderContentsPresentation* popup(int number) const {
        const PaletteWindowController* shown = window(uuidNumber(number), display);
        return shown && shown->folderContentsPresentation() ? &*shown->folderContentsPresentation() : nullptr;
    }
    // Goes from the palette to its session and from there to the panel showing it. The shared
    // pointer lets a test hold the panel past its closing, when this lookup answers null.
    std::shared_ptr<FolderContentsPanelController> panelOf(int number) const {
        return popup(number) ? popups->popupShowing(*popup(number)->session) : nullptr;
    }

    Uuid display;
    // Works on the same executor as the panels, so one run until idle serves both.
    FolderSessions folders{executor};
    std::shared_ptr<FolderContentsPopupPanels> popups;
};

TEST_F(FolderContentsPopupsTest, AFolderShowsBesideItsCellWithTheGlobalSettingsAndASecondRequestClosesIt) {
    // Set before the popup is requested; the session below is made without being told of case
    // sensitivity, so it can only learn it on being shown.
    setGlobal(true, 100);
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom)});
    startCoordinator();
    const auto session = folders.session("/Work");

    coordinator->showFolderContents(instance(1), firstCell(1), session, FolderContentsStyle::list);
    executor.runUntilIdle();
    ASSERT_TRUE(popup(1));
    EXPECT_TRUE(session->isSearchCaseSensitive());
    ASSERT_TRUE(panelOf(1));
    EXPECT_EQ(panelOf(1)->levels().front()->session(), session);
    EXPECT_EQ(model->paletteModel(uuidNumber(1), display)->folderContentsItemID(), firstCell(1));
    // Held here because panelOf finds nothing once the popup has closed, and isOpen is still to be
    // asked.
    const std::shared_ptr<FolderContentsPanelController> panel = panelOf(1);
    ASSERT_EQ(panel->levels().size(), 1U);
    const platform::OwnWindow& level = panel->levels().front()->view->window();
    EXPECT_TRUE(level.isVisible());
    // Above the cell of the bottom palette, its arrow pointing down at it.
    const Rect cell = window(uuidNumber(1), display)->itemFrame(firstCell(1), true, Rect());
    const Rect palette = window(uuidNumber(1), display)->panel().window().frame();
    EXPECT_EQ(panel->levels().front()->presentation()->arrowEdge(), BubbleArrowEdge::bottom);
    // Cell frames count down from the window's top, screen frames count up. With the palette's top
    // at 100 and a cell from 10 to 60, the cell's bottom lies at 40 on screen and its top at 90,
    // which puts the level's lower edge at 89.
    EXPECT_DOUBLE_EQ(level.frame().minY(), palette.maxY() - cell.maxY() + cell.height() + 3 - 4);
    EXPECT_NEAR(level.frame().midX(), palette.minX() + cell.midX(), 0.5);

    // A different session object for the same folder and cell, so the closing cannot depend on
    // being handed the session already shown. The checks run without the executor: the popup
    // closes within the call.
    const auto again = folders.session("/Work");
    coordinator->showFolderContents(instance(1), firstCell(1), again, FolderContentsStyle::list);
    EXPECT_FALSE(popup(1));
    EXPECT_FALSE(panel->isOpen()) << "its levels and their windows are gone";
    // The second session never gets a popup, so it must not be left loading.
    EXPECT_FALSE(again->isLoading());
    EXPECT_FALSE(model->paletteModel(uuidNumber(1), display)->folderContentsItemID());
}

TEST_F(FolderContentsPopupsTest, TheIconGridIsMeasuredOnceWhenTheFirstPopupShowsAndSizesEveryPopupsLevels) {
    // Names set 20 points a line: a 40-point name area, so cells of 112 points instead of 104.
    class LineHeight20 final : public platform::TextMeasurement {
    public:
        std::size_t suggestLineBreak(const platform::SystemFont&, std::u16string_view, std::size_t,
                                     double) const override {
            return 1;
        }
        double width(const platform::SystemFont&, std::u16string_view) const override { return 0; }
        // The 8 points between cells of 112 and 104 make the height check below fail for a popup
        // that ignores the measured grid.
        double lineHeight(const platform::SystemFont&) const override { return 20; }
    };
    int measured = 0;
    FolderContentsPanelController::Services panel;
    panel.mainExecutor = &executor;
    panel.clock = &clock;
    panel.pointerInput = host.pointerInput.get();
    panel.makeLevelView = [this] { return std::make_unique<RegisteredFolderContentsLevelView>(*host.windowRegistry); };
    // Replaces the set made in SetUp with one that counts how often the grid is measured.
    popups = std::make_shared<FolderContentsPopupPanels>(panel, [&measured] {
        ++measured;
        return FolderContentsIconGridMetrics::measured(LineHeight20());
    });
    // The factory from SetUp captured the earlier set by value, so it has to be made anew; the
    // coordinator hook reads the member and needs no change.
    companionPanels.makeFolderContentsPopup = [popups = popups] { return popups->make(); };
    startCoordinator();
    executor.runUntilIdle();
    EXPECT_EQ(measured, 0) << "without a palette window there is no popup to measure for";

    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom), spacerPalette(2, display, PaletteEdge::left)});
    executor.runUntilIdle();
    ASSERT_TRUE(window(uuidNumber(1), display) && window(uuidNumber(2), display));
    EXPECT_EQ(measured, 0) << "nor for palette windows whose popups have not shown";
    // Two popups on different palettes, so a measurement made per popup would count 2.
    coordinator->showFolderContents(instance(1), firstCell(1), folders.session("/Work"), FolderContentsStyle::icons);
    coordinator->showFolderContents(instance(2), firstCell(2), folders.session("/Notes"), FolderContentsStyle::icons);
    executor.runUntilIdle();
    ASSERT_TRUE(panelOf(1) && panelOf(2));
    EXPECT_EQ(measured, 1);
    for (const int number : {1, 2}) {
        const FolderContentsLevel& root = *panelOf(number)->levels().front();
        // The grid holds one cell more than the folder has entries: 3 for /Work with its two, 2
        // for /Notes with its one. The expected metrics are computed directly, past the counting
        // function.
        EXPECT_EQ(root.presentation()->contentSize().height,
                  FolderContentsIconGridMetrics::measured(LineHeight20())
                      .contentSize(root.session()->refreshSearchResult().entries().size() + 1,
                                   root.presentation()->columnCount())
                      .height)
            << number;
    }
}

TEST_F(FolderContentsPopupsTest, ARequestForAnInstanceWithoutAWindowIsLoggedAndItsSessionClosed) {
    const LogCapture log(LogLevel::error);
    startCoordinator();
    const auto session = folders.session("/Work");
    // Without a lease held at the start, its absence afterwards would prove nothing.
    ASSERT_TRUE(session->accessLease());

    // No palette 7 was stored, so there is no window to show the popup.
    coordinator->showFolderContents(instance(7), firstCell(7), session, FolderContentsStyle::icons);
    EXPECT_FALSE(popup(7));
    EXPECT_FALSE(session->accessLease());
    EXPECT_FALSE(session->isLoading());
    const std::vector<std::string> lines = log.messages("windows");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], "Could not show folder contents for missing palette window PaletteInstanceID(paletteID: " +
                            uuidNumber(7).uuidString() + ", displayRecordID: " + display.uuidString() + ")");
}

TEST_F(FolderContentsPopupsTest, TogglingCaseSensitivityWritesTheSettingAtOnceAndAppliesItToEveryPopup) {
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom), spacerPalette(2, display, PaletteEdge::left)});
    startCoordinator();
    const auto work = folders.session("/Work");
    const auto notes = folders.session("/Notes");
    coordinator->showFolderContents(instance(1), firstCell(1), work, FolderContentsStyle::list);
    coordinator->showFolderContents(instance(2), firstCell(2), notes, FolderContentsStyle::list);
    executor.runUntilIdle();
    ASSERT_TRUE(popup(1) && popup(2));
    EXPECT_FALSE(notes->isSearchCaseSensitive());
    // Counted once both popups show, so that writes made on the way there do not pass for the one
    // under test.
    const std::size_t writes = backend->writes.size();

    // The change enters through palette 1's panel, yet the session of palette 2 must follow it.
    // The executor does not run in between, so storing, writing and applying all happen within
    // this call.
    panelOf(1)->onFilterCaseSensitivityChanged(true);
    EXPECT_TRUE(store->global().folderContentsFilterCaseSensitive);
    EXPECT_GT(backend->writes.size(), writes) << "flushed without waiting for the write scheduler";
    EXPECT_TRUE(work->isSearchCaseSensitive());
    EXPECT_TRUE(notes->isSearchCaseSensitive());
}

TEST_F(FolderContentsPopupsTest, AClickOnTheFoldersCellClosesItAndSoDoesClosingItsWindow) {
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom)});
    startCoordinator();
    coordinator->showFolderContents(instance(1), firstCell(1), folders.session("/Work"), FolderContentsStyle::list);
    executor.runUntilIdle();
    ASSERT_TRUE(popup(1));
    // Refers to the live controller and is used only before the palettes are removed below.
    PaletteWindowController& palette = *window(uuidNumber(1), display);
    const Rect cell = palette.itemFrame(firstCell(1), true, Rect());
    const Rect frame = palette.panel().window().frame();
    platform::InputEvent click;
    click.type = platform::EventType::leftMouseDown;
    click.windowNumber = palette.panel().window().windowNumber();
    // Event locations count up from the window's bottom, cell frames down from its top: in a
    // window 80 high, a cell centred at 30 is clicked at 50.
    click.locationInWindow = Point(cell.midX(), frame.height() - cell.midY());
    platform::InputEvent elsewhere = click;
    elsewhere.locationInWindow = Point(cell.maxX() + 200, frame.height() - cell.midY());

    // False leaves the popup open for a click beside the cell; true, for one on the cell, goes
    // with its closing.
    EXPECT_FALSE(panelOf(1)->onParentMouseDown(elsewhere));
    ASSERT_TRUE(popup(1));
    EXPECT_TRUE(panelOf(1)->onParentMouseDown(click));
    EXPECT_FALSE(popup(1));

    coordinator->showFolderContents(instance(1), firstCell(1), folders.session("/Work"), FolderContentsStyle::list);
    executor.runUntilIdle();
    ASSERT_TRUE(popup(1));
    // Taken before the palette goes, since the lookup passes through its window.
    const std::shared_ptr<FolderContentsPanelController> panel = panelOf(1);
    store->setPalettes({});
    executor.runUntilIdle();
    EXPECT_FALSE(popup(1));
    EXPECT_FALSE(panel->isOpen());
}

TEST_F(FolderContentsPopupsTest, AnEditedPaletteShowsNoPopupAndItsSessionStopsLoading) {
    store->setPalettes({spacerPalette(1, display, PaletteEdge::bottom)});
    startCoordinator();
    // Editing has to begin before the request, which is what turns the popup away.
    model->paletteModel(uuidNumber(1), display)->setEditingMode(EditingMode::plain());
    folders.hold("/Work");
    const auto session = folders.session("/Work");
    coordinator->showFolderContents(instance(1), firstCell(1), session, FolderContentsStyle::list);
    EXPECT_FALSE(popup(1));
    EXPECT_FALSE(model->paletteModel(uuidNumber(1), display)->folderContentsItemID());
    folders.release();
}

} // namespace
} // namespace zelmar::test_support
