#pragma once

// ZelmarVekRunningApplicationWindowSource: another window source, with `isOpen` of off-screen
// windows settled from their applications' Accessibility window lists.
//
// - Candidates: windows that are off screen, carry a number, measure more than 3 by 3 points and
//   belong to another process that runs as a regular application. For each such process it reads
//   the Accessibility window list (0.25-second time-out) and the hidden state, off the caller's
//   executor on the source's own.
// - A listed window is open; an unlisted one is not, unless its application is hidden, when it
//   stays unsettled. A process whose reading fails, or whose hidden state changes while it is
//   read, keeps its windows as they came; each distinct failure is logged once per process while
//   the process keeps off-screen windows.
// - The list passes through unchanged when the read is cancelled, when this process is not
//   trusted for Accessibility, or when window numbers of Accessibility elements cannot be had
//   (logged once per source).
// Reads may overlap; the failure record is guarded.

#include "running/windows/running_application_window_source.h"

#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"
#include "platform/windows/accessibility.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace zelmar {

class ZelmarVekRunningApplicationWindowSource final : public RunningApplicationWindowSourcing {
public:
    struct Dependencies {
        std::shared_ptr<RunningApplicationWindowSourcing> inner;
        std::shared_ptr<platform::Accessibility> accessibility;
        std::shared_ptr<platform::RunningApplications> runningApplications;
        // Where Accessibility is read; it outlives the source and every read.
        Executor* queue = nullptr;
        // This program's own process, whose windows are never checked.
        platform::Pid ownProcessIdentifier = 0;
    };

    explicit ZelmarVekRunningApplicationWindowSource(Dependencies dependencies);

    Task<std::vector<RunningApplicationWindow>> windows() override;

    static constexpr double kMessagingTimeout = 0.25;

private:
    struct State {
        Dependencies dependencies;
        std::mutex mutex;
        std::map<platform::Pid, std::set<std::string>> loggedFailures;
        bool loggedMissingWindowNumber = false;
    };

    static Task<std::vector<RunningApplicationWindow>> validate(std::shared_ptr<State> state,
                                                                Task<std::vector<RunningApplicationWindow>> inner);

    std::shared_ptr<State> state_;
};

// The default source of the window monitor: the window server's list, validated through
// Accessibility. Both read on `queue`, which outlives the source.
std::shared_ptr<RunningApplicationWindowSourcing>
makeDefaultRunningApplicationWindowSource(std::shared_ptr<platform::WindowServer> windowServer,
                                          std::shared_ptr<platform::Accessibility> accessibility,
                                          std::shared_ptr<platform::RunningApplications> runningApplications,
                                          Executor& queue, platform::Pid ownProcessIdentifier);

} // namespace zelmar
