#pragma once

// ZelmarVekDockProcessIdentity: which running processes are the Dock ("com.apple.dock" and
// "com.apple.dock.helper"), kept current as applications launch and quit.
//
// - `create` starts observing the running applications and refreshes once, so the set is filled
//   from the first use on. Each change notice leads to a refresh on the main thread, never inline.
// - A refresh that finds the same set tells nobody; a new set reaches every handler.
// - A handler is not called when it registers: it reads `processIdentifiers` itself. Its cancel
//   closure holds the instance weakly, so cancelling after the instance is gone does nothing.
// - Destroying the instance ends the observation.
// The composition root makes one for the process. Main thread only.

#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"

#include "foundation/async/executors/executor.h"
#include "foundation/uuid.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekDockProcessIdentity : public std::enable_shared_from_this<ZelmarVekDockProcessIdentity> {
public:
    struct Application {
        platform::Pid processIdentifier = 0;
        std::optional<std::string> bundleIdentifier;
        bool isTerminated = false;
    };

    struct Access {
        std::function<std::vector<Application>()> applications;
        // Calls the callback on the main thread after every change; answers the cancel closure.
        std::function<std::function<void()>(std::function<void()>)> observeChanges;
    };

    using ChangeHandler = std::function<void(const std::set<platform::Pid>&)>;

    static std::shared_ptr<ZelmarVekDockProcessIdentity> create(Access access);
    // The workspace's running applications, each change handed on in a later main-executor turn.
    static Access live(std::shared_ptr<platform::RunningApplications> applications, Executor& mainExecutor);

    ~ZelmarVekDockProcessIdentity();
    ZelmarVekDockProcessIdentity(const ZelmarVekDockProcessIdentity&) = delete;
    ZelmarVekDockProcessIdentity& operator=(const ZelmarVekDockProcessIdentity&) = delete;

    const std::set<platform::Pid>& processIdentifiers() const { return processIdentifiers_; }
    // Answers the cancel closure.
    std::function<void()> observe(ChangeHandler handler);
    void refresh();

    static bool isDockBundleIdentifier(const std::string& bundleIdentifier);

private:
    explicit ZelmarVekDockProcessIdentity(Access access) : access_(std::move(access)) {}

    std::set<platform::Pid> processIdentifiers_;
    std::map<Uuid, ChangeHandler> changeHandlers_;
    Access access_;
    std::function<void()> stopObserving_;
};

} // namespace zelmar
