/*
 * Drives MenuBarVisibilityController against a small in-memory main menu and checks when it hides
 * top-level items whose submenus hold nothing but separators and the full-screen command. Menu
 * changes merely queue work on a ManualExecutor, so the tests edit a menu, run the executor until
 * idle and then read isHidden from the main menu's items. The controller gets the main menu
 * through a callback bound to currentMainMenu, which lets a test withhold the menu.
 */
#include "app/core/menu_bar/menu_bar_visibility_controller.h"

#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using platform::Menu;
using platform::MenuItem;

// Carries the full-screen action name besides its title. Together with separators it leaves a menu
// counting as empty in the tests below, whereas an ordinary command such as "Show Sidebar" does
// not.
std::shared_ptr<MenuItem> fullScreenCommand() {
    auto item = MenuItem::make("Enter Full Screen");
    item->actionName = platform::kToggleFullScreenAction;
    return item;
}

std::shared_ptr<MenuItem> topLevel(const std::string& title, std::shared_ptr<Menu> submenu) {
    auto item = MenuItem::make(title);
    item->submenu = std::move(submenu);
    return item;
}

// A main menu with an application menu, a View menu holding only what the window toolkit adds, and
// a Help menu.
class MenuBarVisibilityControllerTest : public ::testing::Test {
protected:
    MenuBarVisibilityControllerTest() {
        appMenu->addItem(MenuItem::make("Settings…"));
        viewMenu->addItem(MenuItem::separator());
        viewMenu->addItem(fullScreenCommand());
        viewMenu->addItem(MenuItem::separator());
        helpMenu->addItem(MenuItem::make("Zelmar Vek Help"));
        mainMenu->addItem(topLevel("Zelmar Vek", appMenu));
        mainMenu->addItem(topLevel("View", viewMenu));
        mainMenu->addItem(topLevel("Help", helpMenu));
    }

    void create() {
        // The callback reads currentMainMenu whenever it is called, so a test that wants no main
        // menu must clear that field before it calls create(). A second create() replaces the
        // controller made by the first.
        controller = MenuBarVisibilityController::create([this] { return currentMainMenu; }, main);
    }
    // Looks in mainMenu rather than currentMainMenu, so it still answers while the controller is
    // given no menu. The title must exist, because the lookup's result is dereferenced unchecked.
    bool isHidden(const std::string& title) const { return mainMenu->itemWithTitle(title)->isHidden; }

    ManualExecutor main;
    std::shared_ptr<Menu> appMenu = std::make_shared<Menu>("Zelmar Vek");
    std::shared_ptr<Menu> viewMenu = std::make_shared<Menu>("View");
    std::shared_ptr<Menu> helpMenu = std::make_shared<Menu>("Help");
    std::shared_ptr<Menu> mainMenu = std::make_shared<Menu>();
    // Must stay below mainMenu, since members are initialized in declaration order and this one
    // copies that pointer.
    std::shared_ptr<Menu> currentMainMenu = mainMenu;
    std::shared_ptr<MenuBarVisibilityController> controller;
};

TEST_F(MenuBarVisibilityControllerTest, AViewMenuOfOnlySeparatorsAndFullScreenHidesAndShowsAgainOnceItGainsAnItem) {
    create();
    EXPECT_FALSE(isHidden("View")) << "the first update runs at the next turn, not inside creation";
    main.runUntilIdle();
    EXPECT_TRUE(isHidden("View"));
    EXPECT_FALSE(isHidden("Zelmar Vek"));
    EXPECT_FALSE(isHidden("Help"));

    viewMenu->addItem(MenuItem::make("Show Sidebar"));
    main.runUntilIdle();
    EXPECT_FALSE(isHidden("View"));

    // The constructor left three items at indices 0 to 2, so the added command sits at 4 - 1 = 3
    // and its removal restores the starting menu.
    viewMenu->removeItem(viewMenu->numberOfItems() - 1);
    main.runUntilIdle();
    EXPECT_TRUE(isHidden("View"));

    // An item changed in place counts too: a separator that becomes a command.
    viewMenu->item(0)->kind = MenuItem::Kind::action;
    viewMenu->itemDidChange(0);
    main.runUntilIdle();
    EXPECT_FALSE(isHidden("View"));
}

TEST_F(MenuBarVisibilityControllerTest, AMenuHiddenByAnotherPartStaysHiddenAndMenusWithoutSubmenuAreLeftAlone) {
    mainMenu->itemWithTitle("Help")->isHidden = true;
    auto plain = MenuItem::make("Plain");
    mainMenu->addItem(plain);
    auto empty = topLevel("Empty", std::make_shared<Menu>("Empty"));
    mainMenu->addItem(empty);
    create();
    main.runUntilIdle();
    EXPECT_TRUE(isHidden("Help")) << "it has items, but this controller did not hide it";
    EXPECT_FALSE(plain->isHidden);
    EXPECT_TRUE(empty->isHidden) << "a submenu with no items counts as empty";

    // Help loses its items and gains them back: it was never recorded as hidden here.
    helpMenu->removeAllItems();
    // This turn must run while Help is empty. Without it the removal and the addition would fall
    // into one update, and the controller would never see the empty menu.
    main.runUntilIdle();
    helpMenu->addItem(MenuItem::make("Zelmar Vek Help"));
    main.runUntilIdle();
    EXPECT_TRUE(isHidden("Help"));

    // A new top-level menu is watched from then on.
    auto window = std::make_shared<Menu>("Window");
    mainMenu->addItem(topLevel("Window", window));
    main.runUntilIdle();
    EXPECT_TRUE(isHidden("Window"));
    window->addItem(MenuItem::make("Minimize"));
    main.runUntilIdle();
    EXPECT_FALSE(isHidden("Window"));
}

TEST_F(MenuBarVisibilityControllerTest, ManyChangesBeforeTheNextTurnCauseOneUpdateAndOtherMenusNone) {
    create();
    main.runUntilIdle();

    viewMenu->addItem(MenuItem::make("Show Sidebar"));
    helpMenu->addItem(MenuItem::make("Release Notes"));
    mainMenu->itemDidChange(0);
    // Three changes, in two submenus and in the main menu itself, share a single queued update.
    EXPECT_EQ(main.pendingCount(), 1u);
    main.runUntilIdle();
    EXPECT_FALSE(isHidden("View"));

    // A menu further down, or one outside the main menu, is not the main menu's business.
    auto nested = std::make_shared<Menu>("Recent");
    auto outside = std::make_shared<Menu>("Elsewhere");
    appMenu->addItem(topLevel("Recent", nested));
    // Adding the nested menu changes the application menu, so that update is drained first.
    // Otherwise it would still be pending when the count is compared with 0.
    main.runUntilIdle();
    nested->addItem(MenuItem::make("Document"));
    outside->addItem(MenuItem::make("Other"));
    controller->menuDidChange(*outside);
    EXPECT_EQ(main.pendingCount(), 0u);
}

TEST_F(MenuBarVisibilityControllerTest, WithoutAMainMenuNothingHappensAndAGoneControllerLeavesItsTurnEmpty) {
    currentMainMenu = nullptr;
    create();
    main.runUntilIdle();
    controller->menuDidChange(*mainMenu);
    EXPECT_EQ(main.pendingCount(), 0u);
    EXPECT_FALSE(isHidden("View"));

    currentMainMenu = mainMenu;
    create();
    // The first update is still queued here. Had it run, View would be hidden, so a visible View
    // shows that the turn did nothing.
    controller.reset();
    main.runUntilIdle();
    EXPECT_FALSE(isHidden("View"));
    EXPECT_EQ(mainMenu->didChangeItems().connectionCount(), 0u) << "a gone controller listens no more";
}

} // namespace
} // namespace zelmar::app
