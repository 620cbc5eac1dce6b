#include "platform/sim/ui/sim_status_bar.h"

#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

namespace {

constexpr double kItemWidth = 40;
constexpr double kMenuBarHeight = 24;

class SimStatusItem final : public StandardStatusItem {
public:
    SimStatusItem(Menus& menus, bool hasButton, std::shared_ptr<Screens> screens, int slot)
        : StandardStatusItem(menus, hasButton), screens_(std::move(screens)), slot_(slot) {}

protected:
    Point menuLocation() const override {
        const std::vector<ScreenInfo> screens = screens_->screens();
        const Rect primary = screens.empty() ? Rect() : screens.front().frame;
        return Point{primary.maxX() - kItemWidth * (slot_ + 1), primary.maxY() - kMenuBarHeight};
    }

private:
    std::shared_ptr<Screens> screens_;
    int slot_;
};

} // namespace

std::shared_ptr<StatusItem> SimStatusBar::addItem() {
    const bool hasButton = !world_.faults().take("StatusBar.addItem");
    world_.calls().record("StatusBar", "addItem", {}, hasButton ? "button" : "no button");
    auto item = std::make_shared<SimStatusItem>(*menus_, hasButton, screens_, added_++);
    world_.ui().addStatusItem(item);
    return item;
}

void SimStatusBar::removeItem(StatusItem& item) {
    world_.calls().record("StatusBar", "removeItem", {});
    static_cast<StandardStatusItem&>(item).remove();
}

} // namespace zelmar::platform::sim
