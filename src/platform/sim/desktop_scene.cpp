#include "platform/sim/desktop_scene.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"

#include <ctime>

namespace zelmar::platform::sim {

namespace {

std::vector<std::string> menusOf(const WorldApps& apps) {
    const auto front = apps.frontmost();
    const std::string name = front ? front->localizedName.value_or("Finder") : "Finder";
    if (!front || front->bundleIdentifier == "com.apple.finder") {
        return {name, "File", "Edit", "View", "Go", "Window", "Help"};
    }
    return {name, "File", "Edit", "View", "Window", "Help"};
}

std::optional<DesktopDock> dockOn(const WorldDock& dock, DisplayID display) {
    const std::optional<DockPlacement> placement = dock.placement();
    if (!placement || placement->display != display || placement->autoHide) {
        return std::nullopt;
    }
    DesktopDock drawn{placement->layout.frame, placement->edge, placement->layout.tileSize, {}};
    const std::vector<DockTile> tiles = dock.tiles();
    for (std::size_t index = 0; index < tiles.size() && index < placement->layout.itemFrames.size(); ++index) {
        const DockTile& tile = tiles[index];
        drawn.tiles.push_back(DesktopTile{placement->layout.itemFrames[index], tile.label, tile.iconPath,
                                          tile.isRunning, tile.kind == DockTile::Kind::separator});
    }
    return drawn;
}

std::string clockText(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%a %e %b %H:%M", &parts);
    return text;
}

} // namespace

DesktopScene desktopScene(World& world) {
    DesktopScene scene;
    const WorldAppearance& appearance = world.appearance();
    scene.appearance = appearance.isDark() ? Appearance::darkAqua : Appearance::aqua;
    scene.accent = accentColorValue(appearance.accentColor(), scene.appearance);
    scene.reduceTransparency = appearance.reduceTransparency();
    scene.clockText = clockText(world.wallNow());
    const std::vector<std::string> menus = menusOf(world.apps());
    for (const SimDisplay& display : world.displays().list()) {
        const Rect& frame = display.frame;
        scene.displays.push_back(DesktopDisplay{
            display.id, frame, Rect(frame.minX(), frame.maxY() - kMenuBarHeight, frame.width(), kMenuBarHeight), menus,
            dockOn(world.dock(), display.id)});
    }
    return scene;
}

} // namespace zelmar::platform::sim
