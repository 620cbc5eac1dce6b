#include "dock/mask/routing/dock_process_identity.h"

#include "foundation/observation/signal.h"

#include <utility>

namespace zelmar {

namespace {

const std::set<std::string, std::less<>>& dockBundleIdentifiers() {
    static const std::set<std::string, std::less<>> identifiers{"com.apple.dock", "com.apple.dock.helper"};
    return identifiers;
}

} // namespace

bool ZelmarVekDockProcessIdentity::isDockBundleIdentifier(const std::string& bundleIdentifier) {
    return dockBundleIdentifiers().contains(bundleIdentifier);
}

std::shared_ptr<ZelmarVekDockProcessIdentity> ZelmarVekDockProcessIdentity::create(Access access) {
    std::shared_ptr<ZelmarVekDockProcessIdentity> identity(new ZelmarVekDockProcessIdentity(std::move(access)));
    if (identity->access_.observeChanges) {
        identity->stopObserving_ =
            identity->access_.observeChanges([weak = std::weak_ptr<ZelmarVekDockProcessIdentity>(identity)] {
                if (const auto alive = weak.lock()) {
                    alive->refresh();
                }
            });
    }
    identity->refresh();
    return identity;
}

ZelmarVekDockProcessIdentity::Access
ZelmarVekDockProcessIdentity::live(std::shared_ptr<platform::RunningApplications> applications,
                                   Executor& mainExecutor) {
    Access access;
    access.applications = [applications] {
        std::vector<Application> list;
        for (const platform::RunningApplicationRef& application : applications->runningApplications()) {
            list.push_back({application->processIdentifier, application->bundleIdentifier, application->isTerminated});
        }
        return list;
    };
    access.observeChanges = [applications, &mainExecutor](std::function<void()> callback) {
        auto connection =
            std::make_shared<Connection>(applications->runningApplicationsChanged().connect([&mainExecutor, callback] {
                // A change notice never refreshes inline: the refresh runs in a turn of its own.
                mainExecutor.post([callback] { callback(); });
            }));
        return std::function<void()>([connection] { connection->disconnect(); });
    };
    return access;
}

ZelmarVekDockProcessIdentity::~ZelmarVekDockProcessIdentity() {
    if (stopObserving_) {
        stopObserving_();
    }
}

std::function<void()> ZelmarVekDockProcessIdentity::observe(ChangeHandler handler) {
    const Uuid identifier = Uuid::random();
    changeHandlers_.emplace(identifier, std::move(handler));
    return [weak = weak_from_this(), identifier] {
        if (const auto alive = weak.lock()) {
            alive->changeHandlers_.erase(identifier);
        }
    };
}

void ZelmarVekDockProcessIdentity::refresh() {
    std::set<platform::Pid> identifiers;
    for (const Application& application : access_.applications ? access_.applications() : std::vector<Application>()) {
        if (!application.isTerminated && application.processIdentifier >= 1 && application.bundleIdentifier &&
            isDockBundleIdentifier(*application.bundleIdentifier)) {
            identifiers.insert(application.processIdentifier);
        }
    }
    if (identifiers == processIdentifiers_) {
        return;
    }
    processIdentifiers_ = std::move(identifiers);
    // A handler may cancel itself or another while they are told.
    const auto handlers = changeHandlers_;
    for (const auto& [identifier, handler] : handlers) {
        if (changeHandlers_.contains(identifier)) {
            handler(processIdentifiers_);
        }
    }
}

} // namespace zelmar
