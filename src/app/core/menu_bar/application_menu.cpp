/*
 * Fills one long-lived menu from the list that `applicationMenuCommands` gives for the current
 * mode, and pairs each entry with a callback from `actions_`. The menu object stays the same
 * through every `rebuild` and only its items are replaced, so whoever holds `menu()` sees the new
 * ones.
 */
#include "app/core/menu_bar/application_menu.h"

namespace zelmar::app {

ApplicationMenu::ApplicationMenu(ProductIdentity product, std::function<PalettePresentationMode()> mode,
                                 Actions actions)
    : product_(std::move(product)), mode_(std::move(mode)), actions_(std::move(actions)) {
    menu_->setDelegate(this);
    rebuild();
}

ApplicationMenu::~ApplicationMenu() {
    // The menu is shared and may outlive this object, so the bare delegate pointer is taken back
    // here.
    menu_->setDelegate(nullptr);
}

void ApplicationMenu::rebuild() {
    menu_->removeAllItems();
    const PalettePresentationMode mode = mode_ ? mode_() : PalettePresentationMode::normal;
    for (const ApplicationMenuCommand& command : applicationMenuCommands(product_, mode)) {
        if (command.command == ApplicationCommand::help) {
            continue;
        }
        if (command.command == ApplicationCommand::quit) {
            menu_->addItem(platform::MenuItem::separator());
        }
        menu_->addItem(platform::MenuItem::make(command.title, action(command.command)));
        // The separator belongs to the command before it, so a list without the restore command
        // leaves no stray one.
        if (command.command == ApplicationCommand::about ||
            command.command == ApplicationCommand::restorePaletteVisibility) {
            menu_->addItem(platform::MenuItem::separator());
        }
    }
}

std::function<void()> ApplicationMenu::action(ApplicationCommand command) const {
    switch (command) {
    case ApplicationCommand::about:
        return actions_.about;
    case ApplicationCommand::restorePaletteVisibility:
        return actions_.restorePaletteVisibility;
    case ApplicationCommand::settings:
        return actions_.settings;
    case ApplicationCommand::palettes:
        return actions_.palettes;
    case ApplicationCommand::quit:
        return actions_.quit;
    case ApplicationCommand::help:
        return actions_.help;
    }
    // Reached only by a value outside the enumerators; the empty function would throw if called.
    return {};
}

} // namespace zelmar::app
