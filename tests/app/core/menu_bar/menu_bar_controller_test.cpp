#include "app/core/menu_bar/menu_bar_controller.h"

#include "platform/windows/input_event.h"

#include <gtest/gtest.h>

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

namespace zelmar::app {
namespace {

using platform::ModifierFlags;
using platform::StatusItemClick;
using Mode = PalettePresentationMode;

class FakeButton final : public platform::StatusItemButton {
public:
    void setImage(std::optional<Image> image) override { image_ = std::move(image); }
    const std::optional<Image>& image() const override { return image_; }
    void setAccessibilityLabel(std::string label) override { label_ = std::move(label); }
    const std::string& accessibilityLabel() const override { return label_; }
    void setAction(std::function<void(const StatusItemClick&)> action, platform::StatusItemActionButtons) override {
        action_ = std::move(action);
    }
    void performClick() override {}
    void click(StatusItemClick click) { action_(click); }

private:
    std::optional<Image> image_;
    std::string label_;
    std::function<void(const StatusItemClick&)> action_;
};

class FakeItem final : public platform::StatusItem {
public:
    explicit FakeItem(bool hasButton) : button_(hasButton ? std::make_unique<FakeButton>() : nullptr) {}
    platform::StatusItemButton* button() override { return button_.get(); }
    void setMenu(std::shared_ptr<platform::Menu> menu) override { menu_ = std::move(menu); }
    const std::shared_ptr<platform::Menu>& menu() const override { return menu_; }
    FakeButton& fakeButton() { return *button_; }

private:
    std::unique_ptr<FakeButton> button_;
    std::shared_ptr<platform::Menu> menu_;
};

class FakeStatusBar final : public platform::StatusBar {
public:
    std::shared_ptr<platform::StatusItem> addItem() override {
        auto item = std::make_shared<FakeItem>(withButtons);
        items.push_back(item);
        return item;
    }
    void removeItem(platform::StatusItem& item) override {
        std::erase_if(items, [&](const auto& entry) { return entry.get() == &item; });
    }
    bool withButtons = true;
    std::vector<std::shared_ptr<FakeItem>> items;
};

class MenuBarControllerTest : public ::testing::Test {
protected:
    MenuBarControllerTest() {
        MenuBarController::Environment environment;
        environment.statusBar = &statusBar;
        environment.image = [this](const std::string& name) -> std::optional<Image> {
            if (name == missingImage) {
                return std::nullopt;
            }
            imageNames.push_back(name);
            return Image(Size{18, 18}, {});
        };
        environment.presentMenu = [this](platform::StatusItem& item) { presentedMenus.push_back(item.menu()); };
        environment.activationContext = [this] { return context; };
        environment.restoreActivation = [this] { ++restorations; };
        environment.buttonWindowFrame = [] { return std::optional<Rect>(Rect(900, 780, 40, 20)); };
        environment.observeDidResignActive = [this](std::function<void()> handler) {
            resignActive = std::move(handler);
            return std::shared_ptr<void>(nullptr, [this](void*) { resignActive = nullptr; });
        };
        controller = MenuBarController::create(std::move(environment), main);
    }

    void install() {
        controller->install(menu, presentation, [this](Mode mode) {
            presentation.toggleMode(mode);
            return true;
        });
    }
    FakeButton& button() { return statusBar.items.at(0)->fakeButton(); }
    void click(std::uint64_t modifiers, StatusItemClick::Button which = StatusItemClick::Button::left) {
        button().click(StatusItemClick{which, modifiers});
    }

    LogCapture logs{LogLevel::info};
    ManualExecutor main;
    FakeStatusBar statusBar;
    PalettePresentation presentation;
    std::shared_ptr<platform::Menu> menu = std::make_shared<platform::Menu>("Zelmar Vek");
    std::vector<std::string> imageNames;
    std::vector<std::shared_ptr<platform::Menu>> presentedMenus;
    std::string missingImage;
    MenuBarController::ActivationContext context;
    int restorations = 0;
    std::function<void()> resignActive;
    std::shared_ptr<MenuBarController> controller;
};

TEST_F(MenuBarControllerTest, TheIconFollowsTheModeSetFromElsewhere) {
    install();
    EXPECT_EQ(button().accessibilityLabel(), "Zelmar Vek");
    presentation.setMode(Mode::hidden);
    main.runUntilIdle();
    presentation.setMode(Mode::autoHidden);
    main.runUntilIdle();
    EXPECT_EQ(imageNames, (std::vector<std::string>{"MenuBarIcon", "MenuBarIconHidden", "MenuBarIconAutoHidden"}));
}

TEST_F(MenuBarControllerTest, OptionClicksToggleTheModeAndOtherClicksOpenTheMenu) {
    install();
    struct Case {
        std::uint64_t modifiers;
        StatusItemClick::Button button;
        Mode modeAfter;
        std::size_t menusAfter;
    };
    const Case cases[] = {
        {ModifierFlags::option, StatusItemClick::Button::left, Mode::hidden, 0},
        {ModifierFlags::option | ModifierFlags::capsLock, StatusItemClick::Button::left, Mode::normal, 0},
        {ModifierFlags::option, StatusItemClick::Button::left, Mode::hidden, 0},
        {ModifierFlags::option | ModifierFlags::shift, StatusItemClick::Button::left, Mode::autoHidden, 0},
        {ModifierFlags::option | ModifierFlags::control, StatusItemClick::Button::left, Mode::autoHidden, 1},
        {ModifierFlags::option | ModifierFlags::command, StatusItemClick::Button::left, Mode::autoHidden, 2},
        {ModifierFlags::option, StatusItemClick::Button::right, Mode::autoHidden, 3},
        {0, StatusItemClick::Button::left, Mode::autoHidden, 4},
    };
    for (const Case& entry : cases) {
        click(entry.modifiers, entry.button);
        main.runUntilIdle();
        EXPECT_EQ(presentation.mode(), entry.modeAfter);
        EXPECT_EQ(presentedMenus.size(), entry.menusAfter);
    }
    EXPECT_EQ(presentedMenus.back(), menu);
    EXPECT_FALSE(statusBar.items.at(0)->menu());
}

TEST_F(MenuBarControllerTest, ASecondClickBeforeTheMenuOpensReplacesTheFirst) {
    install();
    click(0);
    main.runOne();
    click(0);
    main.runUntilIdle();
    EXPECT_EQ(presentedMenus.size(), 1U);
}

TEST_F(MenuBarControllerTest, ASwappedPresentationIsFollowedAndTheOldOneNoLonger) {
    install();
    PalettePresentation other;
    controller->updatePresentation(presentation);
    EXPECT_EQ(imageNames.size(), 1U);
    controller->updatePresentation(other);
    EXPECT_EQ(imageNames.size(), 2U);
    presentation.setMode(Mode::hidden);
    main.runUntilIdle();
    EXPECT_EQ(imageNames.size(), 2U);
    other.setMode(Mode::autoHidden);
    main.runUntilIdle();
    EXPECT_EQ(imageNames.back(), "MenuBarIconAutoHidden");
}

TEST_F(MenuBarControllerTest, FailuresAreLoggedAndLeaveWhatWasThere) {
    statusBar.withButtons = false;
    install();
    EXPECT_TRUE(statusBar.items.empty());
    EXPECT_FALSE(controller->isInstalled());
    statusBar.withButtons = true;
    install();
    missingImage = "MenuBarIconHidden";
    presentation.setMode(Mode::hidden);
    main.runUntilIdle();
    EXPECT_EQ(imageNames, std::vector<std::string>{"MenuBarIcon"});
    EXPECT_EQ(logs.messages("app"), (std::vector<std::string>{"Could not create the menu bar status button",
                                                              "Could not load menu bar image MenuBarIconHidden"}));
}

TEST_F(MenuBarControllerTest, StoppingRemovesTheItemAndEndsWhatWasPending) {
    install();
    click(0);
    controller->stop();
    main.runUntilIdle();
    EXPECT_TRUE(presentedMenus.empty());
    EXPECT_TRUE(statusBar.items.empty());
    EXPECT_FALSE(resignActive);
    install();
    EXPECT_EQ(statusBar.items.size(), 1U);
}

TEST_F(MenuBarControllerTest, ResigningActiveThroughAClickOnTheItemRestoresAMenuBarOnlyApplication) {
    install();
    ASSERT_TRUE(resignActive);
    struct Case {
        MenuBarController::ActivationPolicy policy;
        std::uint32_t buttons;
        Point location;
        std::uint64_t modifiers;
        int restorationsAfter;
    };
    using Policy = MenuBarController::ActivationPolicy;
    const Case cases[] = {
        {Policy::accessory, 1, {910, 790}, 0, 1}, {Policy::regular, 1, {910, 790}, 0, 1},
        {Policy::accessory, 0, {910, 790}, 0, 1}, {Policy::accessory, 2, {910, 790}, ModifierFlags::command, 1},
        {Policy::accessory, 2, {100, 790}, 0, 1}, {Policy::accessory, 2, {910, 790}, ModifierFlags::option, 2},
    };
    for (const Case& entry : cases) {
        context = {entry.policy, entry.buttons, entry.location, entry.modifiers};
        resignActive();
        EXPECT_EQ(restorations, entry.restorationsAfter);
    }
}

} // namespace
} // namespace zelmar::app
