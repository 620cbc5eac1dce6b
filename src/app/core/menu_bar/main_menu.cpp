/*
 * Builds the menu bar once, in the constructor, as three top-level items that each carry a
 * submenu. Of the three, only the application menu is refilled later, by `ApplicationMenu` itself
 * and in the same menu object.
 */
#include "app/core/menu_bar/main_menu.h"

#include "foundation/text/localized_strings.h"

namespace zelmar::app {

namespace {

std::shared_ptr<platform::MenuItem> topLevelItem(const std::string& title, std::shared_ptr<platform::Menu> submenu) {
    auto item = platform::MenuItem::make(title);
    item->submenu = std::move(submenu);
    return item;
}

} // namespace

// `actions` is copied, not moved, into `applicationMenu_`, because its `help` is still read
// further down.
MainMenu::MainMenu(const ProductIdentity& product, std::function<PalettePresentationMode()> mode,
                   ApplicationMenu::Actions actions)
    : applicationMenu_(product, std::move(mode), actions) {
    menu_->addItem(topLevelItem(product.displayName, applicationMenu_.menu()));

    auto view = std::make_shared<platform::Menu>(localizedString("View"));
    // Carries an action name instead of a callback; `MenuBarVisibilityController` tests the same
    // name when it decides whether a submenu is worth showing.
    view->addItem(platform::MenuItem::make(localizedString("Enter Full Screen"))).actionName =
        platform::kToggleFullScreenAction;
    menu_->addItem(topLevelItem(view->title(), view));

    auto help = std::make_shared<platform::Menu>(localizedString("Help"));
    for (const ApplicationMenuCommand& command : applicationMenuCommands(product, PalettePresentationMode::normal)) {
        if (command.command == ApplicationCommand::help) {
            help->addItem(platform::MenuItem::make(command.title, actions.help));
        }
    }
    menu_->addItem(topLevelItem(help->title(), help));
}

} // namespace zelmar::app
