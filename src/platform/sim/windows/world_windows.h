#pragma once

// WorldWindows: the window server's registry of the simulated Mac: every window, other
// applications' and our own, as the window server, Accessibility and pointer input see them.
//
// - Order: the list runs front to back. Windows stand in their level (higher levels in front), and
//   within a level in the order they were last ordered front or back. `open` puts a window at the
//   front of its level, with a fresh window number. Frames are in window-list space (top left of
//   the primary display, y down); AppKit frames are converted with the primary display's height.
// - Child windows stand directly above or below their parent, whatever their own level: they move
//   with it when its frame changes, and are off screen while it is. A window has one parent at most.
// - Window at point: the frontmost on-screen window whose frame holds the point, skipping windows
//   that ignore mouse events.
// - A minimized window is off screen but still one of its application's Accessibility windows. A
//   hidden application's windows are all off screen, and its Accessibility window list is empty.
// - Windows of a process that is no longer running leave the list at once. Our own process (see
//   `ownPid`) always runs: its windows are the ones our Qt glue registers.
// - `orderChanged` is emitted at once (not posted) after a change of order, level, visibility or
//   frame, so the glue can keep real windows stacked as the registry says.
// - `windowsChanged` is emitted at once after every change, `revision` counts them.
// - The registry changes on the main thread only. `list` and `window` answer other threads (the
//   window server and Accessibility may be called from any) from the list the main thread last
//   published: it publishes with every change, and whenever it builds the list anew.
// - Other applications' windows carry their chrome (style), content and Accessibility subrole;
//   what they show is drawn from these (WorldWindowImages).
// - The private window-number entry point can be taken away, to reach the callers' fallbacks.
// - The list is kept between changes of the windows, of hidden applications and of the running
//   processes: the pointer asks for the window under it on every move.
// Main thread only, as the rest of the World.

#include "platform/identifiers.h"
#include "platform/sim/windows/window_chrome.h"

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar::platform::sim {

class World;

// What another application's window shows under its title bar: its colour (0xRRGGBB), or a
// picture file scaled to fill it.
struct SimWindowContent {
    std::uint32_t color = 0xF4F4F4;
    std::optional<std::filesystem::path> picture;

    bool operator==(const SimWindowContent&) const = default;
};

inline constexpr std::string_view kStandardWindowSubrole = "AXStandardWindow";

// A window whose content is a backdrop joined to a group: it shows, within `visibleFrame`
// (window-list space), what lies behind the group's lowest window.
struct SimWindowBackdrop {
    std::string groupName;
    Rect visibleFrame;

    bool operator==(const SimWindowBackdrop&) const = default;
};

struct SimWindowOptions {
    Rect frame;
    bool onScreen = true;
    std::int32_t level = 0;
    std::string title;
    double alpha = 1;
    bool ignoresMouseEvents = false;
    std::uint64_t collectionBehavior = 0;
    // A click on it does not activate its application (a non-activating panel).
    bool nonActivating = false;
    SimWindowStyle style{};
    SimWindowContent content{};
    // Its Accessibility subrole ("AXStandardWindow", "AXDialog" …).
    std::string subrole = std::string(kStandardWindowSubrole);
    std::optional<SimWindowBackdrop> backdrop{};

    bool operator==(const SimWindowOptions&) const = default;
};

enum class SimOrdering : std::int8_t { below = -1, above = 1 };

struct SimWindow {
    WindowNumber number = 0;
    Pid owner = 0;
    Rect frame;
    // As the window server reports it: shown, not minimized, its application not hidden and its
    // parent (if any) on screen.
    bool onScreen = false;
    bool minimized = false;
    std::int32_t level = 0;
    std::string title;
    double alpha = 1;
    bool ignoresMouseEvents = false;
    std::uint64_t collectionBehavior = 0;
    bool nonActivating = false;
    WindowNumber parent = 0;
    SimWindowStyle style;
    SimWindowContent content;
    std::string subrole;
    std::optional<SimWindowBackdrop> backdrop{};
};

class WorldWindows {
public:
    explicit WorldWindows(World& world) : world_(world) {}

    // 0 when no such process runs.
    WindowNumber open(Pid owner, const SimWindowOptions& options);
    // `count` windows at once, as `open` would open them one after the other (the last in front),
    // announced once: the hostile application with a hundred thousand windows. Answers the first
    // number (they follow on), 0 when no such process runs.
    WindowNumber openMany(Pid owner, const SimWindowOptions& options, std::size_t count);
    // Each is false when no such window exists (or no such process runs).
    bool close(WindowNumber number);
    bool setFrame(WindowNumber number, Rect frame);
    bool setOnScreen(WindowNumber number, bool onScreen);
    bool setMinimized(WindowNumber number, bool minimized);
    bool setApplicationHidden(Pid pid, bool hidden);
    // Moves the window to the new level, at the front of it.
    bool setLevel(WindowNumber number, std::int32_t level);
    bool setAlpha(WindowNumber number, double alpha);
    bool setIgnoresMouseEvents(WindowNumber number, bool ignores);
    bool setCollectionBehavior(WindowNumber number, std::uint64_t behavior);
    bool setTitle(WindowNumber number, std::string title);
    // Every option at once (frame, level, visibility …); a level change reorders as `setLevel`.
    bool update(WindowNumber number, const SimWindowOptions& options);
    // Directly above or below `relativeTo` when it stands in the same level; at the front or back
    // of the window's own level otherwise (and when `relativeTo` is 0). Shows the window.
    bool order(WindowNumber number, SimOrdering ordering, WindowNumber relativeTo = 0);
    // Makes `child` a child of `parent`, standing above or below it; false for an unknown window,
    // a window made its own ancestor, or a child of another parent.
    bool addChild(WindowNumber parent, WindowNumber child, SimOrdering ordering);
    bool removeChild(WindowNumber parent, WindowNumber child);

    bool isApplicationHidden(Pid pid) const { return hidden_.contains(pid); }
    bool isRunning(Pid pid) const;
    // The windows of running processes, front to back.
    std::vector<SimWindow> list() const;
    std::optional<SimWindow> window(WindowNumber number) const;
    // The frontmost window at `point` (window-list space) that takes mouse events, searching
    // behind window `below` when it is not 0; 0 when none.
    WindowNumber windowAt(Point point, WindowNumber below = 0) const;
    // The same for an AppKit point.
    WindowNumber windowAtAppKitPoint(Point point, WindowNumber below = 0) const;
    // The frontmost window at an AppKit point that takes mouse events, whole: what the pointer
    // routing needs of it in one pass over the list.
    std::optional<SimWindow> windowUnderPointer(Point appKitPoint) const;
    // The primary display's height, which flips between the two spaces.
    double primaryHeight() const;

    // Our own process, whose windows the Qt glue registers, and whether it is the active one.
    Pid ownPid() const { return ownPid_; }
    bool isOwnApplicationActive() const { return ownActive_; }
    void setOwnApplicationActive(bool active) { ownActive_ = active; }

    const Signal<>& orderChanged() const { return orderChanged_; }
    Signal<>& orderChanged() { return orderChanged_; }
    // Emitted at once after any change of any window (order, frame, title, minimized …).
    Signal<>& windowsChanged() { return windowsChanged_; }
    // Changes with every change of the windows, so readers can tell a kept copy is still good.
    std::uint64_t revision() const { return revision_; }

    // Spaces: `setFullScreenSpace` makes a display's active Space a full-screen one, or the
    // desktop's again (false when it already was so). Our windows on that display that are not
    // full-screen auxiliaries are then off the active Space; each of our windows there is told of
    // an occlusion change, and the workspace announces the change of active Space.
    bool setFullScreenSpace(DisplayID display, bool fullScreen);
    bool showsFullScreenSpace(DisplayID display) const { return fullScreenDisplays_.contains(display); }
    bool isOnActiveSpace(WindowNumber number) const;
    Signal<WindowNumber>& occlusionChanged() { return occlusionChanged_; }

    bool isWindowNumberResolvable() const { return windowNumberResolvable_; }
    void setWindowNumberResolvable(bool resolvable) { windowNumberResolvable_ = resolvable; }

    // The pid our own process has in every World.
    static constexpr Pid kOwnPid = 300;

private:
    struct Entry {
        WindowNumber number = 0;
        Pid owner = 0;
        SimWindowOptions options;
        bool minimized = false;
        WindowNumber parent = 0;
        SimOrdering childOrdering = SimOrdering::above;
    };

    Entry* find(WindowNumber number);
    const Entry* find(WindowNumber number) const;
    // Applies `change` to the window when it exists; false otherwise.
    bool modify(WindowNumber number, const std::function<void(Entry&)>& change);
    // Takes the window out of the order and puts it back at the front (or back) of its level.
    void place(WindowNumber number, SimOrdering ordering);
    // `parents`: the numbers of the windows that have children.
    void appendExpanded(const Entry& entry, bool parentOnScreen, const std::vector<WindowNumber>& parents,
                        std::vector<SimWindow>& into) const;
    SimWindow view(const Entry& entry, bool parentOnScreen) const;
    bool isAncestor(WindowNumber candidate, WindowNumber of) const;
    // The list, front to back, built again only after a change.
    const std::vector<SimWindow>& ordered() const;
    void invalidateOrdered() { orderedValid_ = false; }
    static bool takesMouseAt(const SimWindow& window, Point point) {
        return window.onScreen && !window.ignoresMouseEvents && window.frame.contains(point);
    }
    void noteOrderChange();
    void noteChange();

    World& world_;
    // Every window; the order of the ones without a parent is front to back.
    std::vector<Entry> windows_;
    std::set<Pid> hidden_;
    std::set<DisplayID> fullScreenDisplays_;
    Signal<WindowNumber> occlusionChanged_;
    WindowNumber nextNumber_ = 100;
    Pid ownPid_ = kOwnPid;
    // The kept list as the main thread last built it, for other threads.
    std::shared_ptr<const std::vector<SimWindow>> published() const;
    // Moves the window and its children along; no notification.
    void moveWithChildren(Entry& entry, Rect frame);

    // The main thread's list and the one published to other threads are one and the same: a
    // rebuild makes a new one and never changes one in place.
    mutable std::shared_ptr<const std::vector<SimWindow>> ordered_ = std::make_shared<const std::vector<SimWindow>>();
    mutable std::mutex publishedMutex_;
    mutable std::shared_ptr<const std::vector<SimWindow>> published_ = std::make_shared<const std::vector<SimWindow>>();
    mutable bool orderedValid_ = false;
    // Where each window stands in `windows_`, made again once a window was added, removed or moved.
    mutable std::unordered_map<WindowNumber, std::size_t> positions_;
    mutable bool indexValid_ = false;
    // How many times the list was built; the last answer of `windowAt` is good for the build it
    // was read from.
    mutable std::uint64_t orderedBuilds_ = 0;
    struct WindowAtAnswer {
        std::uint64_t build = 0;
        Point point;
        WindowNumber below = 0;
        WindowNumber found = 0;
    };
    mutable std::optional<WindowAtAnswer> lastWindowAt_;
    // The running processes' revision the kept list was built at.
    mutable std::uint64_t orderedAppsRevision_ = 0;
    bool ownActive_ = false;
    bool windowNumberResolvable_ = true;
    std::uint64_t revision_ = 0;
    Signal<> orderChanged_;
    Signal<> windowsChanged_;
};

} // namespace zelmar::platform::sim
