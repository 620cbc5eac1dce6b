#include "app/core/identity/application_description.h"

#include "platform/windows/input_event.h"

#include <gtest/gtest.h>

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

namespace zelmar::app {
namespace {

class CountingStatusBar final : public platform::StatusBar {
public:
    class Button final : public platform::StatusItemButton {
    public:
        void setImage(std::optional<Image> image) override { image_ = std::move(image); }
        const std::optional<Image>& image() const override { return image_; }
        void setAccessibilityLabel(std::string label) override { label_ = std::move(label); }
        const std::string& accessibilityLabel() const override { return label_; }
        void setAction(std::function<void(const platform::StatusItemClick&)> action,
                       platform::StatusItemActionButtons) override {
            action_ = std::move(action);
        }
        void performClick() override {}

        std::optional<Image> image_;
        std::string label_;
        std::function<void(const platform::StatusItemClick&)> action_;
    };
    class Item final : public platform::StatusItem {
    public:
        platform::StatusItemButton* button() override { return &button_; }
        void setMenu(std::shared_ptr<platform::Menu> menu) override { menu_ = std::move(menu); }
        const std::shared_ptr<platform::Menu>& menu() const override { return menu_; }
        Button button_;
        std::shared_ptr<platform::Menu> menu_;
    };

    std::shared_ptr<platform::StatusItem> addItem() override {
        ++added;
        last = std::make_shared<Item>();
        return last;
    }
    void removeItem(platform::StatusItem&) override {}

    int added = 0;
    std::shared_ptr<Item> last;
};

TEST(ApplicationDescription, TheCommandsFollowTheProductAndThePresentation) {
    platform::BundleInfo bundle;
    const auto development = ProductIdentity::from(bundle);
    const auto commands = applicationMenuCommands(development, PalettePresentationMode::normal);
    ASSERT_EQ(commands.size(), 5U);
    EXPECT_EQ(commands[0].title, "About Zelmar Vek Dev");
    EXPECT_EQ(commands[1], (ApplicationMenuCommand{ApplicationCommand::settings, "Settings\u2026", ",", false}));
    EXPECT_EQ(commands[2], (ApplicationMenuCommand{ApplicationCommand::palettes, "Palettes\u2026", ",", true}));
    EXPECT_EQ(commands[3].title, "Quit Zelmar Vek");
    EXPECT_EQ(applicationMenuCommands(development, PalettePresentationMode::hidden)[1].title,
              "Restore Palette Visibility");
}

TEST(ApplicationDescription, AHelpPageThatCannotBeOpenedIsLogged) {
    LogCapture logs{LogLevel::info};
    std::string opened;
    openHelp([&](const std::string& url) {
        opened = url;
        return true;
    });
    EXPECT_EQ(opened, "https://orvento.co/zelmar-vek/#help");
    openHelp([](const std::string&) { return false; }, "help.example");
    EXPECT_EQ(logs.messages("app"),
              std::vector<std::string>{"Could not open help URL https://help.example/zelmar-vek/#help"});
}

TEST(ApplicationDescription, TheMenuBarItemIsInstalledOnceAndThenFollowsTheCurrentPresentation) {
    ManualExecutor main;
    CountingStatusBar statusBar;
    MenuBarController::Environment environment;
    environment.statusBar = &statusBar;
    environment.image = [](const std::string&) { return std::optional<Image>(Image(Size{18, 18}, {})); };
    const auto menuBar = MenuBarController::create(environment, main);
    const auto delegate = std::make_shared<int>(0);
    PalettePresentation provisional;
    PalettePresentation real;

    installOrUpdateMenuBarItem(true, *menuBar, std::make_shared<platform::Menu>(), provisional, delegate);
    EXPECT_EQ(statusBar.added, 0);
    installOrUpdateMenuBarItem(false, *menuBar, std::make_shared<platform::Menu>(), provisional, delegate);
    installOrUpdateMenuBarItem(false, *menuBar, std::make_shared<platform::Menu>(), real, delegate);
    EXPECT_EQ(statusBar.added, 1);

    // Option-click toggles the presentation the item follows now, the real controller's.
    statusBar.last->button_.action_({platform::StatusItemClick::Button::left, platform::ModifierFlags::option});
    EXPECT_EQ(real.mode(), PalettePresentationMode::hidden);
    EXPECT_EQ(provisional.mode(), PalettePresentationMode::normal);
}

} // namespace
} // namespace zelmar::app
