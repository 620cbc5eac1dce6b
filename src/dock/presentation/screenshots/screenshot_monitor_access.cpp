#include "dock/presentation/screenshots/screenshot_monitor_access.h"

#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_application_observer.h"
#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_input.h"
#include "dock/presentation/screenshots/screenshot_process_discovery.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/lossy_utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zelmar {
namespace {

using platform::Pid;

constexpr std::size_t kSpareEntries = 32;
constexpr std::size_t kNameBytes = 33;
constexpr std::size_t kPathBytes = 4096;

std::string repaired(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    return decodingUtf8Lossily(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ScreenshotProcessDiscovery::ProcessName processName(const platform::ProcessTable& table, Pid pid) {
    std::array<char, kNameBytes> buffer{};
    const Expected<std::size_t, int> answer = table.name(pid, buffer);
    if (!answer) {
        return {std::nullopt, answer.error()};
    }
    if (*answer == 0) {
        return {std::nullopt, 0};
    }
    return {repaired(std::string_view(buffer.data(), std::min(*answer, buffer.size()))), 0};
}

std::optional<std::string> executablePath(const platform::ProcessControl& control, Pid pid) {
    const Expected<std::string, Error> path = control.executablePath(pid);
    if (!path || path->empty()) {
        Loggers::dock.debug("Screenshot executable query failed, PID=%{public}d, errno=%{public}d", pid,
                            path ? 0 : path.error().code);
        return std::nullopt;
    }
    return repaired(std::string_view(*path).substr(0, kPathBytes - 1));
}

void reportNameFailure(Pid pid, int error) {
    switch (error) {
    case 0:
        Loggers::dock.debug("Screenshot discovery skipped a process without a name, PID=%{public}d", pid);
        break;
    case EPERM:
    case EACCES:
        Loggers::dock.debug(
            "Screenshot discovery cannot inspect a restricted process, PID=%{public}d, errno=%{public}d", pid, error);
        break;
    case ESRCH:
        Loggers::dock.debug(
            "Screenshot discovery process disappeared before name lookup, PID=%{public}d, errno=%{public}d", pid,
            error);
        break;
    default:
        Loggers::dock.error("Screenshot process-name query failed, PID=%{public}d, errno=%{public}d", pid, error);
        break;
    }
}

// Deadlines sleep on the continuous clock, so a machine that slept past one runs it at the wake.
ZelmarVekScreenshotMonitor::Cancel deadline(Clock& clock, Executor& main, Duration delay,
                                            std::function<void()> action) {
    auto timer = std::make_shared<Timer>(clock.schedule(clock.continuousNow() + delay, main, std::move(action)));
    return [timer] { timer->cancel(); };
}

template <typename Component> ZelmarVekScreenshotMonitor::Cancel invalidating(std::shared_ptr<Component> component) {
    return [component] { component->invalidate(); };
}

} // namespace

std::vector<Pid> screenshotProcessList(const platform::ProcessTable& table, std::optional<Pid> parent) {
    const auto list = [&](std::span<Pid> buffer) {
        return parent ? table.listChildPids(*parent, buffer) : table.listAllPids(buffer);
    };
    const Pid named = parent.value_or(0);
    const Expected<std::size_t, int> sized = list({});
    if (!sized) {
        Loggers::dock.error("Screenshot process list sizing failed, parent=%{public}d, errno=%{public}d", named,
                            sized.error());
        return {};
    }
    std::vector<Pid> buffer(*sized + kSpareEntries, 0);
    const Expected<std::size_t, int> listed = list(buffer);
    if (!listed) {
        Loggers::dock.error("Screenshot process enumeration failed, parent=%{public}d, errno=%{public}d", named,
                            listed.error());
        return {};
    }
    if (*listed >= buffer.size()) {
        Loggers::dock.error("Screenshot process list filled its buffer, parent=%{public}d", named);
    }
    buffer.resize(std::min(*listed, buffer.size()));
    std::erase_if(buffer, [](Pid pid) { return pid <= 0; });
    return buffer;
}

ZelmarVekScreenshotMonitor::Access screenshotMonitorAccess(const ScreenshotSystem& system) {
    using Access = ZelmarVekScreenshotMonitor::Access;
    using Cancel = ZelmarVekScreenshotMonitor::Cancel;
    Access access;
    const std::shared_ptr<platform::ProcessTable> table = system.processTable;
    const std::shared_ptr<platform::ProcessControl> control = system.processControl;
    const auto executable = [control](Pid pid) { return control ? executablePath(*control, pid) : std::nullopt; };
    auto discovery = std::make_shared<ScreenshotProcessDiscovery>(
        ScreenshotProcessDiscovery::Operations{
            [table] { return table ? screenshotProcessList(*table, std::nullopt) : std::vector<Pid>{}; },
            [table](Pid pid) {
                return table ? processName(*table, pid) : ScreenshotProcessDiscovery::ProcessName{std::nullopt, ESRCH};
            },
            executable, reportNameFailure},
        system.captureToolPath, std::filesystem::path(system.captureToolPath).filename().string());
    access.captures = [discovery](const std::map<Pid, std::string>& known) { return discovery->captures(known); };
    access.resetDiscovery = [discovery] { discovery->reset(); };
    access.executable = executable;
    access.children = [table](Pid pid) { return table ? screenshotProcessList(*table, pid) : std::vector<Pid>{}; };
    access.watch = [table](Pid pid, std::function<void()> registered,
                           std::function<void(std::uint32_t)> event) -> Cancel {
        if (!table) {
            return [] {};
        }
        std::shared_ptr<platform::ProcessWatch> watch = table->watch(pid, std::move(registered), std::move(event));
        return [watch = std::move(watch)]() mutable { watch.reset(); };
    };
    access.isAlive = [control](Pid pid) {
        if (!control) {
            return false;
        }
        const Expected<void, Error> answer = control->kill(pid, 0);
        return answer.has_value() || answer.error().code != ESRCH;
    };
    access.inputIsPermitted = [permissions = system.permissions] {
        return permissions && permissions->preflightListenEvent();
    };
    access.input = [taps = system.eventTaps](std::function<void()> changed) {
        return invalidating(ZelmarVekScreenshotInput::create(taps, std::move(changed)));
    };
    Clock& clock = *system.clock;
    Executor& main = *system.mainExecutor;
    access.application = [accessibility = system.accessibility, applications = system.runningApplications, &clock,
                          &main](Pid pid, std::function<void(ZelmarVekScreenshotMonitor::ApplicationEvent)> changed) {
        if (!accessibility) {
            return Cancel([] {});
        }
        return invalidating(ZelmarVekScreenshotApplicationObserver::create(
            pid, accessibility, applications, main,
            [&clock, &main](Duration delay, std::function<void()> action) {
                return deadline(clock, main, delay, std::move(action));
            },
            std::move(changed)));
    };
    access.expireMenuIntent = [&clock, &main](Duration delay, std::function<void()> action) {
        return deadline(clock, main, delay, std::move(action));
    };
    return access;
}

} // namespace zelmar
