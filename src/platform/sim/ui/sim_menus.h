#pragma once

// SimMenus: menus on the simulated Mac. A pop-up runs its whole tracking at once, as the user
// scripted it in WorldUserInterface: the delegate's calls, the first pass of the tracking loop, the
// first paint, the choice and the close, in the platform's order. Each pop-up is logged as "Menus"
// "popUp" with the menu's title and the point, and its chosen title as the result.
//
// Sizes follow fixed metrics: 22 points per item or header, 11 per separator, 8 of margins; 8
// points per title character plus 40, at least 100 wide, 10 more per indentation step and 20 more
// when an item has a submenu.

#include "platform/ui/menus.h"
#include "platform/windows/screens.h"

#include <functional>
#include <map>
#include <memory>

namespace zelmar::platform::sim {

class World;
class SimMenuWindow;

class SimMenus final : public Menus {
public:
    SimMenus(World& world, std::shared_ptr<Screens> screens);
    ~SimMenus() override;

    std::shared_ptr<MenuItem> popUp(Menu& menu, Point topLeft) override;
    void cancelTracking(Menu& menu) override;
    Size size(Menu& menu) override;
    Expected<std::shared_ptr<MenuWindow>, MenuWindowFailure> menuWindow(const Menu& menu) override;
    void performOnFirstTrackingPass(const Menu& menu, std::function<void()> action) override;

private:
    struct Tracking {
        std::shared_ptr<SimMenuWindow> window;
        bool cancelled = false;
        std::vector<std::function<void()>> firstPassActions;
        bool pastFirstPass = false;
    };

    std::shared_ptr<MenuItem> choose(Menu& menu, const std::vector<std::string>& path, std::size_t depth);

    World& world_;
    std::shared_ptr<Screens> screens_;
    std::map<const Menu*, Tracking> tracking_;
};

} // namespace zelmar::platform::sim
