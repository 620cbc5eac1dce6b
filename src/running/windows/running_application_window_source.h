#pragma once

// Where the running-application window monitor gets its windows.
//
// - RunningApplicationWindowSourcing: one asynchronous read of the whole window list, front to
//   back. The awaiting task resumes on its own executor.
// - CoreGraphicsRunningApplicationWindowSource: the window server's list, read on a background
//   executor. Entries without bounds or owner, or with them mistyped, are skipped; `isOpen` stays
//   absent. No list at all is logged and reads as an empty list.
// - ZelmarVekRunningApplicationWindowSource: wraps another source and settles `isOpen` of
//   off-screen windows from the owners' Accessibility window lists (see its own contract).

#include "running/windows/running_application_window.h"

#include "platform/windows/window_server.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/plist/plist_value.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class RunningApplicationWindowSourcing {
public:
    virtual ~RunningApplicationWindowSourcing() = default;

    virtual Task<std::vector<RunningApplicationWindow>> windows() = 0;
};

class CoreGraphicsRunningApplicationWindowSource final : public RunningApplicationWindowSourcing {
public:
    // The server and the executor outlive the source and every read.
    CoreGraphicsRunningApplicationWindowSource(std::shared_ptr<platform::WindowServer> server, Executor& background)
        : server_(std::move(server)), background_(background) {}

    Task<std::vector<RunningApplicationWindow>> windows() override;

    static std::optional<RunningApplicationWindow> makeWindow(const PlistValue& entry);
    static std::vector<RunningApplicationWindow> makeWindows(const std::vector<PlistValue>& entries);

private:
    static Task<std::vector<RunningApplicationWindow>> read(std::shared_ptr<platform::WindowServer> server,
                                                            Executor* background);

    std::shared_ptr<platform::WindowServer> server_;
    Executor& background_;
};

} // namespace zelmar
