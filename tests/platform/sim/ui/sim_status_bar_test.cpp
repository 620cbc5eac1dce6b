/*
 * Puts items into the simulated status bar, clicks them, and checks whether the action or an
 * attached menu answers. Clicks come from the scripted user by item index or from performClick on
 * the button. Both run to their end before they return, so results are read directly afterwards.
 */
#include "platform/sim/desktop_scene.h"
#include "platform/sim/ui/world_user_interface.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

using SimStatusBarTest = SimWorldTest;

constexpr std::uint64_t kOption = 0x80000;

TEST_F(SimStatusBarTest, ClicksSendTheActionForTheButtonsAskedFor) {
    auto item = host.statusBar->addItem();
    StatusItemButton* button = item->button();
    ASSERT_NE(button, nullptr);
    std::vector<StatusItemClick> clicks;
    // The second argument names the mouse buttons that send the action. The click reaches it
    // unchanged, modifier flags included, and performClick sends a default StatusItemClick.
    button->setAction([&](const StatusItemClick& click) { clicks.push_back(click); }, {.left = true, .right = true});
    button->setAccessibilityLabel("Zelmar Vek");

    const StatusItemClick optionClick{StatusItemClick::Button::left, kOption};
    const StatusItemClick rightClick{StatusItemClick::Button::right, 0};
    EXPECT_TRUE(world->ui().clickStatusItem(0, optionClick));
    EXPECT_TRUE(world->ui().clickStatusItem(0, rightClick));
    button->performClick();
    EXPECT_EQ(clicks, (std::vector<StatusItemClick>{optionClick, rightClick, StatusItemClick{}}));
    EXPECT_EQ(button->accessibilityLabel(), "Zelmar Vek");

    // Setting the action again with default buttons drops the right one, so the count stays at
    // three.
    button->setAction([&](const StatusItemClick& click) { clicks.push_back(click); }, {});
    world->ui().clickStatusItem(0, rightClick);
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(SimStatusBarTest, AnAttachedMenuOpensBelowTheItemInsteadOfTheAction) {
    auto item = host.statusBar->addItem();
    int actions = 0;
    item->button()->setAction([&](const StatusItemClick&) { ++actions; }, {});
    auto menu = std::make_shared<Menu>("Zelmar");
    bool chose = false;
    menu->addItem(MenuItem::make("Settings…", [&] { chose = true; }));
    item->setMenu(menu);
    world->ui().chooseMenuItem({"Settings…"});

    // The menu opens, takes the scripted choice and closes within this call.
    item->button()->performClick();

    EXPECT_TRUE(chose);
    EXPECT_EQ(actions, 0);
    const Rect primary = host.screens->screens().front().frame;
    const Rect shown = world->ui().shownMenus().back().frame;
    // The menu's top edge lies 24 points below the top of the screen.
    EXPECT_EQ(shown.maxY(), primary.maxY() - 24);
    EXPECT_EQ(shown.minX(), menuBarStatusItemFrame(primary, 0).minX()) << "at the item's left edge";
}

TEST_F(SimStatusBarTest, AnItemMayComeWithoutAButtonAndRemovedItemsLeaveTheBar) {
    // The fault makes the next addItem return an item whose button is null; the addItem after it
    // works again. Callers have to check button() before use, and such an item can still be
    // removed.
    world->faults().on("StatusBar.addItem");
    auto broken = host.statusBar->addItem();
    EXPECT_EQ(broken->button(), nullptr);
    host.statusBar->removeItem(*broken);

    auto item = host.statusBar->addItem();
    ASSERT_NE(item->button(), nullptr);
    EXPECT_EQ(world->ui().statusItems().size(), 1u);
    host.statusBar->removeItem(*item);
    // The test still holds the item, but removing it took its button away.
    EXPECT_EQ(item->button(), nullptr);
    EXPECT_TRUE(world->ui().statusItems().empty());
    EXPECT_FALSE(world->ui().clickStatusItem(0));
}

} // namespace
} // namespace zelmar::platform::sim
