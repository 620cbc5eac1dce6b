#pragma once

// WorldProcesses: the simulated Mac's process table beyond its applications: plain processes that
// applications start (a screenshot tool's capture process), their parents, names and executables,
// and the watches that hear of their forks, execs and exits.
//
// - The table lists every running application (a child of launchd, pid 1, named by its
//   executable) and every plain process, in ascending pid order.
// - `fork(parent, macExecutable)` starts a plain process running that file (its name is the file's
//   name), announcing a fork to the parent's watches; `exec` makes a process run another file,
//   announcing an exec to its own; `exit` ends a plain process (its children pass to launchd) and
//   announces the exit. A quitting application announces its exit too (`applicationEnded`).
// - `fork` may reuse a pid that is free again, as the kernel does after an exit.
// - `restrictName(pid, errno)` makes name queries of the process fail with that errno (EPERM for a
//   process of another user, ESRCH for one that vanishes while asked); `setName` gives a process
//   the raw bytes of another name (not always UTF-8).
// - The screenshot shortcuts (Command-Shift-3, -4 and -5, by key code) start a capture: the screen
//   capture UI (else the system UI server, else launchd) forks "/usr/sbin/screencapture", which
//   exits once the capture time (the scenario's "screenshots.captureSeconds") has passed on the
//   World's clock.
// Events reach watches in a later main-executor turn. Main thread only.

#include "platform/apps/process_table.h"
#include "platform/identifiers.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/expected.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

class World;

inline constexpr std::string_view kScreenCaptureToolPath = "/usr/sbin/screencapture";

class WorldProcesses {
public:
    using EventHandler = std::function<void(std::uint32_t events)>;

    explicit WorldProcesses(World& world) : world_(world) {}

    Pid fork(Pid parent, std::string_view macExecutable, std::optional<Pid> pid = std::nullopt);
    bool exec(Pid pid, std::string_view macExecutable);
    bool exit(Pid pid);
    void applicationEnded(Pid pid);

    void restrictName(Pid pid, std::optional<int> error);
    void setName(Pid pid, std::string bytes);

    // The key-down of a shortcut the system acts on itself.
    void keyPressed(std::uint16_t keyCode, std::uint64_t modifierFlags);
    void setCaptureDuration(Duration duration) { captureDuration_ = duration; }
    // The capture processes running now, oldest first.
    std::vector<Pid> captures() const;

    bool exists(Pid pid) const;
    bool isPlain(Pid pid) const { return plain_.contains(pid); }
    std::vector<Pid> all() const;
    std::vector<Pid> children(Pid pid) const;
    // The raw name, or the errno of the refusal.
    Expected<std::string, int> name(Pid pid) const;

    // Ends when the answered handle goes; see ProcessTable::watch.
    std::unique_ptr<ProcessWatch> watch(Pid pid, std::function<void()> registered, EventHandler event);

private:
    struct Plain {
        Pid parent = 1;
        std::string name;
        std::string executable;
    };
    struct Watcher;
    class Handle;

    void announce(Pid pid, std::uint32_t events);

    World& world_;
    std::map<Pid, Plain> plain_;
    std::map<Pid, int> nameErrors_;
    std::map<Pid, std::string> names_;
    std::multimap<Pid, std::weak_ptr<Watcher>> watchers_;
    std::map<Pid, Timer> captureEnds_;
    Duration captureDuration_ = std::chrono::seconds(3);
    Pid nextPid_ = 30000;
};

} // namespace zelmar::platform::sim
