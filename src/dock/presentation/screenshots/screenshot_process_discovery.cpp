#include "dock/presentation/screenshots/screenshot_process_discovery.h"

#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"

#include <algorithm>
#include <set>

namespace zelmar {
namespace {

constexpr Signposter kSignposter(Loggers::dynamicTracing);

} // namespace

ScreenshotProcessDiscovery::ScreenshotProcessDiscovery(Operations operations, std::string captureToolPath,
                                                       std::string captureToolName)
    : operations_(std::move(operations)), captureToolPath_(std::move(captureToolPath)),
      captureToolName_(std::move(captureToolName)) {}

bool ScreenshotProcessDiscovery::runsTheTool(Pid pid) const {
    const std::optional<std::string> path = operations_.executable(pid);
    return path && *path == captureToolPath_;
}

std::vector<ScreenshotProcessDiscovery::Pid>
ScreenshotProcessDiscovery::captures(const std::map<Pid, std::string>& known) {
    const SignpostIntervalState interval = kSignposter.beginInterval("Screenshot process discovery");
    long nameQueries = 0;
    long pathQueries = 0;
    long failedNames = 0;
    const std::vector<Pid> processes = operations_.processes();
    const std::set<Pid> listed(processes.begin(), processes.end());
    std::erase_if(failures_, [&](const auto& entry) { return !listed.contains(entry.first); });
    std::vector<Pid> found;
    for (const Pid pid : processes) {
        if (const auto listedPath = known.find(pid);
            listedPath != known.end() && listedPath->second == captureToolPath_) {
            ++pathQueries;
            failures_.erase(pid);
            if (runsTheTool(pid)) {
                found.push_back(pid);
            }
            continue;
        }
        ++nameQueries;
        const ProcessName name = operations_.name(pid);
        if (!name.name) {
            ++failedNames;
            if (const auto reported = failures_.find(pid);
                reported == failures_.end() || reported->second != name.error) {
                operations_.report(pid, name.error);
            }
            failures_[pid] = name.error;
            continue;
        }
        failures_.erase(pid);
        if (*name.name == captureToolName_) {
            ++pathQueries;
            if (runsTheTool(pid)) {
                found.push_back(pid);
            }
        }
    }
    kSignposter.endInterval("Screenshot process discovery", interval,
                            "processes=%{public}ld nameQueries=%{public}ld pathQueries=%{public}ld "
                            "failedNames=%{public}ld captures=%{public}ld",
                            static_cast<long>(processes.size()), nameQueries, pathQueries, failedNames,
                            static_cast<long>(found.size()));
    return found;
}

} // namespace zelmar
