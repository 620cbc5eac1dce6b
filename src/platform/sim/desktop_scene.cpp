/*
 * Takes a snapshot of the World as plain draw records. desktopScene reads the appearance, clock
 * and menus once, then builds a record per display with its Dock and status items, and last adds
 * the windows that lie over all displays. Window server rectangles are flipped into AppKit space
 * on the way, using the primary display's height. The equality operators let two snapshots be
 * compared, with images compared through isSameImage.
 */
#include "platform/sim/desktop_scene.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"
#include "platform/windows/window_server.h"

#include <algorithm>
#include <ctime>

namespace zelmar::platform::sim {

namespace {

// Two absent images are equal, and an absent one differs from a present one. The first test also
// guards the dereference of the second image: it is reached only when both are present.
bool isSameImage(const std::optional<Image>& one, const std::optional<Image>& other) {
    return one.has_value() == other.has_value() && (!one || one->isSameImage(*other));
}

// Wide enough for the longest clock text ("Wed 30 Sep 23:59") in the menu bar's font.
constexpr double kClockWidth = 130;
constexpr double kClockTrailingMargin = 16;
constexpr double kStatusItemWidth = 36;
constexpr double kStatusItemsTrailingGap = 8;

// With no application in front, the menu bar is the Finder's. The Go menu appears only there.
std::vector<std::string> menusOf(const WorldApps& apps) {
    const auto front = apps.frontmost();
    const std::string name = front ? front->localizedName.value_or("Finder") : "Finder";
    if (!front || front->bundleIdentifier == "com.apple.finder") {
        return {name, "File", "Edit", "View", "Go", "Window", "Help"};
    }
    return {name, "File", "Edit", "View", "Window", "Help"};
}

// The scale windows are drawn at: the primary display's (one drawing per window is kept).
double pictureScale(World& world) {
    // The first display listed counts as the primary one, as it does in desktopScene. Without
    // displays the scale is 1, so images can still be asked for.
    return world.displays().list().empty() ? 1 : world.displays().list().front().scale;
}

// A backdrop shows what lies behind its group's lowest window: a group that reaches from below the
// Dock to above it (the Dock mask's two panels) shows, within its upper windows' visible frames,
// the screen without the Dock.
std::vector<Rect> dockConcealments(World& world) {
    WorldWindows& windows = world.windows();
    const double height = windows.primaryHeight();
    const std::int32_t dockLevel = windowLevel(WindowLevelKey::dock);
    std::vector<SimWindow> members;
    // Windows that can't be seen don't count, neither as the upper nor as the lower part of a
    // group. The filter also ensures that each member has a backdrop, which the loops below
    // dereference unchecked.
    for (const SimWindow& window : windows.list()) {
        if (window.onScreen && window.alpha > 0 && window.backdrop) {
            members.push_back(window);
        }
    }
    std::vector<Rect> concealed;
    for (const SimWindow& upper : members) {
        // A window exactly at the Dock's level is neither above nor below it: it conceals nothing,
        // and it doesn't make its group reach below.
        if (upper.level <= dockLevel) {
            continue;
        }
        const bool reachesBelow = std::any_of(members.begin(), members.end(), [&](const SimWindow& lower) {
            return lower.level < dockLevel && lower.backdrop->groupName == upper.backdrop->groupName;
        });
        if (reachesBelow) {
            concealed.push_back(appKitRectFromWindowServer(upper.backdrop->visibleFrame, height));
        }
    }
    return concealed;
}

std::optional<DesktopDock> dockOn(World& world, DisplayID display) {
    const WorldDock& dock = world.dock();
    const std::optional<DockPlacement> placement = dock.placement();
    if (!placement || placement->display != display || placement->autoHide) {
        return std::nullopt;
    }
    DesktopDock drawn{
        placement->layout.frame, placement->edge, placement->layout.tileSize, {}, dockConcealments(world)};
    const std::vector<DockTile> tiles = dock.tiles();
    // Tiles and item frames come as two lists matched by index, so the loop ends with the shorter
    // one: five tiles with four frames draw four tiles.
    for (std::size_t index = 0; index < tiles.size() && index < placement->layout.itemFrames.size(); ++index) {
        const DockTile& tile = tiles[index];
        std::optional<Image> thumbnail;
        // Pixels are fetched only for minimized windows; other tiles leave the thumbnail empty and
        // are drawn from their icon path or as a separator.
        if (tile.kind == DockTile::Kind::minimizedWindow) {
            thumbnail = world.windowImages().image(tile.window, pictureScale(world));
        }
        drawn.tiles.push_back(DesktopTile{placement->layout.itemFrames[index], tile.label, tile.iconPath,
                                          tile.isRunning, tile.kind == DockTile::Kind::separator, std::move(thumbnail),
                                          tile.statusLabel});
    }
    return drawn;
}

std::string clockText(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The time is broken down as UTC, so the text doesn't depend on the time zone of the machine
    // running the simulation. %e pads a one-digit day with a space, which keeps the text's length
    // the same all month.
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%a %e %b %H:%M", &parts);
    return text;
}

std::vector<DesktopStatusItem> statusItemsOn(const WorldUserInterface& ui, const Rect& displayFrame) {
    std::vector<DesktopStatusItem> drawn;
    const std::vector<std::shared_ptr<StandardStatusItem>> items = ui.statusItems();
    for (std::size_t index = 0; index < items.size(); ++index) {
        // An item without a button is skipped, but the index still advances, so its place in the
        // menu bar stays empty and the items after it don't move.
        if (StatusItemButton* button = items[index]->button()) {
            drawn.push_back(DesktopStatusItem{menuBarStatusItemFrame(displayFrame, index), button->image(),
                                              button->accessibilityLabel()});
        }
    }
    return drawn;
}

// How far the Dock's effect has a window at `progress`: slow at both ends.
double eased(double progress) {
    // Maps 0 to 0 and 1 to 1 with zero slope at both: a quarter of the time covers about 0.16 of
    // the way, half the time covers half.
    return progress * progress * (3 - 2 * progress);
}

// Mixes origin and size separately, so the window shrinks while it travels. A width going from 800
// to 48 is 424 at t = 0.5.
Rect between(const Rect& from, const Rect& to, double t) {
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect(mix(from.minX(), to.minX()), mix(from.minY(), to.minY()), mix(from.width(), to.width()),
                mix(from.height(), to.height()));
}

void addWindows(World& world, DesktopScene& scene) {
    WorldWindows& windows = world.windows();
    const double height = windows.primaryHeight();
    const double scale = pictureScale(world);
    const std::vector<SimWindow> list = windows.list();
    // Walked in reverse because the scene wants its windows back to front. Our own windows are
    // left out, and so are those in a transition, which would otherwise be drawn twice: here and
    // as a flight.
    for (auto window = list.rbegin(); window != list.rend(); ++window) {
        if (!window->onScreen || window->owner == windows.ownPid() || world.minimizing().transition(window->number)) {
            continue;
        }
        scene.windows.push_back(DesktopWindowPicture{window->number, appKitRectFromWindowServer(window->frame, height),
                                                     world.windowImages().image(window->number, scale)});
    }
    // Read once, so that all flights are placed for the same instant.
    const Instant now = world.clock().now();
    for (const MinimizeTransition& flight : world.minimizing().transitions()) {
        const double t = eased(flight.progress(now));
        // Minimizing runs from the window to its tile, restoring runs the same path backwards. The
        // mix is done in window server coordinates and flipped only afterwards.
        const Rect frame = flight.minimizing ? between(flight.windowFrame, flight.tileFrame, t)
                                             : between(flight.tileFrame, flight.windowFrame, t);
        scene.flights.push_back(DesktopWindowPicture{flight.window, appKitRectFromWindowServer(frame, height),
                                                     world.windowImages().image(flight.window, scale)});
    }
}

} // namespace

// Written out because the thumbnail is compared through isSameImage. A field added to the struct
// must be added here too, or a change in it would go unnoticed.
bool DesktopTile::operator==(const DesktopTile& other) const {
    return frame == other.frame && label == other.label && iconPath == other.iconPath && isRunning == other.isRunning &&
           isSeparator == other.isSeparator && isSameImage(thumbnail, other.thumbnail) && badge == other.badge;
}

bool DesktopWindowPicture::operator==(const DesktopWindowPicture& other) const {
    return number == other.number && frame == other.frame && isSameImage(image, other.image);
}

bool DesktopStatusItem::operator==(const DesktopStatusItem& other) const {
    return frame == other.frame && isSameImage(image, other.image) && accessibilityLabel == other.accessibilityLabel;
}

bool DesktopPicture::operator==(const DesktopPicture& other) const {
    return isSameImage(image, other.image);
}

// AppKit's y axis points up, so maxY is the display's top. On a display from x = 0 to 1440 the
// clock spans 1294 to 1424.
Rect menuBarClockFrame(const Rect& displayFrame) {
    return Rect(displayFrame.maxX() - kClockTrailingMargin - kClockWidth, displayFrame.maxY() - kMenuBarHeight,
                kClockWidth, kMenuBarHeight);
}

// Items grow leftwards from the clock. With the clock starting at 1294, the right end is 1286, so
// item 0 starts at 1250 and item 1 at 1214.
Rect menuBarStatusItemFrame(const Rect& displayFrame, std::size_t index) {
    const double right = menuBarClockFrame(displayFrame).minX() - kStatusItemsTrailingGap;
    return Rect(right - kStatusItemWidth * static_cast<double>(index + 1), displayFrame.maxY() - kMenuBarHeight,
                kStatusItemWidth, kMenuBarHeight);
}

DesktopScene desktopScene(World& world) {
    DesktopScene scene;
    const WorldAppearance& appearance = world.appearance();
    scene.appearance = appearance.isDark() ? Appearance::darkAqua : Appearance::aqua;
    // The accent's value depends on the appearance, which must therefore be set first.
    scene.accent = accentColorValue(appearance.accentColor(), scene.appearance);
    scene.reduceTransparency = appearance.reduceTransparency();
    scene.clockText = clockText(world.wallNow());
    const std::vector<std::string> menus = menusOf(world.apps());
    for (const SimDisplay& display : world.displays().list()) {
        const Rect& frame = display.frame;
        // Tested before the record is added, so it holds for the first display only, which alone
        // gets the status items.
        const bool isPrimary = scene.displays.empty();
        scene.displays.push_back(DesktopDisplay{
            display.id, frame, Rect(frame.minX(), frame.maxY() - kMenuBarHeight, frame.width(), kMenuBarHeight), menus,
            dockOn(world, display.id), menuBarClockFrame(frame),
            isPrimary ? statusItemsOn(world.ui(), frame) : std::vector<DesktopStatusItem>{},
            DesktopPicture{world.desktop().picture(display.id)}});
    }
    addWindows(world, scene);
    return scene;
}

} // namespace zelmar::platform::sim
