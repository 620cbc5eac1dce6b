#include "support/app/app_core_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using MainMenuTest = AppCoreTest;

std::vector<std::string> titles(const platform::Menu& menu) {
    std::vector<std::string> shown;
    for (const auto& item : menu.items()) {
        if (!item->isSeparator()) {
            shown.push_back(item->title);
        }
    }
    return shown;
}

TEST_F(MainMenuTest, TheDelegateGivesTheApplicationItsMenuBarWithTheEmptyViewMenuHidden) {
    makeDelegate();
    const std::shared_ptr<platform::Menu> main = host.application->mainMenu();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->numberOfItems(), 3u);
    executor.runUntilIdle();

    const platform::MenuItem& application = *main->item(0);
    EXPECT_FALSE(application.isHidden);
    EXPECT_EQ(titles(*application.submenu),
              (std::vector<std::string>{"About Zelmar Vek Dev", "Settings…", "Palettes…", "Quit Zelmar Vek"}))
        << "the help command has the Help menu";
    EXPECT_EQ(main->item(1)->title, "View");
    EXPECT_TRUE(main->item(1)->isHidden) << "it holds only the full-screen command";
    EXPECT_EQ(main->item(2)->title, "Help");
    EXPECT_FALSE(main->item(2)->isHidden);
    EXPECT_EQ(titles(*main->item(2)->submenu), std::vector<std::string>{"Zelmar Vek Help"});

    delegate.reset();
    EXPECT_EQ(host.application->mainMenu(), nullptr) << "its commands reached the delegate";
}

} // namespace
} // namespace zelmar::app
