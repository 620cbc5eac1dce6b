/*
 * Binds the record's callable fields to the platform objects and implements the two operations
 * that are built on those fields. The lambdas made by `live` share ownership of the platform
 * objects they use, so the record stays usable after the `System` it came from is gone; the
 * executor is only a plain pointer and has to outlive them. Reads and writes go through one
 * preference domain, while questions about the process go through the helpers that find, identify
 * and signal the Dock. `writeVerified` and `awaitLiveUpdate` call the fields, not the platform, so
 * they follow whatever has been put there.
 */
#include "dock/preferences/access/dock_settings_access.h"

#include "dock/preferences/live/zelmar_vek_dock_live_preferences.h"
#include "dock/preferences/minimize/zelmar_vek_dock_minimization_preference_observer.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <cerrno>
#include <chrono>
#include <csignal>

namespace zelmar {

namespace {

constexpr std::string_view kDockBundleIdentifier = "com.apple.dock";

Error dockSettingsError(std::int64_t code, std::string description) {
    Error error;
    error.domain = std::string(kDockSettingsErrorDomain);
    error.code = code;
    error.description = std::move(description);
    return error;
}

Expected<void, Error> synchronizeDomain(platform::PreferenceDomain& domain) {
    if (!domain.synchronize()) {
        return unexpected(dockSettingsError(2, "Could not synchronize Dock preferences in " + domain.name() + "."));
    }
    return {};
}

bool isDockApplication(const platform::RunningApplication& application) {
    if (!application.bundleIdentifier || application.isTerminated) {
        return false;
    }
    // The exact comparison comes first, so a lower-cased copy is made only when it fails.
    return *application.bundleIdentifier == kDockBundleIdentifier ||
           lowercased(*application.bundleIdentifier) == kDockBundleIdentifier;
}

platform::RunningApplicationRef firstDock(const platform::RunningApplications& applications) {
    for (const platform::RunningApplicationRef& application : applications.runningApplications()) {
        if (isDockApplication(*application)) {
            return application;
        }
    }
    return nullptr;
}

// A failed read is logged and becomes an empty answer, which `awaitLiveUpdate` takes as unknown,
// not as a different boot.
std::optional<Uuid> bootSession(const platform::SystemInfo& systemInfo) {
    const Expected<Uuid, Error> boot = systemInfo.bootSessionUUID();
    if (!boot) {
        Loggers::dock.error("Could not read Dock recovery boot identity, errno %{public}d",
                            static_cast<int>(boot.error().code));
        return std::nullopt;
    }
    return *boot;
}

// All or nothing: without a Dock, a boot identifier, a usable start time or a process that is
// still there, the answer is empty, so no comparison runs on a half-filled identity.
std::optional<DockProcessIdentity> identityOf(const platform::RunningApplications& applications,
                                              const platform::SystemInfo& systemInfo) {
    const platform::RunningApplicationRef dock = firstDock(applications);
    if (!dock) {
        return std::nullopt;
    }
    const std::optional<Uuid> boot = bootSession(systemInfo);
    if (!boot) {
        return std::nullopt;
    }
    const platform::Pid pid = dock->processIdentifier;
    const auto since = dock->launchDate
                           ? std::chrono::duration_cast<std::chrono::microseconds>(dock->launchDate->time_since_epoch())
                           : std::chrono::microseconds(0);
    // Splits the start time into whole seconds and the remainder: 1700000000250000 microseconds
    // give 1700000000 and 250000. A missing launch date counts as 0 and is turned down by the next
    // test.
    const auto seconds = static_cast<std::uint64_t>(since.count() / 1000000);
    const auto microseconds = static_cast<std::uint64_t>(since.count() % 1000000);
    // The sign is tested on `since`, because a negative count has already become a huge unsigned
    // number in `seconds`.
    if (pid < 0 || seconds == 0 || since.count() < 0) {
        Loggers::dock.error(
            "Could not read Dock process identity for PID %{public}d, size %{public}d, errno %{public}d",
            static_cast<int>(pid), 0, ESRCH);
        return std::nullopt;
    }
    // The process may have ended while the values above were gathered, and its number may belong
    // to another one by now. Looking it up again ties the identifier and the start time to one
    // application.
    const platform::RunningApplicationRef again = applications.runningApplication(pid);
    if (dock->isTerminated || !again || !platform::isSameApplication(*again, *dock)) {
        return std::nullopt;
    }
    return DockProcessIdentity{pid, seconds, microseconds, *boot};
}

Expected<void, Error> signalDocks(const platform::RunningApplications& applications,
                                  platform::ProcessControl& processControl) {
    // The first real failure ends the loop and leaves later Docks unsignalled; when no Dock runs
    // there is nothing to do and the call succeeds.
    for (const platform::RunningApplicationRef& dock : applications.runningApplications(kDockBundleIdentifier)) {
        const platform::Pid pid = dock->processIdentifier;
        // POSIX `kill` reads 0 and negative numbers as process groups, so nothing below 1 may
        // reach it.
        if (pid < 1) {
            return unexpected(dockSettingsError(1, "The macOS Dock has no valid process identifier."));
        }
        if (const Expected<void, Error> signalled = processControl.kill(pid, SIGTERM);
            !signalled && !signalled.error().is(ErrorDomain::posix, ESRCH)) {
            const auto number = static_cast<int>(signalled.error().code);
            return unexpected(Error::posix(number, "Could not restart the macOS Dock (PID " + std::to_string(pid) +
                                                       ", error " + std::to_string(number) + ")."));
        }
    }
    return {};
}

void bindLiveOperations(DockSettingsAccess& access, const ZelmarVekDockLivePreferences& live) {
    access.liveUpdate = [live](const std::string& key, const std::optional<PlistValue>& value,
                               DockSettingsAccess::StoreStep store) {
        // `store` is lent by reference, so `update` has to run the step before it returns. The
        // wrapper also turns the plain value it receives into the optional a `StoreStep` takes.
        return live.update(key, value, [&store](const PlistValue& stored) { return store(stored); });
    };
    access.waitForLiveUpdate = [live](const std::string& key) { return live.finishPendingUpdate(key); };
    access.confirmsOrientation = [live](const std::string& orientation) {
        return live.confirmsOrientation(orientation);
    };
}

} // namespace

DockReloadScheduler makeDockReloadScheduler(Clock& clock, Executor& mainExecutor) {
    return [&clock, &mainExecutor](Duration delay, std::function<void()> action) -> std::function<void()> {
        // The delay counts from this call. Copies of the answered operation share the one timer,
        // so any of them cancels it.
        auto timer = std::make_shared<Timer>(clock.schedule(clock.now() + delay, mainExecutor, std::move(action)));
        return [timer] { timer->cancel(); };
    };
}

DockSettingsAccess DockSettingsAccess::live(System system) {
    DockSettingsAccess access;
    const std::shared_ptr<platform::PreferenceDomain> domain = system.dockDomain;
    access.read = [domain](const std::string& key) -> Expected<std::optional<PlistValue>, Error> {
        if (Expected<void, Error> synchronized = synchronizeDomain(*domain); !synchronized) {
            return unexpected(synchronized.error());
        }
        return domain->copyValue(key);
    };
    access.write = [domain](const std::string& key, const std::optional<PlistValue>& value) {
        // The value is set before the domain is synchronized, so an error from here does not mean
        // that the domain still holds the old value.
        domain->setValue(key, value);
        return synchronizeDomain(*domain);
    };
    const auto applications = system.runningApplications;
    const auto processControl = system.processControl;
    const auto systemInfo = system.systemInfo;
    access.reload = [applications, processControl] { return signalDocks(*applications, *processControl); };
    access.dockProcessIdentifier = [applications]() -> std::optional<platform::Pid> {
        const platform::RunningApplicationRef dock = firstDock(*applications);
        return dock ? std::optional(dock->processIdentifier) : std::nullopt;
    };
    access.observeDockProcessChanges = [applications](std::function<void()> handler) -> std::function<void()> {
        auto connection = std::make_shared<Connection>(applications->runningApplicationsChanged().connect(handler));
        return [connection] { connection->disconnect(); };
    };
    access.dockProcessIdentity = [applications, systemInfo] { return identityOf(*applications, *systemInfo); };
    access.bootSessionIdentifier = [systemInfo] { return bootSession(*systemInfo); };
    Executor* main = system.mainExecutor;
    // `application` is captured so that the signal whose address is passed on keeps its owner for
    // as long as this field exists.
    access.observeMinimizationPreferenceChanges = [domain, application = system.application,
                                                   main](std::function<void()> handler) {
        const std::shared_ptr<ZelmarVekDockMinimizationPreferenceObserver> observer =
            ZelmarVekDockMinimizationPreferenceObserver::create(
                domain, application ? &application->didBecomeActive() : nullptr, *main, std::move(handler));
        return std::function<void()>([observer] {
            if (observer) {
                observer->stop();
            }
        });
    };
    if (system.dockLiveCalls) {
        bindLiveOperations(access, ZelmarVekDockLivePreferences(
                                       ZelmarVekDockLivePreferences::Functions::resolve(system.dockLiveCalls)));
    }
    return access;
}

// Missing knowledge never counts as proof that the change is over: the two early successes each
// need a recorded and a current value that are both known and differ.
Expected<void, Error> DockSettingsAccess::awaitLiveUpdate(
    const std::string& key, const LiveUpdateRecovery& recovery,
    const std::function<Expected<void, Error>(const LiveUpdateRecovery& updated)>& persist) const {
    const std::optional<Uuid> currentBoot = bootSessionIdentifier ? bootSessionIdentifier() : std::nullopt;
    // The boot comes from the record itself, else from either Dock identity, so a record that
    // holds only an identity can still be recognized as one from another boot.
    std::optional<Uuid> recordedBoot = recovery.bootSessionIdentifier;
    if (!recordedBoot && recovery.dockIdentity) {
        recordedBoot = recovery.dockIdentity->bootSessionIdentifier;
    }
    if (!recordedBoot && recovery.recoveryDockIdentity) {
        recordedBoot = recovery.recoveryDockIdentity->bootSessionIdentifier;
    }
    if (recordedBoot && currentBoot && *recordedBoot != *currentBoot) {
        return {};
    }
    const std::optional<DockProcessIdentity> currentDock = dockProcessIdentity ? dockProcessIdentity() : std::nullopt;
    // One differing identity is enough. If the record names process 400 and the Dock now runs as
    // 512, this succeeds without calling `persist` or asking the Dock.
    if (currentDock && ((recovery.dockIdentity && *recovery.dockIdentity != *currentDock) ||
                        (recovery.recoveryDockIdentity && *recovery.recoveryDockIdentity != *currentDock))) {
        return {};
    }
    // Only gaps are filled: a known boot and a known recovery identity are kept, and
    // `dockIdentity` is left as recorded even when it is empty.
    LiveUpdateRecovery updated = recovery;
    updated.bootSessionIdentifier =
        recordedBoot ? recordedBoot
                     : (currentBoot ? currentBoot
                                    : (currentDock ? std::optional(currentDock->bootSessionIdentifier) : std::nullopt));
    if (!updated.recoveryDockIdentity) {
        updated.recoveryDockIdentity = currentDock;
    }
    // A record that gained nothing is not written again. When persisting fails the Dock is not
    // asked, so no wait begins without its evidence stored.
    if (!(updated == recovery)) {
        if (Expected<void, Error> persisted = persist(updated); !persisted) {
            return persisted;
        }
    }
    if (!waitForLiveUpdate) {
        return {};
    }
    Expected<void, Error> finished = waitForLiveUpdate(key);
    // Only `completionUnavailable` leads on to recovery; success and every other error go back to
    // the caller unchanged.
    if (finished || !isDockLiveFailure(finished.error(), DockLiveFailure::completionUnavailable)) {
        return finished;
    }
    if (!requestLiveRecovery) {
        return unexpected(dockCompletionUnavailableError(key));
    }
    if (Expected<void, Error> requested = requestLiveRecovery(key, updated); !requested) {
        return requested;
    }
    // An accepted request settles nothing yet, so the answer remains an error and the caller
    // cannot take the change as finished.
    return unexpected(liveRecoveryPendingError());
}

Expected<void, Error> DockSettingsAccess::writeVerified(const std::string& key,
                                                        const std::optional<PlistValue>& value) const {
    const Expected<std::optional<PlistValue>, Error> stored = read(key);
    if (!stored) {
        return unexpected(stored.error());
    }
    // A value that is already stored costs no write. With 48 stored and 64 wanted, 64 is written
    // and read again; if 48 still comes back, the call fails with the verification error.
    if (!sameDockValue(*stored, value)) {
        if (Expected<void, Error> written = write(key, value); !written) {
            return written;
        }
    }
    const Expected<std::optional<PlistValue>, Error> readBack = read(key);
    if (!readBack) {
        return unexpected(readBack.error());
    }
    if (!sameDockValue(*readBack, value)) {
        return unexpected(dockVerificationError(key));
    }
    return {};
}

} // namespace zelmar
