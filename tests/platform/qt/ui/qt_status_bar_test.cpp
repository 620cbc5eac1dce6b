/*
 * Drives a status bar item through Qt's tray icon, emitting the icon's activated signal by hand in
 * place of real clicks. The bar takes a callable that answers whether there is a tray, so each
 * test picks its case whatever the desktop offers. Menus that the item opens land in a recording
 * fake, which lets a test tell a sent action from an opened menu.
 */
#include "platform/qt/ui/qt_status_bar.h"

#include "platform/qt/qt_image.h"

#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmar::platform::qt {
namespace {

// Records where menus were asked to open; never shows one.
class RecordingMenus final : public Menus {
public:
    std::shared_ptr<MenuItem> popUp(Menu& menu, Point topLeft) override {
        opened.push_back({menu.title(), topLeft});
        return nullptr;
    }
    void cancelTracking(Menu&) override {}
    Size size(Menu&) override { return {}; }
    Expected<std::shared_ptr<MenuWindow>, MenuWindowFailure> menuWindow(const Menu&) override {
        return unexpected(MenuWindowFailure{});
    }
    void performOnFirstTrackingPass(const Menu&, std::function<void()>) override {}

    std::vector<std::pair<std::string, Point>> opened;
};

class QtStatusBarTest : public ::testing::Test {
protected:
    QApplication& application = test_support::qtApplication();
    RecordingMenus menus;
};

TEST_F(QtStatusBarTest, WithoutATrayTheItemHasNoButton) {
    QtStatusBar bar(menus, [] { return false; });
    auto item = bar.addItem();
    EXPECT_EQ(item->button(), nullptr);
    // The item itself is made even without a tray; only its button and icon are null, so a caller
    // has to check button() before using it.
    EXPECT_EQ(static_cast<QtStatusItem&>(*item).trayIcon(), nullptr);
    bar.removeItem(*item);
}

TEST_F(QtStatusBarTest, TrayClicksSendTheActionAndAnAttachedMenuOpensInstead) {
    QtStatusBar bar(menus, [] { return true; });
    auto item = bar.addItem();
    StatusItemButton* button = item->button();
    ASSERT_NE(button, nullptr);
    QSystemTrayIcon* icon = static_cast<QtStatusItem&>(*item).trayIcon();
    ASSERT_NE(icon, nullptr);

    const Image image(Size{2, 2}, {*ImageRepresentation::filled(2, 2, {255, 0, 0, 255})});
    button->setImage(image);
    button->setAccessibilityLabel("Zelmar Vek");
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->toolTip(), "Zelmar Vek");

    std::vector<StatusItemClick::Button> clicks;
    button->setAction([&](const StatusItemClick& click) { clicks.push_back(click.button); },
                      {.left = true, .right = true});
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    // Three signals give two clicks: Trigger is told as left, Context as right, and DoubleClick
    // adds nothing.
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(clicks, (std::vector{StatusItemClick::Button::left, StatusItemClick::Button::right}));

    item->setMenu(std::make_shared<Menu>("Zelmar"));
    // The same Trigger that sent a left click before now goes to the menu, so the list of clicks
    // stays at two.
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(clicks.size(), 2u);
    ASSERT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(menus.opened[0].first, "Zelmar");

    // The icon pointer is read again after the removal, so removeItem may hide the icon and take
    // the button away, but the icon object has to live on while the test still holds the item.
    bar.removeItem(*item);
    EXPECT_EQ(item->button(), nullptr);
    EXPECT_FALSE(icon->isVisible());
}

} // namespace
} // namespace zelmar::platform::qt
