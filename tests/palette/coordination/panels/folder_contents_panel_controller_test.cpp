/*
 * Drives the folder popup's controller through a simulated desktop: show() opens a root level,
 * view actions and key events open, replace or close levels, and the tests read back windows,
 * sessions and presentations. Folder reads run on a manual executor and delays on a manual clock,
 * so nothing loads until the executor runs and no delay ends until the clock is advanced. Held
 * folders stand for slow reads. The dismissals counter tells a popup that dismissed itself from
 * one that only changed its levels.
 */
#include "palette/coordination/panels/folder_contents_panel_controller.h"

#include "support/palette/coordination/folder_popup_services.h"
#include "support/palette/coordination/folder_session_fixture.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/sim_application.h"
#include "platform/sim/ui/world_user_interface.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {
namespace {

using namespace std::chrono_literals;

// The popup of a palette at the bottom of a 1440 × 900 display, over folder "/Work".
class LineHeight20 final : public platform::TextMeasurement {
public:
    std::size_t suggestLineBreak(const platform::SystemFont&, std::u16string_view, std::size_t, double) const override {
        return 1;
    }
    double width(const platform::SystemFont&, std::u16string_view) const override { return 0; }
    // Answers 20 for every font, so two lines of a name take 40 points.
    double lineHeight(const platform::SystemFont&) const override { return 20; }
};

class FolderContentsPanelControllerTest : public platform::sim::SimWorldTest {
protected:
    // The base fixture goes first because makeController() builds on its host, executor and clock.
    void SetUp() override {
        SimWorldTest::SetUp();
        makeController({});
    }

    // Can be called again after SetUp() to replace the parent window and the controller, as long
    // as that happens before show().
    void makeController(FolderContentsIconGridMetrics iconGrid) {
        folders.list("/Work", {FolderSessions::entry("/Work/Apps", true), FolderSessions::entry("/Work/b.txt", false),
                               FolderSessions::entry("/Work/c.txt", false)});
        folders.list("/Work/Apps", {FolderSessions::entry("/Work/Apps/Mail.app", false)});
        parent = std::make_unique<platform::RegisteredWindow>(*host.windowRegistry);
        parent->setFrame(Rect(500, 0, 400, 80));
        parent->orderFront();
        FolderContentsPanelController::Services services =
            test_support::folderPopupServices(host, executor, clock, [this] {
                // Called by the controller when it needs a view for a level. viewOf() relies on
                // this being the concrete type.
                return std::make_unique<RegisteredFolderContentsLevelView>(*host.windowRegistry);
            });
        // Has to be set before the services are moved into create().
        services.iconGridMetrics = iconGrid;
        controller = FolderContentsPanelController::create(std::move(services));
        controller->onDismiss = [this] { ++dismissals; };
    }

    // The item's rectangle spans 10 to 70 vertically, and the placement checks count from that top
    // edge. The popup is not visible on return: the executor or the clock has to run first.
    void show(const std::shared_ptr<FolderContentsSession>& session,
              FolderContentsStyle style = FolderContentsStyle::list) {
        controller->show(session, style, *parent, PaletteEdge::bottom, Rect(600, 10, 60, 60), Rect(0, 60, 1440, 815),
                         100);
    }

    // Looks the level up afresh on each call, so a test sees the current levels after some were
    // opened, closed or replaced.
    FolderContentsPanelController::Level& level(std::size_t index) { return *controller->levels().at(index); }
    // The cast holds because the factory in makeController() creates no other kind of view.
    RegisteredFolderContentsLevelView& viewOf(std::size_t index) {
        return static_cast<RegisteredFolderContentsLevelView&>(*level(index).view);
    }

    platform::InputEvent key(std::uint16_t code) {
        platform::InputEvent event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        return event;
    }

    // The text is copied into characters first and moved only afterwards; the other order would
    // leave characters without its text. Every typed event has key code 0, so its text and
    // modifiers are what tell it apart.
    platform::InputEvent typed(std::string characters, platform::ModifierFlags modifiers = {}) {
        platform::InputEvent event = key(0);
        event.characters = characters;
        event.charactersIgnoringModifiers = std::move(characters);
        event.modifierFlags = modifiers;
        return event;
    }

    FolderSessions folders{executor};
    // Members are destroyed in reverse order, so the fixture lets go of the controller while this
    // window and the folders still exist.
    std::unique_ptr<platform::RegisteredWindow> parent;
    std::shared_ptr<FolderContentsPanelController> controller;
    int dismissals = 0;
};

TEST_F(FolderContentsPanelControllerTest, AFastFolderIsShownOnceFilledBesideItsItem) {
    const auto session = folders.session("/Work");
    show(session);
    // The level and its view exist at once, but the window stays hidden until there is something
    // to show.
    EXPECT_TRUE(controller->isWaitingForFirstPresentation());
    EXPECT_FALSE(viewOf(0).window().isVisible());
    executor.runUntilIdle();
    EXPECT_FALSE(controller->isWaitingForFirstPresentation());
    EXPECT_TRUE(viewOf(0).window().isVisible());
    EXPECT_TRUE(viewOf(0).isKey());
    // Three rows and two footer rows, above the item with the arrow below.
    EXPECT_EQ(level(0).presentation()->contentSize(), (Size{180, 67 + 3 * 28 + 12}));
    EXPECT_EQ(level(0).presentation()->arrowEdge(), BubbleArrowEdge::bottom);
    // The item's top edge is at 10 + 60 = 70, so the frame starts at 69 and overlaps the item by
    // one point.
    EXPECT_EQ(viewOf(0).window().frame().minY(), 70 + 3 - 4);
}

TEST_F(FolderContentsPanelControllerTest, ASlowFolderIsShownInItsLoadingStateAfterTheDelay) {
    // Must exist before the popup is shown, so that the cancellation message further down is
    // captured.
    const LogCapture log;
    folders.hold("/Work");
    const auto session = folders.session("/Work");
    show(session);
    // Runs the work that is ready but leaves the clock alone, so the delay has not passed and the
    // window stays hidden.
    executor.runUntilIdle();
    EXPECT_FALSE(viewOf(0).window().isVisible());
    clock.advance(500ms, executor);
    EXPECT_TRUE(viewOf(0).window().isVisible());
    EXPECT_EQ(level(0).presentation()->contentSize().height, 67 + 141) << "the loading placeholder";

    // Closing while a second popup waits logs the cancellation and shows nothing.
    controller->close();
    // The folder is still held, so this popup is waiting when it is closed.
    show(folders.session("/Work"));
    controller->close();
    executor.runUntilIdle();
    EXPECT_EQ(log.messages("windows").back(), "Canceled pending folder loading presentation");
    // Lets the held reads finish after the popup is gone, so no work is left pending when the
    // fixture is torn down.
    folders.release();
    executor.runUntilIdle();
}

TEST_F(FolderContentsPanelControllerTest, AHugeFolderIsShownWithItsFirstRowsBeforeTheDelayEnds) {
    // With the second argument the hold lets the first row through before it stops, which is why
    // one 28-point row is counted below.
    folders.hold("/Work", true);
    const auto session = folders.session("/Work");
    show(session);
    // The clock is never advanced in this test, so it is the arriving row and not the delay that
    // makes the window visible.
    executor.runUntilIdle();
    ASSERT_TRUE(session->isLoading());
    EXPECT_FALSE(controller->isWaitingForFirstPresentation());
    EXPECT_TRUE(viewOf(0).window().isVisible()) << "shown as its first rows arrive";
    EXPECT_EQ(level(0).presentation()->contentSize().height, 67 + 28 + 12) << "sized for the rows read so far";
    folders.release();
    executor.runUntilIdle();
    // Once the rest arrives the popup grows from one row to three, from 107 to 163 points.
    EXPECT_EQ(level(0).presentation()->contentSize().height, 67 + 3 * 28 + 12);
}

TEST_F(FolderContentsPanelControllerTest, TheSameSessionIsReplacedInPlaceAndAnotherOneClosesThePopupFirst) {
    const auto session = folders.session("/Work");
    show(session);
    executor.runUntilIdle();
    const platform::WindowNumber root = viewOf(0).window().windowNumber();
    // The same session keeps its window, so the window number must not change.
    show(session);
    EXPECT_EQ(viewOf(0).window().windowNumber(), root);
    // A new session object closes the open popup first, even though it names the same folder.
    show(folders.session("/Work"));
    EXPECT_NE(viewOf(0).window().windowNumber(), root);
    EXPECT_EQ(session->accessLease(), nullptr) << "the closed popup's folder gave up its access";
}

TEST_F(FolderContentsPanelControllerTest, AListSubfolderOpensANestedLevelAtItsRowAndTheSameOneIsKept) {
    show(folders.session("/Work"));
    executor.runUntilIdle();
    const FolderContentsEntry apps = FolderSessions::entry("/Work/Apps", true);
    // The view reports where the row lies, and the nested level is placed from that. The row's y
    // counts down from the top of the view, while window frames count upwards.
    viewOf(0).actions.entryFrame(apps.url, Rect(4, 4, 172, 28));
    viewOf(0).actions.disclose(apps);
    executor.runUntilIdle();
    ASSERT_EQ(controller->levels().size(), 2U);
    EXPECT_FALSE(level(1).presentation()->showsFooterActions());
    EXPECT_FALSE(level(1).presentation()->arrowEdge().has_value());
    // The nested level becomes the active one, which is why the Left key further down closes it
    // and not the root.
    EXPECT_EQ(controller->activeLevel(), 1U);
    const Rect rootFrame = viewOf(0).window().frame();
    // The nested window overlaps its parent by 8 points.
    EXPECT_EQ(viewOf(1).window().frame().minX(), rootFrame.maxX() - 8);
    EXPECT_EQ(viewOf(1).window().frame().maxY(), rootFrame.maxY() - 4 + 10) << "10 points above its row";
    const platform::WindowNumber nested = viewOf(1).window().windowNumber();
    // Disclosing the folder that is already open must keep its window instead of building a new
    // one.
    viewOf(0).actions.disclose(apps);
    EXPECT_EQ(viewOf(1).window().windowNumber(), nested);

    EXPECT_TRUE(controller->handleKeyDown(key(123)));
    EXPECT_EQ(controller->levels().size(), 1U) << "Left closes the nested level";
}

TEST_F(FolderContentsPanelControllerTest, TheSortMenuFlipsOrChangesTheSortAndReturnsToItsLevel) {
    const auto session = folders.session("/Work");
    show(session);
    executor.runUntilIdle();
    // The sort menu opens as a level of its own above the list.
    viewOf(0).actions.sortMenu();
    ASSERT_EQ(controller->levels().size(), 2U);
    EXPECT_TRUE(level(1).isSortMenu);
    // The menu shares the list's session, so a choice made in it changes the sort of the list
    // below.
    EXPECT_EQ(level(1).session(), session);
    EXPECT_TRUE(level(0).presentation()->isSortMenuSelected());
    EXPECT_EQ(level(1).presentation()->contentSize(), (Size{200, 219}));
    // This choice closes level 1, so the checks that follow look only at the session and level 0.
    viewOf(1).actions.selectSortOption(FolderContentsSortOption::reverse());
    EXPECT_TRUE(session->sortState().settings().isReversed);
    EXPECT_EQ(controller->levels().size(), 1U);
    EXPECT_TRUE(viewOf(0).isKey());
}

TEST_F(FolderContentsPanelControllerTest, IconLevelsOpenSubfoldersInPlaceAndGoBack) {
    const auto session = folders.session("/Work");
    show(session, FolderContentsStyle::icons);
    executor.runUntilIdle();
    const FolderContentsEntry apps = FolderSessions::entry("/Work/Apps", true);
    // An icon level swaps its content and adds no second level, so the subfolder is found at index
    // 0 again.
    viewOf(0).actions.open(apps);
    executor.runUntilIdle();
    EXPECT_EQ(level(0).session()->url(), apps.url);
    EXPECT_EQ(level(0).presentation()->parentFolderTitle(), std::optional<std::string>("Work"));
    viewOf(0).actions.back();
    // Going back restores the same session object, not a new one for the same path.
    EXPECT_EQ(level(0).session(), session);
    // Entering a folder stays inside the popup and is not passed on to the file operations.
    EXPECT_TRUE(folders.opened.empty());
}

// While a level shows a subfolder, nothing watches its folder: what changed there shows on return.
TEST_F(FolderContentsPanelControllerTest, AnIconLevelGoneBackToReadsItsFolderAgain) {
    show(folders.session("/Work"), FolderContentsStyle::icons);
    executor.runUntilIdle();
    ASSERT_EQ(folders.reads("/Work"), 1);
    viewOf(0).actions.open(FolderSessions::entry("/Work/Apps", true));
    executor.runUntilIdle();
    // Changes the folder while its subfolder is on show, then announces it. The read count has to
    // stay at 1.
    folders.list("/Work", {FolderSessions::entry("/Work/Apps", true), FolderSessions::entry("/Work/new.txt", false)});
    folders.change("/Work");
    EXPECT_EQ(folders.reads("/Work"), 1) << "the parent is not watched meanwhile";

    viewOf(0).actions.back();
    // The second read is queued by going back and happens only when the executor runs.
    executor.runUntilIdle();
    EXPECT_EQ(folders.reads("/Work"), 2);
    std::vector<std::string> shown;
    for (const FolderContentsEntry& entry : level(0).session()->refreshSearchResult().entries()) {
        shown.push_back(entry.name);
    }
    // The new listing has replaced the old one: b.txt and c.txt are gone.
    EXPECT_EQ(shown, (std::vector<std::string>{"Apps", "new.txt"}));
}

TEST_F(FolderContentsPanelControllerTest, IconLevelsAreSizedWithTheGridMetricsTheyWereGiven) {
    // Names set 20 points a line: a 40-point name area, so cells of 112 points instead of 104.
    const FolderContentsIconGridMetrics tall = FolderContentsIconGridMetrics::measured(LineHeight20());
    // Replaces the controller that SetUp() built with default metrics.
    makeController(tall);
    show(folders.session("/Work"), FolderContentsStyle::icons);
    executor.runUntilIdle();
    const Size size = level(0).presentation()->contentSize();
    const int columns = level(0).presentation()->columnCount();
    EXPECT_EQ(columns, 2);
    // Three entries and the footer's row of actions: two rows.
    EXPECT_EQ(size, tall.contentSize(4, columns));
    // Spelled out in numbers as well, 276 points: the default metrics would give 50 + 2 * 104 + 2
    // = 260.
    EXPECT_EQ(size.height, 50 + 2 * 112 + 2);
}

TEST_F(FolderContentsPanelControllerTest, OpeningAFileOpensItThroughTheFileOperationsAndDismisses) {
    show(folders.session("/Work"));
    executor.runUntilIdle();
    // Opening and dismissing both happen within this call, so the checks need no further run of
    // the executor.
    viewOf(0).actions.open(FolderSessions::entry("/Work/b.txt", false));
    EXPECT_EQ(folders.opened, std::vector<std::string>{"/Work/b.txt"});
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(FolderContentsPanelControllerTest, ClicksOutsideDismissUnlessThePaletteTakesThemOrAMenuTracks) {
    show(folders.session("/Work"));
    executor.runUntilIdle();
    platform::InputEvent click;
    click.type = platform::EventType::leftMouseDown;
    click.windowNumber = viewOf(0).window().windowNumber();
    // A returned event goes on to its window, while an empty result means the click was used up
    // here.
    EXPECT_TRUE(controller->handleLocalEvent(click).has_value());
    EXPECT_TRUE(controller->isOpen()) << "a click in the popup itself";

    // Returning true claims the click for the palette, which both swallows it and keeps the popup
    // open.
    controller->onParentMouseDown = [](const platform::InputEvent&) { return true; };
    click.windowNumber = parent->windowNumber();
    EXPECT_FALSE(controller->handleLocalEvent(click).has_value()) << "the palette took it";
    EXPECT_TRUE(controller->isOpen());

    // While a menu tracks, a click elsewhere must not close the popup.
    controller->setMenuTracking(true);
    controller->handleGlobalMouseDown();
    EXPECT_TRUE(controller->isOpen());
    controller->setMenuTracking(false);
    // Window number 0 matches neither the popup nor the palette, so this counts as a click
    // outside.
    click.windowNumber = 0;
    EXPECT_TRUE(controller->handleLocalEvent(click).has_value()) << "the click still reaches its window";
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(FolderContentsPanelControllerTest, TheKeyboardMovesOverTheRowsAndEscapeFirstLeavesTheFilter) {
    show(folders.session("/Work"));
    executor.runUntilIdle();
    // Nothing is selected yet, so the first press lands on row 0.
    EXPECT_TRUE(controller->handleKeyDown(key(125)));
    EXPECT_EQ(controller->selectedRowIndex(level(0)), 0);
    // Jumps to the last row. The three entries are rows 0 to 2, the sort row is 3 and the folder's
    // own row is 4.
    EXPECT_TRUE(controller->handleKeyDown(key(119)));
    EXPECT_EQ(controller->selectedRowIndex(level(0)), 4) << "the Open in Finder row";
    // The folder's own row is stored as a selection of the folder's URL, which no entry in the
    // list has.
    EXPECT_EQ(level(0).presentation()->selectedURL(), level(0).session()->url());
    // One row up from 4 is the sort row, which has no URL and is marked by a flag instead.
    EXPECT_TRUE(controller->handleKeyDown(key(126)));
    EXPECT_TRUE(level(0).presentation()->isSortMenuSelected());

    // Sets up an open filter with the focus in it, so that the first Escape has something to leave
    // before the second one closes the popup.
    level(0).session()->setIsSearchVisible(true);
    level(0).presentation()->setIsFilterFocused(true);
    EXPECT_TRUE(controller->handleKeyDown(key(53)));
    EXPECT_TRUE(controller->isOpen());
    EXPECT_FALSE(level(0).session()->isSearchVisible());
    EXPECT_TRUE(controller->handleKeyDown(key(53)));
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(FolderContentsPanelControllerTest, TypingOpensTheFilterAndTheKeysReachItsEditorInTheOrderTyped) {
    show(folders.session("/Work"));
    executor.runUntilIdle();
    using platform::ModifierFlags;
    // Key events that must neither be handled nor open the filter. The page down case carries text
    // too, so having characters is not enough.
    struct Refused {
        const char* name;
        platform::InputEvent event;
    };
    const Refused refused[] = {
        {"command", typed("b", ModifierFlags{ModifierFlags::command})},
        {"control", typed("b", ModifierFlags{ModifierFlags::control})},
        {"page down", typed("\xEF\x9C\xAD")},
        {"no text", typed("")},
    };
    // All cases use the same popup, which works because each of them has to leave the filter
    // closed.
    for (const Refused& test : refused) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(controller->handleKeyDown(test.event));
        EXPECT_FALSE(level(0).session()->isSearchVisible());
    }

    // The first character opens the filter before its editor exists, so this key and the next two
    // are kept in order until the editor is ready.
    ASSERT_TRUE(controller->handleKeyDown(typed("b")));
    EXPECT_TRUE(level(0).session()->isSearchVisible());
    EXPECT_TRUE(level(0).presentation()->isFilterFocused());
    EXPECT_TRUE(controller->handleKeyDown(typed(".")));
    // A key without text is kept as well. Were it dropped or handled at once, the editor would end
    // up with different text.
    EXPECT_TRUE(controller->handleKeyDown(key(51)));
    EXPECT_TRUE(viewOf(0).interpretedFilterKeys.empty()) << "no editor yet";

    viewOf(0).actions.filterEditorReady();
    EXPECT_TRUE(viewOf(0).interpretedFilterKeys.empty()) << "handed over on a later main turn";
    // The later turn on which the kept keys are handed to the editor.
    executor.runUntilIdle();
    ASSERT_EQ(viewOf(0).interpretedFilterKeys.size(), 3U);
    EXPECT_EQ(viewOf(0).interpretedFilterKeys[0].characters, "b");
    EXPECT_EQ(viewOf(0).interpretedFilterKeys[1].characters, ".");
    EXPECT_EQ(viewOf(0).interpretedFilterKeys[2].keyCode, 51);
    EXPECT_TRUE(level(0).pendingFilterEvents.empty());
    // False leaves the event to the editor. Handling it here too would enter the character twice.
    EXPECT_FALSE(controller->handleKeyDown(typed("x"))) << "the editor takes what is typed from now on";

    // Escape is still handled by the controller while the editor has the focus, and it closes only
    // the filter.
    EXPECT_TRUE(controller->handleKeyDown(key(53)));
    EXPECT_FALSE(level(0).session()->isSearchVisible());
    EXPECT_TRUE(controller->isOpen());
}

TEST_F(FolderContentsPanelControllerTest, AMenuTrackingHoldsDismissalBackAndResigningActiveDismisses) {
    show(folders.session("/Work"));
    executor.runUntilIdle();
    platform::Menu menu("Palette");
    // Both calls apply to the next menu, so they come before popUp(). The first clicks while that
    // menu tracks, the second makes it end.
    world->ui().whileNextMenuTracks([this](platform::Menu&) { controller->handleGlobalMouseDown(); });
    world->ui().dismissNextMenu();
    host.menus->popUp(menu, Point(600, 100));
    EXPECT_TRUE(controller->isOpen()) << "a click while the menu tracks";
    // The same click dismisses once the menu has ended, so the tracking state must have been
    // cleared.
    controller->handleGlobalMouseDown();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(dismissals, 1);

    // The controller can be used again after a dismissal, and the counter goes on from 1.
    show(folders.session("/Work"));
    executor.runUntilIdle();
    auto& application = static_cast<platform::sim::SimApplication&>(*host.application);
    // The application has to be active first for resigning to be a change.
    application.becomeActive();
    application.resignActive();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(dismissals, 2);
}

TEST_F(FolderContentsPanelControllerTest, HoveringAListSubfolderCascadesAfterAShortDelay) {
    show(folders.session("/Work"));
    executor.runUntilIdle();
    const FolderContentsEntry apps = FolderSessions::entry("/Work/Apps", true);
    // Hovering opens the nested level at its row too, so the row's frame is reported first.
    viewOf(0).actions.entryFrame(apps.url, Rect(4, 4, 172, 28));
    viewOf(0).actions.hover(apps, true);
    // Stops one millisecond short of the 220 ms delay to pin down its exact length.
    clock.advance(219ms, executor);
    EXPECT_EQ(controller->levels().size(), 1U);
    clock.advance(1ms, executor);
    executor.runUntilIdle();
    EXPECT_EQ(controller->levels().size(), 2U);
    // Closing needs no delay: the cascade is gone before the clock moves again.
    viewOf(0).actions.hover(FolderSessions::entry("/Work/b.txt", false), true);
    EXPECT_EQ(controller->levels().size(), 1U) << "a file row closes the cascade";
}

} // namespace
} // namespace zelmar::test_support
