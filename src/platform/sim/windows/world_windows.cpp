#include "platform/sim/windows/world_windows.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/world.h"

#include <algorithm>

namespace zelmar::platform::sim {

WindowNumber WorldWindows::open(Pid owner, const SimWindowOptions& options) {
    if (!isRunning(owner)) {
        return 0;
    }
    const WindowNumber number = nextNumber_++;
    windows_.insert(windows_.begin(), Entry{number, owner, options, false});
    return number;
}

bool WorldWindows::close(WindowNumber number) {
    const auto found =
        std::find_if(windows_.begin(), windows_.end(), [number](const Entry& entry) { return entry.number == number; });
    if (found == windows_.end()) {
        return false;
    }
    windows_.erase(found);
    return true;
}

bool WorldWindows::setFrame(WindowNumber number, Rect frame) {
    return modify(number, [frame](Entry& entry) { entry.options.frame = frame; });
}

bool WorldWindows::setOnScreen(WindowNumber number, bool onScreen) {
    return modify(number, [onScreen](Entry& entry) { entry.options.onScreen = onScreen; });
}

bool WorldWindows::setMinimized(WindowNumber number, bool minimized) {
    return modify(number, [minimized](Entry& entry) { entry.minimized = minimized; });
}

bool WorldWindows::setApplicationHidden(Pid pid, bool hidden) {
    if (!isRunning(pid)) {
        return false;
    }
    if (hidden) {
        hidden_.insert(pid);
    } else {
        hidden_.erase(pid);
    }
    return true;
}

bool WorldWindows::isRunning(Pid pid) const {
    const auto process = world_.apps().process(pid);
    return process && !process->isTerminated;
}

std::vector<SimWindow> WorldWindows::list() const {
    std::vector<SimWindow> result;
    for (const Entry& entry : windows_) {
        if (isRunning(entry.owner)) {
            result.push_back(view(entry));
        }
    }
    return result;
}

std::optional<SimWindow> WorldWindows::window(WindowNumber number) const {
    for (const Entry& entry : windows_) {
        if (entry.number == number && isRunning(entry.owner)) {
            return view(entry);
        }
    }
    return std::nullopt;
}

bool WorldWindows::modify(WindowNumber number, const std::function<void(Entry&)>& change) {
    for (Entry& entry : windows_) {
        if (entry.number == number && isRunning(entry.owner)) {
            change(entry);
            return true;
        }
    }
    return false;
}

SimWindow WorldWindows::view(const Entry& entry) const {
    const bool onScreen = entry.options.onScreen && !entry.minimized && !isApplicationHidden(entry.owner);
    return {entry.number,    entry.owner,         entry.options.frame, onScreen,
            entry.minimized, entry.options.layer, entry.options.title};
}

} // namespace zelmar::platform::sim
