/*
 * Creates status items and registers them with the world's user interface, whose
 * statusItemsChanged signal announces removals and changes of look. An item works out where its
 * menu opens only when asked, from the current displays and its current index.
 */
#include "platform/sim/ui/sim_status_bar.h"

#include "platform/sim/desktop_scene.h"
#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

namespace {

class SimStatusItem final : public StandardStatusItem {
public:
    SimStatusItem(World& world, Menus& menus, bool hasButton) : StandardStatusItem(menus, hasButton), world_(world) {}

protected:
    void didChangeAppearance() override { world_.ui().statusItemsChanged().emit(); }

    Point menuLocation() const override {
        const std::vector<SimDisplay>& displays = world_.displays().list();
        // With no display the position is computed from an empty rectangle; an item without an
        // index is placed as if it were the first.
        const Rect primary = displays.empty() ? Rect() : displays.front().frame;
        const Rect frame = menuBarStatusItemFrame(primary, world_.ui().statusItemIndex(*this).value_or(0));
        return Point{frame.minX(), frame.minY()};
    }

private:
    World& world_;
};

} // namespace

std::shared_ptr<StatusItem> SimStatusBar::addItem() {
    const bool hasButton = !world_.faults().take("StatusBar.addItem");
    world_.calls().record("StatusBar", "addItem", {}, hasButton ? "button" : "no button");
    auto item = std::make_shared<SimStatusItem>(world_, *menus_, hasButton);
    world_.ui().addStatusItem(item);
    return item;
}

void SimStatusBar::removeItem(StatusItem& item) {
    world_.calls().record("StatusBar", "removeItem", {});
    // The cast relies on the item coming from addItem, which makes only SimStatusItem objects;
    // another kind of StatusItem must not be passed.
    static_cast<StandardStatusItem&>(item).remove();
    // Emitted after remove, so that listeners meet the item in its removed state.
    world_.ui().statusItemsChanged().emit();
}

} // namespace zelmar::platform::sim
