#pragma once

// MainMenu: the application's menu bar: the application menu (the application's own commands in
// place of the standard ones), the View menu with only the window toolkit's full-screen command
// (the sidebar and toolbar commands are emptied), and the Help menu with the help command.
// Main thread only; it outlives every presentation of its menus.

#include "app/core/menu_bar/application_menu.h"

#include "platform/ui/menu.h"

#include <functional>
#include <memory>

namespace zelmar::app {

class MainMenu {
public:
    MainMenu(const ProductIdentity& product, std::function<PalettePresentationMode()> mode,
             ApplicationMenu::Actions actions);

    const std::shared_ptr<platform::Menu>& menu() const { return menu_; }
    const ApplicationMenu& applicationMenu() const { return applicationMenu_; }

private:
    ApplicationMenu applicationMenu_;
    std::shared_ptr<platform::Menu> menu_ = std::make_shared<platform::Menu>();
};

} // namespace zelmar::app
