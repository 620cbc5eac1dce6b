#pragma once

// WorldDockMenus: the menus of the simulated Dock's application tiles, as Accessibility clients
// reach them.
//
// - "AXShowMenu" on an application tile's item opens its menu after the behaviour's latency (or
//   never): an "AXMenu" child of the item with "AXMenuItem" children ("AXTitle", "AXEnabled",
//   "AXPress"): "Options", then, for an application that runs in the background, the Dock's item
//   that stops it (missing, disabled or twice as the behaviour says), then "Open". Its title is the
//   Dock bundle's "STOP_RUNNING_IN_BACKGROUND" in the user's language (English when that language
//   has none).
// - An opened menu is announced with "AXCreated" on the Dock's application element, or, with the
//   helper behaviour, with "AXMenuOpened" from the Dock's helper process ("com.apple.dock.helper"),
//   which the World starts for it (launching unfinished with `launchHelper(false)`).
// - Pressing the stop item ends the application's background work; pressing any item, "AXCancel"
//   on the menu, or the tile going away (the Dock relaunching) closes the menu. A closed menu's
//   elements answer kAXErrorInvalidUIElement.
// - `open` opens a tile's menu at once, as the user's right click does.
// Main thread only.

#include "platform/identifiers.h"
#include "platform/sim/scenario.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

class World;
struct DockTile;

class WorldDockMenus {
public:
    static constexpr std::string_view helperBundleIdentifier = "com.apple.dock.helper";

    explicit WorldDockMenus(World& world);

    void start(const ScenarioDockMenu& behaviour);
    void setBehaviour(const ScenarioDockMenu& behaviour);
    const ScenarioDockMenu& behaviour() const { return behaviour_; }

    // Starts the helper process when it does not run; its pid.
    Pid launchHelper(bool finished = true);
    Pid helperPid() const { return helperPid_; }

    // False when the application has no tile.
    bool open(std::string_view bundleIdentifier);
    void close();
    std::optional<AXElement> openMenu() const { return menu_; }
    // The menu's items in order; empty while no menu is open.
    const std::vector<AXElement>& menuItems() const { return menuItems_; }
    // How many times a menu was asked for through Accessibility.
    int requests() const { return requests_; }
    // The Dock's title of its stop item, as the menus show it.
    std::string stopTitle() const;

private:
    struct Tile {
        AXElement item;
        std::string bundleIdentifier;
    };
    std::optional<Tile> findTile(const std::function<bool(const AXElement&, const DockTile&)>& matches) const;
    std::optional<Tile> tileOf(const AXElement& item) const;
    std::optional<Tile> tileOf(std::string_view bundleIdentifier) const;
    void actionPerformed(const AXElement& element, const std::string& action);
    void build(const Tile& tile);
    void dockChanged();

    World& world_;
    ScenarioDockMenu behaviour_;
    Pid helperPid_ = 0;
    std::optional<AXElement> menu_;
    std::optional<AXElement> menuOwner_;
    std::string menuApplication_;
    std::vector<AXElement> menuItems_;
    std::vector<AXElement> stopItems_;
    int requests_ = 0;
    Timer pending_;
    ScopedConnections connections_;
};

} // namespace zelmar::platform::sim
