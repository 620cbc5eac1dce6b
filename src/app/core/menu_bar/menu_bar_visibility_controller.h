#pragma once

// MenuBarVisibilityController: keeps the application's main menu tidy. A top-level menu whose
// submenu holds nothing but separators and the full-screen command (or nothing at all) is hidden;
// it shows again once it gains another item.
//
// - It hides only what it finds visible and shows again only what it hid itself: a top-level item
//   hidden by anyone else stays hidden.
// - It hears every change to the main menu and to the submenus of its top-level items; any number
//   of changes before the next turn of the main executor cause one update there. It looks at the
//   main menu as `mainMenu` answers at each update; without one nothing happens.
// - It starts observing when created and never stops; work posted for it does nothing once it is
//   gone.
// Main thread only.

#include "platform/ui/menu.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelmar::app {

class MenuBarVisibilityController : public std::enable_shared_from_this<MenuBarVisibilityController> {
public:
    using MainMenu = std::function<std::shared_ptr<platform::Menu>()>;

    static std::shared_ptr<MenuBarVisibilityController> create(MainMenu mainMenu, Executor& mainExecutor);

    // A menu changed: an update is scheduled when it is the main menu or one of its submenus.
    void menuDidChange(const platform::Menu& menu);

private:
    MenuBarVisibilityController(MainMenu mainMenu, Executor& mainExecutor);

    void scheduleUpdate();
    void update();
    // Listens to the main menu and to the submenus it holds now.
    void observeMenus();
    bool isHiddenByThisController(const platform::MenuItem& item) const;

    MainMenu mainMenu_;
    Executor& mainExecutor_;
    // The top-level items this controller hid; an item that is gone drops out.
    std::vector<std::weak_ptr<platform::MenuItem>> hiddenItems_;
    bool updateIsScheduled_ = false;
    ScopedConnections observations_;
};

} // namespace zelmar::app
