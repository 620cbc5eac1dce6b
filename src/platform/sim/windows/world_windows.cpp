/*
 * Holds the simulated windows in windows_, with top-level windows front to back and children tied
 * to their parent by number. Changes to frame, order or visibility edit that vector or the hidden
 * set and end in noteOrderChange, which emits and has the flattened list rebuilt. ordered makes
 * this list by expanding each parent with its children and leaving out top-level windows whose
 * application has ended. The main thread reads it directly, other threads the last published copy.
 * Code that inserts, erases or reorders entries must clear indexValid_, and pointers to entries do
 * not survive it.
 */
#include "platform/sim/windows/world_windows.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"
#include "platform/windows/window_registry.h"

#include "foundation/async/executors/main_thread.h"

#include <algorithm>
#include <utility>

namespace zelmar::platform::sim {

WindowNumber WorldWindows::open(Pid owner, const SimWindowOptions& options) {
    if (!isRunning(owner)) {
        return 0;
    }
    const WindowNumber number = nextNumber_++;
    windows_.push_back(Entry{number, owner, options, false, 0, SimOrdering::above});
    // Has to be cleared before place, which looks the new entry up by number and moves it from the
    // back to its level.
    indexValid_ = false;
    place(number, SimOrdering::above);
    noteOrderChange();
    return number;
}

// Inserts the whole batch at once instead of placing windows one by one. With first 10 and count 3
// the entries run 12, 11, 10 from the front, the order three calls of open would leave.
WindowNumber WorldWindows::openMany(Pid owner, const SimWindowOptions& options, std::size_t count) {
    if (!isRunning(owner) || count == 0) {
        return 0;
    }
    const WindowNumber first = nextNumber_;
    std::vector<Entry> opened;
    opened.reserve(count);
    // Front to back: the last opened first.
    for (std::size_t index = count; index > 0; --index) {
        opened.push_back(
            Entry{static_cast<WindowNumber>(first + index - 1), owner, options, false, 0, SimOrdering::above});
    }
    nextNumber_ += static_cast<WindowNumber>(count);
    const std::int32_t level = options.level;
    const auto at = std::find_if(windows_.begin(), windows_.end(), [level](const Entry& other) {
        return other.parent == 0 && other.options.level <= level;
    });
    windows_.insert(at, std::make_move_iterator(opened.begin()), std::make_move_iterator(opened.end()));
    indexValid_ = false;
    invalidateOrdered();
    noteOrderChange();
    return first;
}

bool WorldWindows::close(WindowNumber number) {
    const auto found =
        std::find_if(windows_.begin(), windows_.end(), [number](const Entry& entry) { return entry.number == number; });
    if (found == windows_.end()) {
        return false;
    }
    windows_.erase(found);
    indexValid_ = false;
    invalidateOrdered();
    // Its children stay, as windows of their own.
    for (Entry& entry : windows_) {
        if (entry.parent == number) {
            entry.parent = 0;
        }
    }
    noteOrderChange();
    return true;
}

bool WorldWindows::setFrame(WindowNumber number, Rect frame) {
    Entry* entry = find(number);
    if (entry == nullptr || !isRunning(entry->owner)) {
        return false;
    }
    moveWithChildren(*entry, frame);
    noteOrderChange();
    return true;
}

// The shift is taken before the frame is overwritten and concerns position only: a parent going
// from x 100 to 130 moves a child at 110 to 140, while a resize from the same origin leaves
// children alone. The walk ends because addChild refuses loops.
void WorldWindows::moveWithChildren(Entry& entry, Rect frame) {
    const double dx = frame.origin.x - entry.options.frame.origin.x;
    const double dy = frame.origin.y - entry.options.frame.origin.y;
    entry.options.frame = frame;
    // Children follow their parent's moves, and theirs follow them.
    std::vector<WindowNumber> parents{entry.number};
    while (!parents.empty()) {
        const WindowNumber parent = parents.back();
        parents.pop_back();
        for (Entry& child : windows_) {
            if (child.parent == parent) {
                child.options.frame.origin.x += dx;
                child.options.frame.origin.y += dy;
                parents.push_back(child.number);
            }
        }
    }
}

bool WorldWindows::setOnScreen(WindowNumber number, bool onScreen) {
    const bool changed = modify(number, [onScreen](Entry& entry) { entry.options.onScreen = onScreen; });
    if (changed) {
        noteOrderChange();
    }
    return changed;
}

// The flag is kept apart from the onScreen option, so a restored window has the option it had
// before, and update does not touch the flag.
bool WorldWindows::setMinimized(WindowNumber number, bool minimized) {
    const bool changed = modify(number, [minimized](Entry& entry) { entry.minimized = minimized; });
    if (changed) {
        noteOrderChange();
    }
    return changed;
}

bool WorldWindows::setApplicationHidden(Pid pid, bool hidden) {
    if (!isRunning(pid)) {
        return false;
    }
    // Only the pid is noted. Each window keeps its own onScreen option and view combines the two,
    // so showing the application again brings back just the windows that would be on screen
    // anyway.
    if (hidden) {
        hidden_.insert(pid);
    } else {
        hidden_.erase(pid);
    }
    invalidateOrdered();
    noteOrderChange();
    return true;
}

bool WorldWindows::setLevel(WindowNumber number, std::int32_t level) {
    if (!modify(number, [level](Entry& entry) { entry.options.level = level; })) {
        return false;
    }
    // Puts the window in front of the others on its new level; without this the list would no
    // longer run from high levels to low ones.
    place(number, SimOrdering::above);
    noteOrderChange();
    return true;
}

// Like the two setters below, this emits no signal: modify only marks the ordered list stale, and
// the next read on the main thread rebuilds it with the new value.
bool WorldWindows::setAlpha(WindowNumber number, double alpha) {
    return modify(number, [alpha](Entry& entry) { entry.options.alpha = alpha; });
}

bool WorldWindows::setIgnoresMouseEvents(WindowNumber number, bool ignores) {
    return modify(number, [ignores](Entry& entry) { entry.options.ignoresMouseEvents = ignores; });
}

bool WorldWindows::setCollectionBehavior(WindowNumber number, std::uint64_t behavior) {
    return modify(number, [behavior](Entry& entry) { entry.options.collectionBehavior = behavior; });
}

bool WorldWindows::setTitle(WindowNumber number, std::string title) {
    const bool changed = modify(number, [&title](Entry& entry) { entry.options.title = std::move(title); });
    if (changed) {
        noteChange();
    }
    return changed;
}

bool WorldWindows::update(WindowNumber number, const SimWindowOptions& options) {
    const Entry* current = std::as_const(*this).find(number);
    if (current == nullptr || !isRunning(current->owner)) {
        return false;
    }
    // Windows are published again on every layout pass, most of them unchanged: those cost nothing.
    if (current->options == options) {
        return true;
    }
    // Only now the non-const find, which marks the list stale; the lookup above used the const one
    // so that an unchanged window leaves the list valid.
    Entry* entry = find(number);
    const SimWindowOptions before = entry->options;
    if (before.frame != options.frame) {
        moveWithChildren(*entry, options.frame);
    }
    const Rect frame = entry->options.frame;
    entry->options = options;
    entry->options.frame = frame;
    if (before.level != options.level) {
        place(number, SimOrdering::above);
    }
    if (before.level != options.level || before.onScreen != options.onScreen || before.frame != options.frame) {
        noteOrderChange();
    } else {
        noteChange();
    }
    return true;
}

bool WorldWindows::order(WindowNumber number, SimOrdering ordering, WindowNumber relativeTo) {
    Entry* entry = find(number);
    if (entry == nullptr || !isRunning(entry->owner)) {
        return false;
    }
    entry->options.onScreen = true;
    const Entry* relative = relativeTo != 0 ? find(relativeTo) : nullptr;
    // Goes to the front or back of the window's own level when it cannot stand next to relativeTo:
    // none given or found, a child, or another level. A window relative to itself lands here too,
    // since erasing it below would leave nothing to insert beside. A child keeps its place with
    // its parent and is only put on screen.
    if (entry->parent != 0 || relative == nullptr || relative->parent != 0 ||
        relative->options.level != entry->options.level || relativeTo == number) {
        if (entry->parent == 0) {
            place(number, ordering);
        }
        noteOrderChange();
        return true;
    }
    Entry moved = *entry;
    windows_.erase(windows_.begin() + (entry - windows_.data()));
    // Searched again because the erase shifted positions. The vector runs front to back, so
    // inserting at the relative window lands in front of it, and one further lands behind: with 7,
    // 8, 9, ordering 9 above 8 gives 7, 9, 8.
    const auto at = std::find_if(windows_.begin(), windows_.end(),
                                 [relativeTo](const Entry& candidate) { return candidate.number == relativeTo; });
    windows_.insert(ordering == SimOrdering::above ? at : at + 1, std::move(moved));
    indexValid_ = false;
    noteOrderChange();
    return true;
}

bool WorldWindows::addChild(WindowNumber parent, WindowNumber child, SimOrdering ordering) {
    const Entry* parentEntry = find(parent);
    const Entry* childEntry = find(child);
    // Refuses a window as its own parent, a child that already has another parent, and a link that
    // would close a loop: if 6 is a child of 5, adding 5 to 6 fails. moveWithChildren, isAncestor
    // and appendExpanded count on this to end.
    if (parentEntry == nullptr || childEntry == nullptr || parent == child || isAncestor(child, parent) ||
        (childEntry->parent != 0 && childEntry->parent != parent)) {
        return false;
    }
    // The latest child added above stands frontmost; the first added below stands nearest.
    Entry moved = *childEntry;
    moved.parent = parent;
    moved.childOrdering = ordering;
    windows_.erase(windows_.begin() + (childEntry - windows_.data()));
    // Goes to the back because appendExpanded scans backwards for children above and forwards for
    // those below, which gives the order just described.
    windows_.push_back(std::move(moved));
    indexValid_ = false;
    noteOrderChange();
    return true;
}

bool WorldWindows::removeChild(WindowNumber parent, WindowNumber child) {
    Entry* entry = find(child);
    // The test for parent 0 keeps a top-level window, whose parent is 0 as well, from matching.
    if (entry == nullptr || entry->parent != parent || parent == 0) {
        return false;
    }
    entry->parent = 0;
    place(child, SimOrdering::above);
    noteOrderChange();
    return true;
}

bool WorldWindows::isRunning(Pid pid) const {
    if (pid == ownPid_) {
        return true;
    }
    const auto process = world_.apps().process(pid);
    return process && !process->isTerminated;
}

std::vector<SimWindow> WorldWindows::list() const {
    if (!onMainThread()) {
        return *published();
    }
    return ordered();
}

std::shared_ptr<const std::vector<SimWindow>> WorldWindows::published() const {
    std::lock_guard lock(publishedMutex_);
    return published_;
}

const std::vector<SimWindow>& WorldWindows::ordered() const {
    // Part of the check because which owners are running decides what is listed, and that can
    // change without any change to windows_.
    const std::uint64_t appsRevision = world_.apps().revision();
    if (orderedValid_ && orderedAppsRevision_ == appsRevision) {
        return *ordered_;
    }
    // A fresh vector each time, not an edit of the old one: other threads may still be reading the
    // published list through their shared pointer. A reference returned from here is good only
    // until the next rebuild.
    auto result = std::make_shared<std::vector<SimWindow>>();
    result->reserve(windows_.size());
    // Most windows have no children: only those that do are searched for theirs.
    std::vector<WindowNumber> parents;
    for (const Entry& entry : windows_) {
        if (entry.parent != 0) {
            parents.push_back(entry.parent);
        }
    }
    for (const Entry& entry : windows_) {
        if (entry.parent == 0 && isRunning(entry.owner)) {
            appendExpanded(entry, true, parents, *result);
        }
    }
    orderedValid_ = true;
    orderedAppsRevision_ = appsRevision;
    std::shared_ptr<const std::vector<SimWindow>> built = std::move(result);
    {
        std::lock_guard lock(publishedMutex_);
        published_ = built;
    }
    ordered_ = std::move(built);
    ++orderedBuilds_;
    return *ordered_;
}

std::optional<SimWindow> WorldWindows::window(WindowNumber number) const {
    // Off the main thread, this local pointer keeps the published list alive while it is searched.
    const std::shared_ptr<const std::vector<SimWindow>> elsewhere = onMainThread() ? nullptr : published();
    for (const SimWindow& window : elsewhere ? *elsewhere : ordered()) {
        if (window.number == number) {
            return window;
        }
    }
    return std::nullopt;
}

WindowNumber WorldWindows::windowAt(Point point, WindowNumber below) const {
    // Every palette asks for the window under the pointer as it lays out: the answer holds while
    // the list does.
    const std::vector<SimWindow>& list = ordered();
    // Compared after ordered has run, since that call may have rebuilt the list and raised the
    // count. An answer of 0 is remembered too.
    if (lastWindowAt_ && lastWindowAt_->build == orderedBuilds_ && lastWindowAt_->point == point &&
        lastWindowAt_->below == below) {
        return lastWindowAt_->found;
    }
    WindowNumber found = 0;
    // With below given, windows are skipped up to and including it: in 4, 5, 6 a search below 5
    // starts at 6. If below is not in the list, the answer is 0.
    bool searching = below == 0;
    for (const SimWindow& window : list) {
        if (!searching) {
            searching = window.number == below;
            continue;
        }
        if (takesMouseAt(window, point)) {
            found = window.number;
            break;
        }
    }
    lastWindowAt_ = WindowAtAnswer{orderedBuilds_, point, below, found};
    return found;
}

WindowNumber WorldWindows::windowAtAppKitPoint(Point point, WindowNumber below) const {
    return windowAt(windowServerPointFromAppKit(point, primaryHeight()), below);
}

std::optional<SimWindow> WorldWindows::windowUnderPointer(Point appKitPoint) const {
    const Point point = windowServerPointFromAppKit(appKitPoint, primaryHeight());
    for (const SimWindow& window : ordered()) {
        if (takesMouseAt(window, point)) {
            return window;
        }
    }
    return std::nullopt;
}

double WorldWindows::primaryHeight() const {
    const auto& displays = world_.displays().list();
    return displays.empty() ? 0 : displays.front().frame.size.height;
}

WorldWindows::Entry* WorldWindows::find(WindowNumber number) {
    // Whoever asks for a window to change may change it.
    invalidateOrdered();
    return const_cast<Entry*>(std::as_const(*this).find(number));
}

const WorldWindows::Entry* WorldWindows::find(WindowNumber number) const {
    // Every window of ours is looked up on each of its changes, and a thousand palettes have
    // thousands of windows: by an index, made again after the order changed.
    if (!indexValid_) {
        positions_.clear();
        positions_.reserve(windows_.size());
        for (std::size_t index = 0; index < windows_.size(); ++index) {
            positions_.emplace(windows_[index].number, index);
        }
        indexValid_ = true;
    }
    const auto found = positions_.find(number);
    return found == positions_.end() ? nullptr : &windows_[found->second];
}

bool WorldWindows::modify(WindowNumber number, const std::function<void(Entry&)>& change) {
    Entry* entry = find(number);
    if (entry == nullptr || !isRunning(entry->owner)) {
        return false;
    }
    change(*entry);
    return true;
}

// The number must be in windows_, as the entry is used unchecked. above lands before the first
// top-level window of the same or a lower level, below before the first of a lower one: among
// levels 3, 0, 0 a window of level 0 goes in at index 1 or at the end. Children are passed over,
// as they stand with their parents.
void WorldWindows::place(WindowNumber number, SimOrdering ordering) {
    Entry* entry = find(number);
    Entry moved = *entry;
    windows_.erase(windows_.begin() + (entry - windows_.data()));
    const std::int32_t level = moved.options.level;
    auto at = windows_.end();
    if (ordering == SimOrdering::above) {
        at = std::find_if(windows_.begin(), windows_.end(),
                          [level](const Entry& other) { return other.parent == 0 && other.options.level <= level; });
    } else {
        at = std::find_if(windows_.begin(), windows_.end(),
                          [level](const Entry& other) { return other.parent == 0 && other.options.level < level; });
    }
    windows_.insert(at, std::move(moved));
    indexValid_ = false;
}

void WorldWindows::appendExpanded(const Entry& entry, bool parentOnScreen, const std::vector<WindowNumber>& parents,
                                  std::vector<SimWindow>& into) const {
    if (std::find(parents.begin(), parents.end(), entry.number) == parents.end()) {
        into.push_back(view(entry, parentOnScreen));
        return;
    }
    const SimWindow self = view(entry, parentOnScreen);
    // Flattened front to back: children above, the window itself, then children below, each with
    // its own children around it. self.onScreen is handed down, so the children of a hidden or
    // minimized parent are off screen too.
    for (auto child = windows_.rbegin(); child != windows_.rend(); ++child) {
        if (child->parent == entry.number && child->childOrdering == SimOrdering::above) {
            appendExpanded(*child, self.onScreen, parents, into);
        }
    }
    into.push_back(self);
    for (const Entry& child : windows_) {
        if (child.parent == entry.number && child.childOrdering == SimOrdering::below) {
            appendExpanded(child, self.onScreen, parents, into);
        }
    }
}

SimWindow WorldWindows::view(const Entry& entry, bool parentOnScreen) const {
    const bool onScreen =
        parentOnScreen && entry.options.onScreen && !entry.minimized && !isApplicationHidden(entry.owner);
    return {entry.number,
            entry.owner,
            entry.options.frame,
            onScreen,
            entry.minimized,
            entry.options.level,
            entry.options.title,
            entry.options.alpha,
            entry.options.ignoresMouseEvents,
            entry.options.collectionBehavior,
            entry.options.nonActivating,
            entry.parent,
            entry.options.style,
            entry.options.content,
            entry.options.subrole,
            entry.options.backdrop};
}

bool WorldWindows::isAncestor(WindowNumber candidate, WindowNumber of) const {
    for (const Entry* entry = find(of); entry != nullptr && entry->parent != 0; entry = find(entry->parent)) {
        if (entry->parent == candidate) {
            return true;
        }
    }
    return false;
}

// orderChanged_ goes out before the revision rises, windowsChanged_ after the list has been
// rebuilt and published.
void WorldWindows::noteOrderChange() {
    orderChanged_.emit();
    noteChange();
}

void WorldWindows::noteChange() {
    ++revision_;
    // Built now, so that other threads see the change as soon as it is made.
    (void)ordered();
    windowsChanged_.emit();
}

namespace {

// The display whose frame holds the window's centre; none when it is off every display.
std::optional<DisplayID> displayOf(const Rect& windowServerFrame, const std::vector<SimDisplay>& displays,
                                   double primaryHeight) {
    const Point centre{windowServerFrame.midX(), windowServerFrame.midY()};
    for (const SimDisplay& display : displays) {
        if (windowServerRectFromAppKit(display.frame, primaryHeight).contains(centre)) {
            return display.id;
        }
    }
    return std::nullopt;
}

} // namespace

bool WorldWindows::setFullScreenSpace(DisplayID display, bool fullScreen) {
    if (!world_.displays().find(display) || fullScreenDisplays_.contains(display) == fullScreen) {
        return false;
    }
    if (fullScreen) {
        fullScreenDisplays_.insert(display);
    } else {
        fullScreenDisplays_.erase(display);
    }
    const double height = primaryHeight();
    for (const Entry& entry : windows_) {
        if (entry.owner == ownPid_ && displayOf(entry.options.frame, world_.displays().list(), height) == display) {
            // Posted rather than emitted inside the loop, where a handler could change windows_
            // during the walk. The number is copied because the entry may have moved or gone by
            // then.
            world_.mainExecutor().post(
                world_.guarded([this, number = entry.number] { occlusionChanged_.emit(number); }));
        }
    }
    world_.post(world_.apps().messages().activeSpaceDidChange);
    return true;
}

bool WorldWindows::isOnActiveSpace(WindowNumber number) const {
    const Entry* entry = find(number);
    if (!entry) {
        return false;
    }
    const std::optional<DisplayID> display = displayOf(entry->options.frame, world_.displays().list(), primaryHeight());
    // A window off every display counts as on the active space. On a display showing a full-screen
    // space, only the fullScreenAuxiliary behaviour keeps a window there.
    return !display || !fullScreenDisplays_.contains(*display) ||
           (entry->options.collectionBehavior & WindowCollectionBehavior::fullScreenAuxiliary) != 0;
}

} // namespace zelmar::platform::sim
