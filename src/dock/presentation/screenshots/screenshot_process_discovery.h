#pragma once

// ScreenshotProcessDiscovery: the search of a fallback scan for the capture tool among all
// processes. A process costs one name query unless the running-application list already names the
// tool as its executable; only processes named like the tool have their path read, so a process
// that merely shares the name is no capture, nor is a pid the list remembers for the tool but
// that another program took since.
// - A failed name query is reported once per pid and error number, until the pid leaves the list
//   or `reset` forgets what was reported.
// Main thread only.

#include "platform/identifiers.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ScreenshotProcessDiscovery {
public:
    using Pid = platform::Pid;

    // A name, or the errno of the failed query.
    struct ProcessName {
        std::optional<std::string> name;
        int error = 0;
    };

    struct Operations {
        std::function<std::vector<Pid>()> processes;
        std::function<ProcessName(Pid)> name;
        std::function<std::optional<std::string>(Pid)> executable;
        std::function<void(Pid, int)> report;
    };

    ScreenshotProcessDiscovery(Operations operations, std::string captureToolPath, std::string captureToolName);

    // The live capture processes, in list order; `known` is the listed executable by pid.
    std::vector<Pid> captures(const std::map<Pid, std::string>& known);
    void reset() { failures_.clear(); }

private:
    bool runsTheTool(Pid pid) const;

    Operations operations_;
    std::string captureToolPath_;
    std::string captureToolName_;
    std::map<Pid, int> failures_;
};

} // namespace zelmar
