/*
 * Shows a Dock tile's menu as accessibility elements when the tile's show-menu action arrives, and
 * takes it down on a press, a cancel or the loss of the tile. actionPerformed schedules build
 * after the configured latency, while open builds at once and skips both the latency and the
 * setting that keeps menus shut. build fills the menu fields and close empties them together, and
 * since build calls close first, at most one menu exists. Actions have an effect only after start
 * has connected the signals.
 */
#include "platform/sim/dock/world_dock_menus.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/dock/world_dock_elements.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/world.h"

#include "foundation/plist/strings_table.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace zelmar::platform::sim {
namespace {

constexpr std::string_view kMenuRole = "AXMenu";
constexpr std::string_view kMenuItemRole = "AXMenuItem";
constexpr std::string_view kStopKey = "STOP_RUNNING_IN_BACKGROUND";

std::map<std::string, AXValue, std::less<>> menuItem(std::string title, bool enabled) {
    return {{std::string(kAXRoleAttribute), std::string(kMenuItemRole)},
            {std::string(kAXTitleAttribute), std::move(title)},
            {std::string(kAXEnabledAttribute), enabled}};
}

// A file that cannot be opened or parsed, a missing key and an empty title all give no value, so
// stopTitle can go on to the next folder with one test.
std::optional<std::string> stopTitleIn(const std::filesystem::path& strings) {
    // Binary mode hands the bytes to the parser unchanged, and the stream buffer iterators below
    // do not skip whitespace as formatted input would.
    std::ifstream file(strings, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<StringsTable> table = readStringsTable(bytes);
    if (!table) {
        return std::nullopt;
    }
    const auto found = table->find(kStopKey);
    if (found == table->end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace

WorldDockMenus::WorldDockMenus(World& world) : world_(world) {}

void WorldDockMenus::start(const ScenarioDockMenu& behaviour) {
    connections_.clear();
    connections_ += world_.accessibility().actionPerformed().connect(
        [this](const AXElement& element, const std::string& action) { actionPerformed(element, action); });
    connections_ += world_.dock().changed().connect([this] { dockChanged(); });
    setBehaviour(behaviour);
}

void WorldDockMenus::setBehaviour(const ScenarioDockMenu& behaviour) {
    behaviour_ = behaviour;
    // Starts the helper ahead of the first menu. Behaviour without a helper does not end one that
    // is already running.
    if (behaviour_.helper) {
        launchHelper();
    }
}

Pid WorldDockMenus::launchHelper(bool finished) {
    WorldApps& apps = world_.apps();
    // The stored pid is reused only while that process still exists, otherwise a new helper is
    // launched. A reused helper keeps its own launch state, whatever finished says.
    if (helperPid_ != 0 && apps.process(helperPid_)) {
        return helperPid_;
    }
    helperPid_ = apps.launchProgram(ProgramLaunch{"DockHelper",
                                                  "/System/Library/CoreServices/Dock.app/Contents/"
                                                  "XPCServices/DockHelper.xpc/Contents/MacOS/DockHelper",
                                                  {}});
    if (const std::shared_ptr<RunningApplication> helper = apps.process(helperPid_)) {
        helper->bundleIdentifier = std::string(helperBundleIdentifier);
        helper->activationPolicy = ActivationPolicy::prohibited;
        helper->isFinishedLaunching = finished;
    }
    return helperPid_;
}

std::string WorldDockMenus::stopTitle() const {
    const std::string& locale = world_.localeIdentifier();
    // Keeps the part before the first separator: "pt_BR" gives "pt" and "zh-Hans" gives "zh". With
    // no separator, find_first_of returns npos and substr keeps the whole string.
    const std::string language = locale.substr(0, locale.find_first_of("_-"));
    const std::filesystem::path resources = world_.hostPath("/System/Library/CoreServices/Dock.app/Contents/Resources");
    for (const std::string& folder : {language, std::string("en")}) {
        if (std::optional<std::string> title = stopTitleIn(resources / (folder + ".lproj") / "DockMenus.strings")) {
            return *title;
        }
    }
    return "Stop Running in Background";
}

std::optional<WorldDockMenus::Tile>
WorldDockMenus::findTile(const std::function<bool(const AXElement&, const DockTile&)>& matches) const {
    const std::vector<DockTile> tiles = world_.dock().tiles();
    const std::vector<AXElement>& items = world_.dockElements().items();
    // Pairs tiles with elements by index, which works because the elements are made in tile order.
    // The list of elements can be longer, with the Handoff item and extras at its end, or empty
    // while there is no tree, so both bounds are needed.
    for (std::size_t index = 0; index < tiles.size() && index < items.size(); ++index) {
        if (tiles[index].kind == DockTile::Kind::application && matches(items[index], tiles[index])) {
            return Tile{items[index], tiles[index].bundleIdentifier};
        }
    }
    return std::nullopt;
}

std::optional<WorldDockMenus::Tile> WorldDockMenus::tileOf(const AXElement& item) const {
    return findTile([&item](const AXElement& element, const DockTile&) { return element == item; });
}

std::optional<WorldDockMenus::Tile> WorldDockMenus::tileOf(std::string_view bundleIdentifier) const {
    return findTile([bundleIdentifier](const AXElement&, const DockTile& tile) {
        return tile.bundleIdentifier == bundleIdentifier;
    });
}

// The result tells whether an application tile with that identifier was found.
bool WorldDockMenus::open(std::string_view bundleIdentifier) {
    const std::optional<Tile> tile = tileOf(bundleIdentifier);
    if (!tile) {
        return false;
    }
    build(*tile);
    return true;
}

void WorldDockMenus::actionPerformed(const AXElement& element, const std::string& action) {
    if (action == kAXShowMenuAction) {
        const std::optional<Tile> tile = tileOf(element);
        if (!tile) {
            return;
        }
        // Counted before the opens test, so a request that is refused a menu still shows up.
        // Elements other than application tiles are not counted.
        ++requests_;
        if (!behaviour_.opens) {
            return;
        }
        // The latency is a number of seconds with a fraction: 0.25 becomes a quarter of a second
        // in the clock's own unit.
        const auto latency = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(behaviour_.latency));
        // The element is captured by value because the local tile is gone when the callback runs.
        // Looking the tile up again also gives build its present bundle identifier.
        pending_ = world_.clock().schedule(world_.clock().now() + latency, world_.mainExecutor(),
                                           world_.guarded([this, item = tile->item] {
                                               // The tile may have gone while the menu was on its way.
                                               if (const std::optional<Tile> still = tileOf(item)) {
                                                   build(*still);
                                               }
                                           }));
        return;
    }
    if (menu_ && element == *menu_ && action == kAXCancelAction) {
        close();
        return;
    }
    // Only the items of the menu now open respond to a press, and each of them closes it.
    if (action != kAXPressAction || std::find(menuItems_.begin(), menuItems_.end(), element) == menuItems_.end()) {
        return;
    }
    // Both values are taken before close, which empties stopItems_ and menuApplication_.
    const bool stops = std::find(stopItems_.begin(), stopItems_.end(), element) != stopItems_.end();
    const std::string application = menuApplication_;
    close();
    if (stops) {
        // The process is looked up again at the press, since it may have ended while the menu was
        // open.
        if (const std::shared_ptr<RunningApplication> background = world_.apps().backgroundProcess(application)) {
            world_.apps().stopRunningInBackground(background->processIdentifier);
        }
    }
}

void WorldDockMenus::build(const Tile& tile) {
    close();
    WorldAccessibility& accessibility = world_.accessibility();
    const Pid dock = world_.dock().pid();
    menu_ = accessibility.addElement(dock, tile.item, {{std::string(kAXRoleAttribute), std::string(kMenuRole)}},
                                     {std::string(kAXCancelAction)});
    menuOwner_ = tile.item;
    menuApplication_ = tile.bundleIdentifier;
    const std::vector<std::string> press{std::string(kAXPressAction)};
    menuItems_.push_back(accessibility.addElement(dock, *menu_, menuItem("Options", true), press));
    // The stop item appears only for an application with a background process. The setting twice
    // adds two items with the same title, and either of them stops the process; disabled adds one
    // that is marked as not enabled.
    if (world_.apps().backgroundProcess(tile.bundleIdentifier) &&
        behaviour_.stopItem != ScenarioDockStopItem::missing) {
        const int count = behaviour_.stopItem == ScenarioDockStopItem::twice ? 2 : 1;
        for (int index = 0; index < count; ++index) {
            const AXElement stop = accessibility.addElement(
                dock, *menu_, menuItem(stopTitle(), behaviour_.stopItem != ScenarioDockStopItem::disabled), press);
            menuItems_.push_back(stop);
            stopItems_.push_back(stop);
        }
    }
    menuItems_.push_back(accessibility.addElement(dock, *menu_, menuItem("Open", true), press));
    // Set before the notification below, so an observer that asks the Dock in response finds the
    // menu open.
    world_.dock().setMenuOpen(true);
    if (behaviour_.helper) {
        // With a helper, the notification comes from the helper's application element, though the
        // menu's own elements belong to the Dock's pid. launchHelper returns the running helper or
        // starts a new one if it has ended.
        accessibility.emit(AXElement{launchHelper(), 0}, kAXMenuOpenedNotification);
    } else {
        accessibility.emit(AXElement{dock, 0}, kAXCreatedNotification);
    }
}

void WorldDockMenus::close() {
    // Comes before the test for an open menu, so that a menu still waiting out its latency is
    // dropped too.
    pending_.cancel();
    if (!menu_) {
        return;
    }
    WorldAccessibility& accessibility = world_.accessibility();
    for (const AXElement& item : menuItems_) {
        accessibility.destroy(item);
    }
    accessibility.destroy(*menu_);
    menu_.reset();
    menuOwner_.reset();
    menuApplication_.clear();
    menuItems_.clear();
    stopItems_.clear();
    // Comes last, when the fields are already empty. Should the Dock signal a change in response,
    // dockChanged finds no owner and does not enter close again.
    world_.dock().setMenuOpen(false);
}

void WorldDockMenus::dockChanged() {
    // Tests the element and not the tile list, so a menu also closes when a rebuild replaces the
    // element of a tile that is still in the Dock. The loss shows only once WorldDockElements has
    // destroyed the old element.
    if (menuOwner_ && !world_.accessibility().element(*menuOwner_)) {
        close();
    }
}

} // namespace zelmar::platform::sim
