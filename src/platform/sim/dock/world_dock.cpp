/*
 * Keeps the running state of the simulated Dock apart from its preference domain and derives its
 * tiles and geometry on demand. State enters by a launch that reads the domain, a resumed run
 * file, setters that also write the domain, or take calls that do not. Geometry setters update
 * their fields first and then call noteGeometryChange, which saves the run and notifies listeners.
 * Readers go through placement, reservation or minimizedWindowTileFrame, which share one cached
 * layout rebuilt when its key differs. The start method must run first, because pid_ is 0 and no
 * settings are loaded until then.
 */
#include "platform/sim/dock/world_dock.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock_elements.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"
#include "platform/system/preferences.h"

#include "foundation/plist/property_list.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>

namespace zelmar::platform::sim {

namespace {

// Names both the preference domain and the process that is launched.
constexpr std::string_view kDockIdentifier = "com.apple.dock";
constexpr std::string_view kFinderIdentifier = "com.apple.finder";

// One entry of "persistent-apps", as the Dock stores it.
PlistValue persistentAppTile(const std::string& bundleIdentifier, const AppBundle* bundle) {
    // The identifier is written even when no bundle is known, and it is the one part
    // bundleIdentifiersOf reads back. A kept application without a bundle therefore survives the
    // round trip through the domain, just without its path and label.
    PlistValue tileData = PlistValue::dictionary({{"bundle-identifier", bundleIdentifier}});
    if (bundle != nullptr) {
        tileData.set("file-data", PlistValue::dictionary(
                                      {{"_CFURLString", "file://" + bundle->macPath + "/"}, {"_CFURLStringType", 15}}));
        tileData.set("file-label", bundle->name);
    }
    return PlistValue::dictionary({{"tile-data", std::move(tileData)}, {"tile-type", "file-tile"}});
}

// Malformed tiles are skipped one by one, so a bad entry does not cost the rest of the list.
// Duplicates are kept here and dropped later by listShownApplications.
std::vector<std::string> bundleIdentifiersOf(const PlistValue& persistentApps) {
    std::vector<std::string> identifiers;
    const PlistArray* tiles = persistentApps.asArray();
    if (tiles == nullptr) {
        return identifiers;
    }
    for (const PlistValue& tile : *tiles) {
        const PlistValue* tileData = tile.find("tile-data");
        const PlistValue* identifier = tileData ? tileData->find("bundle-identifier") : nullptr;
        if (identifier && identifier->asString()) {
            identifiers.push_back(*identifier->asString());
        }
    }
    return identifiers;
}

// What a Dock starting now takes from its domain; values of the wrong kind count as missing.
struct DomainSettings {
    DockEdge edge = DockEdge::bottom;
    double tileSize = 48;
    bool magnification = false;
    double largeSize = 64;
    bool autoHide = false;
};

// Each value passes through a typed accessor, so a missing key and a value of the wrong kind both
// end as an empty optional and take the same default. A domain with no "orientation" and no
// "tilesize" gives the bottom edge and clampTileSize(48). Sizes are clamped here, so callers
// compare and store clamped values even when the domain holds one out of range.
DomainSettings settingsOf(const PlistDictionary& domain) {
    auto number = [&](std::string_view key) -> std::optional<double> {
        const PlistValue* value = domain.find(key);
        return value ? value->asNumber() : std::nullopt;
    };
    auto boolean = [&](std::string_view key) -> std::optional<bool> {
        const PlistValue* value = domain.find(key);
        return value ? value->asBool() : std::nullopt;
    };
    const PlistValue* orientation = domain.find("orientation");
    const std::string* orientationText = orientation ? orientation->asString() : nullptr;
    DomainSettings settings;
    // A text that names no edge falls back to the bottom, like a missing one.
    settings.edge = orientationText ? dockEdgeFromName(*orientationText).value_or(DockEdge::bottom) : DockEdge::bottom;
    settings.tileSize = clampTileSize(number("tilesize").value_or(48));
    settings.magnification = boolean("magnification").value_or(false);
    settings.largeSize = clampTileSize(number("largesize").value_or(64));
    settings.autoHide = boolean("autohide").value_or(false);
    return settings;
}

bool folderHasEntries(const std::filesystem::path& folder) {
    // With the error code form, a folder that is missing or cannot be opened gives the end
    // iterator, so it counts as empty instead of throwing.
    std::error_code status;
    return std::filesystem::directory_iterator(folder, status) != std::filesystem::directory_iterator();
}

} // namespace

WorldDock::WorldDock(World& world) : world_(world) {}

void WorldDock::start(const ScenarioDock& scenario) {
    WorldPreferences& prefs = world_.prefs();
    const PlistDictionary stored = prefs.readExternal(kDockIdentifier);
    // The Dock fills in what its domain lacks with one write.
    WorldPreferences::ExternalValues missing;
    // Checks only that the key is present in the snapshot taken above, not its kind. A stored
    // value of the wrong kind is therefore left alone, and settingsOf later replaces it with its
    // own default, not with the scenario's value.
    auto initialize = [&](std::string_view key, PlistValue value) {
        if (!stored.contains(key)) {
            missing.emplace_back(std::string(key), std::move(value));
        }
    };
    initialize("orientation", std::string(dockEdgeName(scenario.orientation)));
    initialize("tilesize", scenario.tileSize);
    initialize("magnification", scenario.magnification);
    initialize("largesize", scenario.largeSize);
    initialize("autohide", scenario.autoHide);
    PlistArray tiles;
    for (const std::string& identifier : scenario.persistentApps) {
        tiles.push_back(persistentAppTile(identifier, world_.apps().bundle(identifier)));
    }
    initialize("persistent-apps", PlistValue(std::move(tiles)));
    if (!missing.empty()) {
        prefs.setExternal(kDockIdentifier, std::move(missing));
    }
    // Set for resumed and new runs alike, since neither the run file nor the domain says which
    // display the Dock is on.
    display_ = scenario.display;
    // Must follow the write above, because launchProcess reads the domain back. A resumed run
    // skips that reading and keeps its saved settings, even where the domain now differs.
    if (!resumeRun()) {
        launchProcess();
    }
    // Nothing in this method calls noteGeometryChange, so the run has to be saved explicitly.
    saveRun();
}

std::optional<DisplayID> WorldDock::display() const {
    const std::vector<SimDisplay>& displays = world_.displays().list();
    if (displays.empty()) {
        return std::nullopt;
    }
    // The preferred display counts only while it is attached; otherwise the first one in the list
    // stands in, without changing display_.
    if (display_ && world_.displays().find(*display_) != nullptr) {
        return display_;
    }
    return displays.front().id;
}

// Rebuilds the list when either revision differs from the one it was made with. The returned
// reference points into the cache, so a later call that rebuilds the list also changes what the
// reference shows.
const std::vector<std::string>& WorldDock::shownApplications() const {
    const std::uint64_t appsRevision = world_.apps().revision();
    if (!shown_ || shown_->appsRevision != appsRevision || shown_->keptRevision != keptRevision_) {
        shown_ = ShownApplications{appsRevision, keptRevision_, listShownApplications()};
    }
    return shown_->identifiers;
}

std::vector<std::string> WorldDock::listShownApplications() const {
    const WorldApps& apps = world_.apps();
    std::vector<std::string> shown;
    // The first mention fixes an application's place and later ones are ignored. With A and B kept
    // and A and C running, the order is Finder, A, B, C. An identifier with neither a bundle nor a
    // process gets no tile, though it stays in persistentApps_.
    auto addApplication = [&](const std::string& identifier) {
        if (std::find(shown.begin(), shown.end(), identifier) != shown.end()) {
            return;
        }
        if (apps.bundle(identifier) == nullptr && apps.process(identifier) == nullptr) {
            return;
        }
        shown.push_back(identifier);
    };
    addApplication(std::string(kFinderIdentifier));
    for (const std::string& identifier : persistentApps_) {
        addApplication(identifier);
    }
    for (const auto& process : apps.running()) {
        if (process->activationPolicy == ActivationPolicy::regular && process->bundleIdentifier) {
            addApplication(*process->bundleIdentifier);
        }
    }
    // This program is no simulated process, but it runs here and has a tile while it asks for one.
    const std::string own = world_.mainBundle().identifierOrDevelopment();
    // Goes round addApplication, which would drop an identifier that has neither a bundle nor a
    // simulated process.
    if (world_.apps().self()->activationPolicy == ActivationPolicy::regular &&
        std::find(shown.begin(), shown.end(), own) == shown.end()) {
        shown.push_back(own);
    }
    return shown;
}

// An empty display name falls back to the identifier, and a missing icon file leaves the path
// empty.
DockTile WorldDock::ownTile() const {
    const BundleInfo& bundle = world_.mainBundle();
    DockTile tile;
    tile.bundleIdentifier = bundle.identifierOrDevelopment();
    tile.label = bundle.displayName.empty() ? tile.bundleIdentifier : bundle.displayName;
    // The program has no icon file of its own; the Dock shows the generic application icon then.
    const std::filesystem::path icon = bundle.resourcePath / "icons" / "application.png";
    std::error_code status;
    tile.iconPath = std::filesystem::exists(icon, status) ? std::optional(icon) : std::nullopt;
    tile.bundlePath = bundle.bundlePath;
    tile.isRunning = true;
    return tile;
}

// The order here, applications, separator, minimized windows, Trash, has to match the items
// layoutOn lays out and the index minimizedWindowTileFrame computes. Adding or moving a kind of
// tile means changing all three.
std::vector<DockTile> WorldDock::tiles() const {
    const WorldApps& apps = world_.apps();
    std::vector<DockTile> tiles;
    for (const std::string& identifier : listShownApplications()) {
        const AppBundle* bundle = apps.bundle(identifier);
        const auto process = apps.process(identifier);
        DockTile tile;
        // Every listed identifier but this program's own was admitted because it has a bundle or a
        // process, so having neither leads to ownTile. Inside this branch a null bundle means
        // process is set, which the fallbacks below rely on.
        if (bundle || process) {
            tile.bundleIdentifier = identifier;
            tile.label = bundle ? bundle->name : process->localizedName.value_or(identifier);
            tile.iconPath = bundle ? bundle->iconPath : std::nullopt;
            tile.bundlePath = bundle ? std::optional(bundle->path) : process->bundlePath;
            tile.isRunning = process != nullptr;
        } else {
            tile = ownTile();
        }
        // Labels are kept by identifier apart from the tiles, so one set for an application that
        // is not shown waits in the map until its tile appears.
        if (const auto label = statusLabels_.find(identifier); label != statusLabels_.end()) {
            tile.statusLabel = label->second;
        }
        tiles.push_back(std::move(tile));
    }
    tiles.push_back(DockTile{DockTile::Kind::separator, {}, {}, {}, {}, false, {}});
    for (const WindowNumber window : minimizedWindows_) {
        // A window that can no longer be found keeps its tile with an empty title, so the number
        // of tiles still agrees with minimizedWindows_ and the layout.
        const std::optional<SimWindow> shown = world_.windows().window(window);
        tiles.push_back(DockTile{
            DockTile::Kind::minimizedWindow, {}, shown ? shown->title : std::string(), {}, {}, false, {}, window});
    }
    const bool trashFull = folderHasEntries(world_.trashFolder());
    const std::filesystem::path dockResources =
        world_.hostPath("/System/Library/CoreServices/Dock.app/Contents/Resources");
    const std::filesystem::path trashIcon = dockResources / (trashFull ? "trashfull2.png" : "trashempty2.png");
    tiles.push_back(DockTile{DockTile::Kind::trash,
                             {},
                             "Trash",
                             std::filesystem::exists(trashIcon) ? std::optional(trashIcon) : std::nullopt,
                             {},
                             false,
                             {}});
    return tiles;
}

std::optional<DockPlacement> WorldDock::placement() const {
    const std::optional<DisplayID> id = display();
    if (!id) {
        return std::nullopt;
    }
    return DockPlacement{*id, edge_, layoutOn(*id), autoHide_};
}

// The display must be attached, since its entry is dereferenced at once; callers pass the result
// of display(). The returned reference points into the cache and changes with the next rebuild.
const DockLayout& WorldDock::layoutOn(DisplayID display) const {
    // The stall caps only the size used for the layout. With tileSize_ at 80 and a stall of 64 the
    // Dock is laid out at 64, while with tileSize_ at 48 the stall has no effect. Any new input of
    // layoutDock belongs in this key too, or a change to it would leave the old layout in use.
    const LayoutKey key{display,
                        world_.displays().find(display)->frame,
                        edge_,
                        depthStall_ ? std::min(tileSize_, *depthStall_) : tileSize_,
                        magnification_,
                        largeSize_,
                        autoHide_,
                        shownApplications().size(),
                        minimizedWindows_.size()};
    if (!layout_ || !(layout_->first == key)) {
        DockLayoutInput input;
        input.displayFrame = key.displayFrame;
        input.edge = key.edge;
        input.tileSize = key.tileSize;
        input.magnification = key.magnification;
        input.largeSize = key.largeSize;
        input.autoHide = key.autoHide;
        // The applications, the separator and the Trash; only their kinds count, so the Trash's
        // folder is not read.
        input.items.assign(key.applications, DockItemKind::tile);
        input.items.push_back(DockItemKind::separator);
        // The extra one is the Trash. Five applications and two minimized windows give nine items:
        // 0 to 4, the separator at 5, the windows at 6 and 7, and the Trash at 8.
        input.items.insert(input.items.end(), key.minimizedWindows + 1, DockItemKind::tile);
        layout_.emplace(key, layoutDock(input));
    }
    return layout_->second;
}

std::optional<std::pair<DockEdge, double>> WorldDock::reservation(DisplayID display) const {
    const std::optional<DisplayID> id = this->display();
    if (!id || *id != display) {
        return std::nullopt;
    }
    return std::pair{edge_, layoutOn(*id).reservedDepth};
}

// Only the edge has a key in the domain, and it is written only when it changes. The display lives
// in display_ alone.
void WorldDock::move(DisplayID display, DockEdge edge) {
    display_ = display;
    if (edge != edge_) {
        edge_ = edge;
        writeDomain("orientation", std::string(dockEdgeName(edge)));
    }
    noteGeometryChange();
}

// Clamped before the write, so the domain and the running Dock hold the same number.
void WorldDock::setTileSize(double tileSize) {
    tileSize_ = clampTileSize(tileSize);
    writeDomain("tilesize", tileSize_);
    noteGeometryChange();
}

void WorldDock::setMagnification(bool on, std::optional<double> largeSize) {
    magnification_ = on;
    writeDomain("magnification", on);
    // Without a size, the earlier large size stays in both the Dock and the domain.
    if (largeSize) {
        largeSize_ = clampTileSize(*largeSize);
        writeDomain("largesize", largeSize_);
    }
    noteGeometryChange();
}

void WorldDock::setAutoHide(bool on) {
    autoHide_ = on;
    writeDomain("autohide", on);
    noteGeometryChange();
}

// Leaves the domain as it is, so settingsDifferingFromDomain lists "autohide" whenever the two
// disagree.
void WorldDock::takeAutoHide(bool on) {
    autoHide_ = on;
    noteGeometryChange();
}

void WorldDock::takeTileSize(double tileSize) {
    tileSize_ = clampTileSize(tileSize);
    noteGeometryChange();
}

void WorldDock::takeOrientation(DockEdge edge) {
    // Asking for the edge the Dock already has is not deferred; it falls through and cancels a
    // pending change.
    if (defersOrientation_ && edge != edge_) {
        pendingOrientation_ = edge;
        // The geometry has not changed, so listeners are not told, but the pending edge belongs to
        // the saved run.
        saveRun();
        return;
    }
    pendingOrientation_.reset();
    edge_ = edge;
    noteGeometryChange();
}

void WorldDock::setPersistentApps(std::vector<std::string> bundleIdentifiers) {
    PlistArray tiles;
    for (const std::string& identifier : bundleIdentifiers) {
        tiles.push_back(persistentAppTile(identifier, world_.apps().bundle(identifier)));
    }
    // The tiles are built before this move because it empties the parameter.
    persistentApps_ = std::move(bundleIdentifiers);
    // Makes shownApplications rebuild its list; without it the layout would go on counting the old
    // kept applications.
    ++keptRevision_;
    writeDomain("persistent-apps", PlistValue(std::move(tiles)));
    noteGeometryChange();
}

// Labels do not affect the geometry and are not part of the run file, so this only posts the
// signal. It does so even when the label is unchanged.
void WorldDock::setStatusLabel(const std::string& bundleIdentifier, std::string label) {
    if (label.empty()) {
        statusLabels_.erase(bundleIdentifier);
    } else {
        statusLabels_[bundleIdentifier] = std::move(label);
    }
    world_.post(changed_);
}

std::string WorldDock::statusLabel(const std::string& bundleIdentifier) const {
    const auto found = statusLabels_.find(bundleIdentifier);
    return found == statusLabels_.end() ? std::string() : found->second;
}

void WorldDock::setHandoffItem(std::optional<SimHandoffItem> item) {
    handoffItem_ = std::move(item);
    world_.post(changed_);
}

bool WorldDock::pressHandoffItem() {
    if (!handoffItem_) {
        return false;
    }
    // The item stays on offer after a press, so repeated presses keep counting.
    ++handoffPresses_;
    return true;
}

void WorldDock::relaunch() {
    if (pid_ != 0) {
        world_.apps().quit(pid_);
    }
    // At this point pid_ still holds the old process's number. The domain reading inside
    // launchProcess takes a nonzero pid_ as the sign of a relaunch, so clearing it first would
    // turn off the deferral of orientation.
    launchProcess();
    // The new process answers for its tiles from its first moment, before the change is announced:
    // whoever hears of the launch first reads a whole tree, not an empty root.
    world_.dockElements().sync();
    // Also saves the run, which puts the new pid in the run file.
    noteGeometryChange();
}

// An empty result means only that the service took the request, not that the Dock moved; `never`
// and `late` answer the same way as `moves`. The counter goes up for unreachable requests too.
std::optional<std::string> WorldDock::requestDisplayMove(DisplayID display) {
    ++moveRequests_;
    switch (moveOutcome_) {
    case DockMoveOutcome::unreachable:
        return "Connection invalid";
    case DockMoveOutcome::never:
        return std::nullopt;
    case DockMoveOutcome::late:
        // Only one move is held, so a second late request replaces the first.
        lateMove_ = display;
        return std::nullopt;
    case DockMoveOutcome::wrongDisplay:
        // Takes the first attached display other than the one asked for. When there is no other,
        // the loop leaves `display` as it was and the Dock goes where it was asked to.
        for (const SimDisplay& other : world_.displays().list()) {
            if (other.id != display) {
                display = other.id;
                break;
            }
        }
        break;
    case DockMoveOutcome::moves:
        break;
    }
    // The display is looked up again when the task runs, since it may have been detached after the
    // request. The edge is also read then, so a change of edge made in between is kept.
    world_.mainExecutor().post(world_.guarded([this, display] {
        if (world_.displays().find(display) != nullptr) {
            move(display, edge_);
        }
    }));
    return std::nullopt;
}

bool WorldDock::completeLateMove() {
    // The held move is taken out before it is checked. If its display has gone, the move is lost
    // and a second call returns false as well.
    const std::optional<DisplayID> display = std::exchange(lateMove_, std::nullopt);
    if (!display || world_.displays().find(*display) == nullptr) {
        return false;
    }
    move(*display, edge_);
    return true;
}

bool WorldDock::applyPendingOrientation() {
    // Taking the value out first means noteGeometryChange saves a run without a pending edge.
    const std::optional<DockEdge> pending = std::exchange(pendingOrientation_, std::nullopt);
    if (!pending) {
        return false;
    }
    edge_ = *pending;
    noteGeometryChange();
    return true;
}

// An empty value lifts the stall. Neither tileSize_ nor the domain is touched, so tileSize() still
// answers the requested size.
void WorldDock::setDepthStall(std::optional<double> tileSize) {
    depthStall_ = tileSize;
    noteGeometryChange();
}

void WorldDock::displaysChanged() {
    // Forgetting the display makes the fallback lasting: if the same display comes back, the Dock
    // stays on the first attached one until it is moved.
    if (display_ && world_.displays().find(*display_) == nullptr) {
        display_.reset();
    }
}

// No cache is cleared here, since shownApplications compares the applications' revision at its
// next use.
void WorldDock::applicationsChanged() {
    world_.post(changed_);
}

void WorldDock::launchProcess() {
    // Comes before pid_ is replaced, because readDomain uses the old value to tell a relaunch from
    // a first start.
    readDomain();
    const Expected<Pid, Error> launched = world_.apps().launch(kDockIdentifier);
    // A failed launch leaves pid_ at 0, and saveRun then writes nothing.
    pid_ = launched ? *launched : 0;
    live_.startRun();
}

// Everything required is checked and the process launched before any field is set, so a false
// result leaves the Dock's state untouched and lets start launch a new run.
bool WorldDock::resumeRun() {
    const std::optional<std::filesystem::path>& file = world_.dockRunFile();
    std::error_code status;
    if (!file || !std::filesystem::exists(*file, status)) {
        return false;
    }
    const Expected<PlistValue, Error> saved = readPlistFile(*file);
    const PlistValue* pid = saved ? saved->find("pid") : nullptr;
    const PlistValue* since = saved ? saved->find("launchMicroseconds") : nullptr;
    const PlistValue* edge = saved ? saved->find("edge") : nullptr;
    const PlistValue* tileSize = saved ? saved->find("tileSize") : nullptr;
    const PlistValue* magnification = saved ? saved->find("magnification") : nullptr;
    const PlistValue* largeSize = saved ? saved->find("largeSize") : nullptr;
    const PlistValue* autoHide = saved ? saved->find("autoHide") : nullptr;
    const PlistValue* apps = saved ? saved->find("persistentApps") : nullptr;
    // These entries must all be present and of the right kind, or the whole file is passed over.
    // Only "pendingOrientation" and "live" may be absent.
    if (!pid || !pid->asInt64() || !since || !since->asInt64() || !edge || !edge->asString() ||
        !dockEdgeFromName(*edge->asString()) || !tileSize || !tileSize->asNumber() || !magnification ||
        !magnification->isBoolean() || !largeSize || !largeSize->asNumber() || !autoHide || !autoHide->isBoolean() ||
        !apps || !apps->asArray()) {
        return false;
    }
    // Passing the saved pid and start time makes the process continue the earlier run instead of
    // getting a new identity.
    const Expected<Pid, Error> resumed = world_.apps().launch(
        kDockIdentifier, {},
        AlreadyRunning{static_cast<Pid>(*pid->asInt64()),
                       std::chrono::system_clock::time_point(std::chrono::microseconds(*since->asInt64()))});
    if (!resumed) {
        return false;
    }
    pid_ = *resumed;
    edge_ = *dockEdgeFromName(*edge->asString());
    const PlistValue* pending = saved->find("pendingOrientation");
    // An absent entry, or a text that names no edge, simply means that no change is pending.
    pendingOrientation_ = pending && pending->asString() ? dockEdgeFromName(*pending->asString()) : std::nullopt;
    tileSize_ = *tileSize->asNumber();
    magnification_ = *magnification->asBool();
    largeSize_ = *largeSize->asNumber();
    autoHide_ = *autoHide->asBool();
    persistentApps_.clear();
    for (const PlistValue& app : *apps->asArray()) {
        if (app.asString()) {
            persistentApps_.push_back(*app.asString());
        }
    }
    live_.resumeRun(saved->find("live"));
    return true;
}

// Does nothing without a run file or a running Dock process. A failed write is ignored, so the
// Dock carries on and only the saved copy is out of date. A field added here needs its counterpart
// in resumeRun.
void WorldDock::saveRun() {
    const std::optional<std::filesystem::path>& file = world_.dockRunFile();
    const std::shared_ptr<RunningApplication> process = pid_ != 0 ? world_.apps().process(pid_) : nullptr;
    if (!file || !process) {
        return;
    }
    PlistArray apps;
    for (const std::string& identifier : persistentApps_) {
        apps.push_back(PlistValue(identifier));
    }
    // A process without a launch date is saved with 0 microseconds, the clock's epoch, so the
    // entry resumeRun requires is still there.
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
        process->launchDate.value_or(std::chrono::system_clock::time_point{}).time_since_epoch());
    PlistValue saved = PlistValue::dictionary({{"pid", static_cast<std::int64_t>(pid_)},
                                               {"launchMicroseconds", static_cast<std::int64_t>(since.count())},
                                               {"edge", std::string(dockEdgeName(edge_))},
                                               {"tileSize", tileSize_},
                                               {"magnification", magnification_},
                                               {"largeSize", largeSize_},
                                               {"autoHide", autoHide_},
                                               {"persistentApps", PlistValue(std::move(apps))},
                                               {"live", live_.savedRun()}});
    if (pendingOrientation_) {
        saved.set("pendingOrientation", std::string(dockEdgeName(*pendingOrientation_)));
    }
    (void)writePlistFile(*file, saved, PlistFormat::xml);
}

// Without the file, resumeRun finds nothing at the next start and the Dock reads its domain. A
// file that is already gone is no error. A later saveRun writes the file again if the process
// still exists.
void WorldDock::runEnded() {
    if (const std::optional<std::filesystem::path>& file = world_.dockRunFile()) {
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
    }
}

void WorldDock::readDomain() {
    const PlistDictionary domain = world_.prefs().readExternal(kDockIdentifier);
    const DomainSettings settings = settingsOf(domain);
    pendingOrientation_.reset();
    // Deferral applies only to a relaunch. If the Dock is at the bottom and the domain says left,
    // a relaunch keeps edge_ at the bottom with left pending, while a first start, with pid_ at 0,
    // goes left directly.
    if (defersOrientation_ && pid_ != 0 && settings.edge != edge_) {
        pendingOrientation_ = settings.edge;
    } else {
        edge_ = settings.edge;
    }
    tileSize_ = settings.tileSize;
    magnification_ = settings.magnification;
    largeSize_ = settings.largeSize;
    autoHide_ = settings.autoHide;
    const PlistValue* persistentApps = domain.find("persistent-apps");
    // A missing list means no kept applications; the Finder still gets its tile from
    // listShownApplications.
    persistentApps_ = persistentApps ? bundleIdentifiersOf(*persistentApps) : std::vector<std::string>();
    ++keptRevision_;
}

// Reads all the settings but takes over only the named one, so other differences from the domain
// remain. An orientation is taken at once even while the Dock defers such changes, and any pending
// edge is dropped.
void WorldDock::takeSetting(std::string_view key) {
    const DomainSettings settings = settingsOf(world_.prefs().readExternal(kDockIdentifier));
    if (key == "autohide") {
        autoHide_ = settings.autoHide;
    } else if (key == "orientation") {
        pendingOrientation_.reset();
        edge_ = settings.edge;
    } else if (key == "tilesize") {
        tileSize_ = settings.tileSize;
    } else if (key == "magnification") {
        magnification_ = settings.magnification;
    }
    // Receives every key, including those handled above.
    live_.takeSetting(key);
    noteGeometryChange();
}

std::vector<std::string> WorldDock::settingsDifferingFromDomain() {
    const DomainSettings settings = settingsOf(world_.prefs().readExternal(kDockIdentifier));
    std::vector<std::string> differing;
    if (autoHide_ != settings.autoHide) {
        differing.emplace_back("autohide");
    }
    // A pending edge counts as a difference even if edge_ matches the domain, because the Dock has
    // not settled yet.
    if (edge_ != settings.edge || pendingOrientation_) {
        differing.emplace_back("orientation");
    }
    // A live tile size comes back through the Dock's 0…1 scale.
    if (std::abs(tileSize_ - settings.tileSize) > 0.5) {
        differing.emplace_back("tilesize");
    }
    if (magnification_ != settings.magnification) {
        differing.emplace_back("magnification");
    }
    // The live part adds the keys it looks after itself.
    for (std::string& key : live_.settingsDifferingFromDomain()) {
        differing.push_back(std::move(key));
    }
    return differing;
}

void WorldDock::writeDomain(std::string_view key, PlistValue value) {
    world_.prefs().setExternal(kDockIdentifier, key, std::move(value));
}

void WorldDock::addMinimizedWindow(WindowNumber window) {
    // A window has at most one tile; adding it again keeps its place and notifies nobody.
    if (std::find(minimizedWindows_.begin(), minimizedWindows_.end(), window) == minimizedWindows_.end()) {
        minimizedWindows_.push_back(window);
        noteGeometryChange();
    }
}

void WorldDock::removeMinimizedWindow(WindowNumber window) {
    if (std::erase(minimizedWindows_, window) > 0) {
        noteGeometryChange();
    }
}

// The index follows the layout's item order. With five applications, the second minimized window
// is item 5 + 1 + 1 = 7.
std::optional<Rect> WorldDock::minimizedWindowTileFrame(WindowNumber window) const {
    const auto found = std::find(minimizedWindows_.begin(), minimizedWindows_.end(), window);
    const std::optional<DockPlacement> where = placement();
    if (found == minimizedWindows_.end() || !where) {
        return std::nullopt;
    }
    // After the applications and the separator.
    const std::size_t index =
        shownApplications().size() + 1 + static_cast<std::size_t>(found - minimizedWindows_.begin());
    // Covers a layout that holds fewer frames than items.
    if (index >= where->layout.itemFrames.size()) {
        return std::nullopt;
    }
    return where->layout.itemFrames[index];
}

// The state is saved immediately, so callers must have set their fields before this call. It
// compares nothing: setting a value the Dock already has still saves and notifies.
void WorldDock::noteGeometryChange() {
    saveRun();
    world_.post(changed_);
    world_.displays().noteChange();
}

} // namespace zelmar::platform::sim
