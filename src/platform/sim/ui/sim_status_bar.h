#pragma once

// SimStatusBar: the menu bar of the simulated Mac's primary display. Items sit at its right end,
// 40 points wide each, the first added rightmost; an item's menu opens below it. A fault rule on
// "StatusBar.addItem" makes an item without a button. Clicks come from WorldUserInterface.

#include "platform/ui/menus.h"
#include "platform/ui/status_item.h"
#include "platform/windows/screens.h"

#include <memory>

namespace zelmar::platform::sim {

class World;

class SimStatusBar final : public StatusBar {
public:
    SimStatusBar(World& world, std::shared_ptr<Menus> menus, std::shared_ptr<Screens> screens)
        : world_(world), menus_(std::move(menus)), screens_(std::move(screens)) {}

    std::shared_ptr<StatusItem> addItem() override;
    void removeItem(StatusItem& item) override;

private:
    World& world_;
    std::shared_ptr<Menus> menus_;
    std::shared_ptr<Screens> screens_;
    int added_ = 0;
};

} // namespace zelmar::platform::sim
