#include "platform/ui/menu.h"

#include <gtest/gtest.h>

namespace zelmar::platform {
namespace {

TEST(Menu, HoldsItsItemsInOrderAndFindsThem) {
    Menu menu("Palette");
    menu.addItem(MenuItem::make("Open")).tag = 1;
    menu.addItem(MenuItem::separator());
    menu.insertItem(MenuItem::sectionHeader("Items"), 0);
    menu.addItem(MenuItem::make("Remove")).tag = 2;

    ASSERT_EQ(menu.numberOfItems(), 4u);
    EXPECT_TRUE(menu.item(0)->isSectionHeader());
    EXPECT_TRUE(menu.item(2)->isSeparator());
    EXPECT_EQ(menu.itemWithTag(2)->title, "Remove");
    EXPECT_EQ(menu.itemWithTitle("Open"), menu.item(1));
    EXPECT_EQ(menu.indexOf(*menu.item(3)), 3u);
    EXPECT_EQ(menu.itemWithTag(7), nullptr);
    EXPECT_EQ(menu.item(9), nullptr);

    menu.removeItem(0);
    menu.removeItem(9);
    EXPECT_EQ(menu.item(0)->title, "Open");
    MenuItem stranger;
    EXPECT_EQ(menu.indexOf(stranger), std::nullopt);
    menu.removeAllItems();
    EXPECT_EQ(menu.numberOfItems(), 0u);
}

TEST(MenuItem, OnlyEnabledActionItemsWithoutSubmenuAreChoosable) {
    auto plain = MenuItem::make("Open");
    auto disabled = MenuItem::make("Open");
    disabled->enabled = false;
    auto parent = MenuItem::make("Open With");
    parent->submenu = std::make_shared<Menu>();
    EXPECT_TRUE(plain->isChoosable());
    EXPECT_FALSE(disabled->isChoosable());
    EXPECT_FALSE(parent->isChoosable());
    EXPECT_FALSE(MenuItem::separator()->isChoosable());
    EXPECT_FALSE(MenuItem::sectionHeader("Items")->isChoosable());
}

} // namespace
} // namespace zelmar::platform
