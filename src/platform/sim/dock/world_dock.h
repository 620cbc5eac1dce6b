#pragma once

// WorldDock: the simulated system Dock: a process ("com.apple.dock") with a World pid, its
// preference domain "com.apple.dock", its display, edge and frame, and its tiles.
//
// - The Dock reads its domain when it launches or relaunches ("orientation", "tilesize",
//   "magnification", "largesize", "autohide", "persistent-apps"); values of the wrong kind count
//   as missing. Changes written to the domain by others take effect only at the next relaunch.
// - The control verbs stand for the user changing the Dock's settings: the Dock writes its domain
//   (as another process, so observers of the domain hear of it) and takes the new state at once.
// - Tiles: the Finder, the applications kept in the Dock ("persistent-apps"), then running regular
//   applications not kept there, this program while its activation policy is regular, a separator
//   and the Trash (full or empty by the Trash folder).
// - Geometry follows dock_geometry.h; it lives on the Dock's display, which falls back to the
//   primary display when its own goes away.
// - Status labels: an application tile may carry a label (a notification badge such as "3"), set
//   by the application; a Handoff item may be offered, with the label of the device it comes from.
//   Each press on the Handoff item is counted.
// - `changed` is emitted (posted) after the tiles, their labels, the Handoff item or the geometry
//   changed; geometry changes also post the displays' change notice, since visible frames move
//   with the Dock.
// - A Dock that the program terminates is started again at once, as launchd does: a new pid that
//   reads the domain again (SimRunningApplications).
// - The move service ("com.apple.dock.sidecar"): a move request is answered by `moveOutcome`:
//   `moves` carries it out in a later main-executor turn; `late` holds it until
//   `completeLateMove`; `never` drops it; `wrongDisplay` moves the Dock to another attached display
//   than asked (when there is one); `unreachable` answers the transport error at once.
// - Orientation may be deferred (`setDefersOrientation`): a relaunch that reads another
//   "orientation" keeps the old edge and shows the new one as `pendingOrientation` until
//   `applyPendingOrientation`, as the real Dock sometimes finishes an orientation change late.
// - Depth stall (`setDepthStall`): tiles larger than the given size no longer deepen the Dock (it
//   lays out as if they were that size), while "tilesize" still reads what was asked, as a Dock that
//   will not grow any more.
// - Visibility: the Dock's windows are on screen unless it auto-hides (`windowsOnScreen`); an open
//   Dock menu (`setMenuOpen`, as a Dock-menu command opens one) is on screen and brings an
//   auto-hidden Dock out while it is open.
// - Live changes (`live()`, WorldDockLive) reach the running Dock through the `take…` calls,
//   which change its state without writing its domain.
// - With a run file (WorldOptions::dockRunFile) the Dock outlives the program: every change of
//   its running state is saved there at once, a World that starts over the file resumes that run
//   (same pid and start time, its edge, size, hiding and live settings, whatever its domain says
//   by now), and a Dock that was signalled to quit leaves no run behind, so the next World starts
//   a new one from the domain, as launchd would.

#include "platform/identifiers.h"
#include "platform/sim/dock/dock_geometry.h"
#include "platform/sim/dock/world_dock_live.h"
#include "platform/sim/scenario.h"

#include "foundation/observation/signal.h"
#include "foundation/plist/plist_value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct DockTile {
    enum class Kind { application, separator, trash, minimizedWindow };
    Kind kind = Kind::application;
    std::string bundleIdentifier;
    std::string label;
    std::optional<std::filesystem::path> iconPath;
    std::optional<std::filesystem::path> bundlePath;
    bool isRunning = false;
    // The label the Dock shows on the tile; empty for none.
    std::string statusLabel;
    // The window a minimized window's tile stands for.
    WindowNumber window = 0;

    bool operator==(const DockTile&) const = default;
};

struct SimHandoffItem {
    std::string title;
    // Such as "com.apple.iphone-15".
    std::string deviceLabel;

    bool operator==(const SimHandoffItem&) const = default;
};

enum class DockMoveOutcome { moves, late, never, wrongDisplay, unreachable };

struct DockPlacement {
    DisplayID display = 0;
    DockEdge edge = DockEdge::bottom;
    DockLayout layout;
    bool autoHide = false;
};

class WorldDock {
public:
    explicit WorldDock(World& world);

    // Writes the scenario's settings for every key the domain does not hold yet (the Dock's
    // factory settings), then launches the Dock.
    void start(const ScenarioDock& scenario);

    Pid pid() const { return pid_; }
    std::optional<DisplayID> display() const;
    DockEdge edge() const { return edge_; }
    double tileSize() const { return tileSize_; }
    bool magnification() const { return magnification_; }
    bool autoHide() const { return autoHide_; }
    std::vector<std::string> persistentApps() const { return persistentApps_; }

    std::vector<DockTile> tiles() const;
    // Where the Dock is; none when no display is attached.
    std::optional<DockPlacement> placement() const;
    // The Dock's reservation on `display`: its edge and depth, or none when it is elsewhere.
    std::optional<std::pair<DockEdge, double>> reservation(DisplayID display) const;

    void move(DisplayID display, DockEdge edge);
    void setTileSize(double tileSize);
    void setMagnification(bool on, std::optional<double> largeSize = std::nullopt);
    void setAutoHide(bool on);
    void setPersistentApps(std::vector<std::string> bundleIdentifiers);
    // An empty label takes the tile's label away.
    void setStatusLabel(const std::string& bundleIdentifier, std::string label);
    // Empty when the application carries no label.
    std::string statusLabel(const std::string& bundleIdentifier) const;
    void setHandoffItem(std::optional<SimHandoffItem> item);
    const std::optional<SimHandoffItem>& handoffItem() const { return handoffItem_; }
    // False when no Handoff item is offered.
    bool pressHandoffItem();
    int handoffPresses() const { return handoffPresses_; }
    // Quits the Dock process and starts a new one (a new pid) that reads its domain again.
    void relaunch();
    // The running Dock takes what its domain now holds for `key`, as the Dock's own settings make
    // it do; a value written by another process alone waits for the next start.
    void takeSetting(std::string_view key);
    // The settings the running Dock shows otherwise than a Dock started now would read them from
    // its domain: "autohide", "orientation", "tilesize" (beyond half a point), "magnification",
    // "mineffect", "autohide-delay", "minimize-to-application".
    std::vector<std::string> settingsDifferingFromDomain();
    // The run file's share: the state of the run now going, and its end by a signal.
    void saveRun();
    void runEnded();

    // The move service. Answers the transport's error text when the service cannot be reached.
    std::optional<std::string> requestDisplayMove(DisplayID display);
    void setMoveOutcome(DockMoveOutcome outcome) { moveOutcome_ = outcome; }
    // Carries out the move held by `late`; false when none is held.
    bool completeLateMove();
    int moveRequests() const { return moveRequests_; }

    void setDefersOrientation(bool defers) { defersOrientation_ = defers; }
    const std::optional<DockEdge>& pendingOrientation() const { return pendingOrientation_; }
    // False when no orientation is pending.
    bool applyPendingOrientation();
    void setDepthStall(std::optional<double> tileSize);
    bool windowsOnScreen() const { return !autoHide_ || menuOpen_; }
    void setMenuOpen(bool open) { menuOpen_ = open; }
    bool menuOpen() const { return menuOpen_; }

    WorldDockLive& live() { return live_; }
    void takeAutoHide(bool on);
    void takeTileSize(double tileSize);
    // Deferred like a relaunch's orientation while the Dock defers orientation changes.
    void takeOrientation(DockEdge edge);

    // Minimized windows have tiles of their own between the separator and the Trash, in the order
    // they went in.
    void addMinimizedWindow(WindowNumber window);
    void removeMinimizedWindow(WindowNumber window);
    const std::vector<WindowNumber>& minimizedWindows() const { return minimizedWindows_; }
    // Where the window's tile stands (AppKit space); none when it has no tile or no display shows
    // the Dock.
    std::optional<Rect> minimizedWindowTileFrame(WindowNumber window) const;

    const Signal<>& changed() const { return changed_; }
    Signal<>& changed() { return changed_; }

    // The World's hooks: displays or applications changed.
    void displaysChanged();
    void applicationsChanged();

private:
    // What the layout is made of; the layout is kept while this stays the same.
    struct LayoutKey {
        DisplayID display = 0;
        Rect displayFrame;
        DockEdge edge = DockEdge::bottom;
        double tileSize = 0;
        bool magnification = false;
        double largeSize = 0;
        bool autoHide = false;
        std::size_t applications = 0;
        std::size_t minimizedWindows = 0;

        bool operator==(const LayoutKey&) const = default;
    };
    struct ShownApplications {
        std::uint64_t appsRevision = 0;
        std::uint64_t keptRevision = 0;
        std::vector<std::string> identifiers;
    };

    // The applications with a tile, in order: Finder, the kept ones, then the running ones. Screens
    // read the Dock's reservation on every paint, so the list is made again only after the
    // applications or the kept ones changed, and the layout only when its key differs.
    const std::vector<std::string>& shownApplications() const;
    std::vector<std::string> listShownApplications() const;
    // This program's tile: its name, the generic application icon and its running indicator.
    DockTile ownTile() const;
    const DockLayout& layoutOn(DisplayID display) const;
    void launchProcess();
    // Takes up the run the run file holds; false when there is none to take up.
    bool resumeRun();
    void readDomain();
    void writeDomain(std::string_view key, PlistValue value);
    void noteGeometryChange();

    World& world_;
    Pid pid_ = 0;
    std::optional<DisplayID> display_;
    DockEdge edge_ = DockEdge::bottom;
    double tileSize_ = 48;
    bool magnification_ = false;
    double largeSize_ = 64;
    bool autoHide_ = false;
    std::vector<std::string> persistentApps_;
    // Counts the changes of `persistentApps_`.
    std::uint64_t keptRevision_ = 0;
    mutable std::optional<ShownApplications> shown_;
    mutable std::optional<std::pair<LayoutKey, DockLayout>> layout_;
    std::map<std::string, std::string> statusLabels_;
    std::vector<WindowNumber> minimizedWindows_;
    std::optional<SimHandoffItem> handoffItem_;
    int handoffPresses_ = 0;
    Signal<> changed_;
    DockMoveOutcome moveOutcome_ = DockMoveOutcome::moves;
    std::optional<DisplayID> lateMove_;
    int moveRequests_ = 0;
    bool defersOrientation_ = false;
    std::optional<DockEdge> pendingOrientation_;
    std::optional<double> depthStall_;
    bool menuOpen_ = false;
    WorldDockLive live_{world_, *this};
};

} // namespace zelmar::platform::sim
