#pragma once

// SimStatusBar: the menu bar of the simulated Mac's primary display. Items sit left of its clock,
// the first added rightmost (see menuBarStatusItemFrame); an item's menu opens below it. A fault
// rule on "StatusBar.addItem" makes an item without a button. Clicks come from WorldUserInterface,
// which also tells the simulated desktop when an item comes, goes or changes its look.

#include "platform/ui/menus.h"
#include "platform/ui/status_item.h"

#include <memory>

namespace zelmar::platform::sim {

class World;

class SimStatusBar final : public StatusBar {
public:
    // `menus` shows the items' menus: the simulated Mac's, or the real screen's in a visible run.
    SimStatusBar(World& world, std::shared_ptr<Menus> menus) : world_(world), menus_(std::move(menus)) {}

    std::shared_ptr<StatusItem> addItem() override;
    void removeItem(StatusItem& item) override;

private:
    World& world_;
    std::shared_ptr<Menus> menus_;
};

} // namespace zelmar::platform::sim
