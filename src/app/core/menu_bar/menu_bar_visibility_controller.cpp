/*
 * Runs a loop of listening and tidying over the main menu. A change notice reaches
 * `menuDidChange`, which posts at most one `update`; that update hides or shows top-level items
 * and then connects to the menus present at that point. `hiddenItems_` remembers between rounds
 * which items were hidden here and may be shown again.
 */
#include "app/core/menu_bar/menu_bar_visibility_controller.h"

#include <algorithm>
#include <optional>

namespace zelmar::app {

namespace {

// An empty submenu passes as well, since `all_of` holds for an empty range.
bool holdsOnlySeparatorsAndFullScreen(const platform::Menu& submenu) {
    return std::all_of(submenu.items().begin(), submenu.items().end(), [](const auto& item) {
        return item->isSeparator() || item->actionName == platform::kToggleFullScreenAction;
    });
}

} // namespace

std::shared_ptr<MenuBarVisibilityController> MenuBarVisibilityController::create(MainMenu mainMenu,
                                                                                 Executor& mainExecutor) {
    std::shared_ptr<MenuBarVisibilityController> controller(
        new MenuBarVisibilityController(std::move(mainMenu), mainExecutor));
    // Done here and not in the constructor, where `weak_from_this` would still be empty and the
    // posted update would do nothing.
    controller->observeMenus();
    controller->scheduleUpdate();
    return controller;
}

MenuBarVisibilityController::MenuBarVisibilityController(MainMenu mainMenu, Executor& mainExecutor)
    : mainMenu_(std::move(mainMenu)), mainExecutor_(mainExecutor) {}

void MenuBarVisibilityController::menuDidChange(const platform::Menu& menu) {
    const std::shared_ptr<platform::Menu> main = mainMenu_ ? mainMenu_() : nullptr;
    if (!main) {
        return;
    }
    // Menus are compared by address, so a change in a submenu that is no longer attached is
    // ignored.
    const bool isMainOrItsSubmenu =
        &menu == main.get() || std::any_of(main->items().begin(), main->items().end(),
                                           [&menu](const auto& item) { return item->submenu.get() == &menu; });
    if (isMainOrItsSubmenu) {
        scheduleUpdate();
    }
}

void MenuBarVisibilityController::scheduleUpdate() {
    if (updateIsScheduled_) {
        return;
    }
    updateIsScheduled_ = true;
    mainExecutor_.post([weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock()) {
            self->update();
            // Cleared only after `update`, so the change notices that `update` itself sends do not
            // post another round.
            self->updateIsScheduled_ = false;
        }
    });
}

void MenuBarVisibilityController::update() {
    std::erase_if(hiddenItems_, [](const auto& item) { return item.expired(); });
    const std::shared_ptr<platform::Menu> main = mainMenu_ ? mainMenu_() : nullptr;
    if (main) {
        // A copy: showing or hiding an item tells the main menu's observers, who may change it.
        const std::vector<std::shared_ptr<platform::MenuItem>> items = main->items();
        for (const std::shared_ptr<platform::MenuItem>& item : items) {
            if (!item->submenu) {
                continue;
            }
            bool changed = false;
            if (holdsOnlySeparatorsAndFullScreen(*item->submenu)) {
                if (!item->isHidden) {
                    item->isHidden = true;
                    hiddenItems_.push_back(item);
                    changed = true;
                }
            } else if (isHiddenByThisController(*item)) {
                std::erase_if(hiddenItems_, [&item](const auto& hidden) { return hidden.lock() == item; });
                item->isHidden = false;
                changed = true;
            }
            // The index is looked up in the live menu, not in the copy: an observer may have moved
            // the item, or removed it, and then no notice is sent.
            if (const std::optional<std::size_t> index = main->indexOf(*item); changed && index) {
                main->itemDidChange(*index);
            }
        }
    }
    // Submenus may have come or gone since the last round, so the connections are renewed even
    // when no item was hidden or shown.
    observeMenus();
}

void MenuBarVisibilityController::observeMenus() {
    // Dropped first, or each round would add another connection to the same menus.
    observations_.clear();
    const std::shared_ptr<platform::Menu> main = mainMenu_ ? mainMenu_() : nullptr;
    if (!main) {
        return;
    }
    const auto listen = [this](platform::Menu& menu) {
        observations_ +=
            menu.didChangeItems().connect([this](const platform::Menu& changed) { menuDidChange(changed); });
    };
    listen(*main);
    for (const std::shared_ptr<platform::MenuItem>& item : main->items()) {
        if (item->submenu) {
            listen(*item->submenu);
        }
    }
}

bool MenuBarVisibilityController::isHiddenByThisController(const platform::MenuItem& item) const {
    // An expired entry locks to null and so matches no item.
    return std::any_of(hiddenItems_.begin(), hiddenItems_.end(),
                       [&item](const auto& hidden) { return hidden.lock().get() == &item; });
}

} // namespace zelmar::app
