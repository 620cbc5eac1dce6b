/*
 * Keeps a table of plain processes, those that are not applications, and joins it with the running
 * applications of WorldApps to answer which pids exist, whose children they are and what they are
 * called. `fork`, `exec` and `exit` change the table, bring the process facts in step and then
 * announce the event. Watchers hear of it later, through the main executor. `keyPressed` uses the
 * same path: it forks a capture tool and schedules its exit.
 */
#include "platform/sim/apps/world_processes.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/world.h"
#include "platform/windows/input_event.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>

namespace zelmar::platform::sim {
namespace {

constexpr Pid kLaunchd = 1;
// The ANSI keys 3, 4 and 5 by position: the shortcuts that start a capture.
constexpr std::array<std::uint16_t, 3> kCaptureKeyCodes = {20, 21, 23};

std::string fileName(std::string_view macPath) {
    return std::filesystem::path(std::string(macPath)).filename().string();
}

} // namespace

// An empty `event` marks a watch that has ended. The handle owns the watcher, while the table and
// the posted tasks hold it weakly.
struct WorldProcesses::Watcher {
    Pid pid = 0;
    EventHandler event;
};

class WorldProcesses::Handle final : public ProcessWatch {
public:
    explicit Handle(std::shared_ptr<Watcher> watcher) : watcher_(std::move(watcher)) {}
    // Releasing the pointer alone would not be enough: a task being delivered holds its own
    // reference for a while, and the cleared handler tells it to stay silent.
    ~Handle() override { watcher_->event = nullptr; }

private:
    std::shared_ptr<Watcher> watcher_;
};

// A requested pid is taken only when it is positive and free; otherwise the counter supplies the
// next one that neither a plain process nor an application uses.
Pid WorldProcesses::fork(Pid parent, std::string_view macExecutable, std::optional<Pid> pid) {
    Pid child = pid.value_or(0);
    if (child <= 0 || exists(child)) {
        do {
            child = nextPid_++;
        } while (exists(child));
    }
    plain_[child] = Plain{parent, fileName(macExecutable), world_.hostPath(macExecutable).string()};
    // `exit` leaves both entries behind, so a pid used again would inherit the old name or error.
    // A name or an error for the new process must therefore be set after this call.
    nameErrors_.erase(child);
    names_.erase(child);
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(world_.wallNow().time_since_epoch());
    // The start time is split into whole seconds and the microseconds left over: 1500000 becomes 1
    // and 500000.
    world_.apps().processFacts().add(
        child, WorldProcessFacts::Facts{ProcessStartTime{static_cast<std::uint64_t>(since.count() / 1000000),
                                                         static_cast<std::uint32_t>(since.count() % 1000000)},
                                        plain_[child].executable,
                                        {}});
    // The event goes to those who watch the parent, not the child.
    announce(parent, ProcessEvent::fork);
    return child;
}

// Works for plain processes only; the pid of an application returns false.
bool WorldProcesses::exec(Pid pid, std::string_view macExecutable) {
    const auto found = plain_.find(pid);
    if (found == plain_.end()) {
        return false;
    }
    found->second.name = fileName(macExecutable);
    found->second.executable = world_.hostPath(macExecutable).string();
    // `facts` hands out a copy, so it is changed and added again. The start time and mapped
    // regions stay as they were.
    std::optional<WorldProcessFacts::Facts> facts = world_.apps().processFacts().facts(pid);
    if (facts) {
        facts->executablePath = found->second.executable;
        world_.apps().processFacts().add(pid, std::move(*facts));
    }
    announce(pid, ProcessEvent::exec);
    return true;
}

// The process leaves the table before the announcement, so handlers no longer find it there. Its
// children pass to launchd. A second call for the same pid returns false and announces nothing.
bool WorldProcesses::exit(Pid pid) {
    if (plain_.erase(pid) == 0) {
        return false;
    }
    for (auto& [other, process] : plain_) {
        if (process.parent == pid) {
            process.parent = kLaunchd;
        }
    }
    captureEnds_.erase(pid);
    world_.apps().processFacts().remove(pid);
    announce(pid, ProcessEvent::exit);
    return true;
}

// The part of `exit` that an application needs: it has no entry in `plain_` to erase, but its
// plain children still pass to launchd and its watchers are told.
void WorldProcesses::applicationEnded(Pid pid) {
    for (auto& [other, process] : plain_) {
        if (process.parent == pid) {
            process.parent = kLaunchd;
        }
    }
    announce(pid, ProcessEvent::exit);
}

void WorldProcesses::restrictName(Pid pid, std::optional<int> error) {
    if (error) {
        nameErrors_[pid] = *error;
    } else {
        nameErrors_.erase(pid);
    }
}

void WorldProcesses::setName(Pid pid, std::string bytes) {
    names_[pid] = std::move(bytes);
}

void WorldProcesses::keyPressed(std::uint16_t keyCode, std::uint64_t modifierFlags) {
    const ModifierFlags flags{modifierFlags};
    if (!flags.contains(ModifierFlags::command | ModifierFlags::shift) ||
        std::ranges::find(kCaptureKeyCodes, keyCode) == kCaptureKeyCodes.end()) {
        return;
    }
    // The parent is the first of the two agents below that runs, or launchd when neither does.
    Pid launcher = kLaunchd;
    for (const std::string_view identifier : {"com.apple.screencaptureui", "com.apple.systemuiserver"}) {
        if (const auto application = world_.apps().process(identifier)) {
            launcher = application->processIdentifier;
            break;
        }
    }
    const Pid capture = fork(launcher, kScreenCaptureToolPath);
    // The end is set on the World's clock, so the capture lasts until that clock has moved on by
    // `captureDuration_`.
    captureEnds_[capture] = world_.clock().schedule(world_.clock().now() + captureDuration_, world_.mainExecutor(),
                                                    world_.guarded([this, capture] { exit(capture); }));
}

// Captures are known by their executable, so one started through `fork` or `exec` counts as well
// as one from the keyboard.
std::vector<Pid> WorldProcesses::captures() const {
    std::vector<Pid> running;
    for (const auto& [pid, process] : plain_) {
        if (process.executable == world_.hostPath(kScreenCaptureToolPath).string()) {
            running.push_back(pid);
        }
    }
    return running;
}

bool WorldProcesses::exists(Pid pid) const {
    return pid > 0 && (plain_.contains(pid) || world_.apps().process(pid));
}

std::vector<Pid> WorldProcesses::all() const {
    std::vector<Pid> pids;
    for (const auto& application : world_.apps().running()) {
        pids.push_back(application->processIdentifier);
    }
    for (const auto& [pid, process] : plain_) {
        pids.push_back(pid);
    }
    std::ranges::sort(pids);
    return pids;
}

// Running applications count as children of launchd, whatever launched them; plain processes go by
// their recorded parent.
std::vector<Pid> WorldProcesses::children(Pid pid) const {
    std::vector<Pid> pids;
    if (pid == kLaunchd) {
        for (const auto& application : world_.apps().running()) {
            pids.push_back(application->processIdentifier);
        }
    }
    for (const auto& [child, process] : plain_) {
        if (process.parent == pid) {
            pids.push_back(child);
        }
    }
    std::ranges::sort(pids);
    return pids;
}

Expected<std::string, int> WorldProcesses::name(Pid pid) const {
    // The error set by `restrictName` comes first and applies even to a pid that does not exist.
    // After it a name from `setName` wins over the executable's file name.
    if (const auto refused = nameErrors_.find(pid); refused != nameErrors_.end()) {
        return unexpected(refused->second);
    }
    if (!exists(pid)) {
        return unexpected(ESRCH);
    }
    if (const auto given = names_.find(pid); given != names_.end()) {
        return given->second;
    }
    if (const auto found = plain_.find(pid); found != plain_.end()) {
        return found->second.name;
    }
    const auto application = world_.apps().process(pid);
    // The pid exists but is not a plain process, so it must be a running application and the
    // record can't be null.
    return application->executablePath ? application->executablePath->filename().string() : std::string();
}

// The watch lasts as long as the returned handle. `registered` is posted, so it is not called from
// within this function, and it is skipped if the handle is gone by then.
std::unique_ptr<ProcessWatch> WorldProcesses::watch(Pid pid, std::function<void()> registered, EventHandler event) {
    auto watcher = std::make_shared<Watcher>(Watcher{pid, std::move(event)});
    // Handles don't remove their entry when they go, so the expired ones are swept out here.
    std::erase_if(watchers_, [](const auto& entry) { return entry.second.expired(); });
    watchers_.emplace(pid, watcher);
    world_.mainExecutor().post(
        world_.guarded([weak = std::weak_ptr<Watcher>(watcher), registered = std::move(registered)] {
            if (const auto alive = weak.lock(); alive && alive->event && registered) {
                registered();
            }
        }));
    return std::make_unique<Handle>(std::move(watcher));
}

void WorldProcesses::announce(Pid pid, std::uint32_t events) {
    const auto [first, last] = watchers_.equal_range(pid);
    for (auto entry = first; entry != last; ++entry) {
        // Handlers are posted rather than called in the loop, so one that adds a watch or ends a
        // process does not disturb the range being walked.
        world_.mainExecutor().post(world_.guarded([weak = entry->second, events] {
            if (const auto alive = weak.lock(); alive && alive->event) {
                // A handler may end its own watch.
                const EventHandler handler = alive->event;
                handler(events);
            }
        }));
    }
}

} // namespace zelmar::platform::sim
