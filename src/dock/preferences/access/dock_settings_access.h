#pragma once

// DockSettingsAccess: every system operation through which the Dock settings controller reads,
// writes, restarts, identifies and observes the Dock. Each is a replaceable field; an optional one
// left empty means the facility is unavailable, and each user says what it does then.
//
// - `read` and `write` work on "com.apple.dock", synchronizing it first (read) or after (write);
//   a domain that cannot be synchronized fails with "ZelmarVekDockSettings" code 2.
// - `reload` sends SIGTERM to every running Dock; a process already gone counts as done. It does
//   not wait for the new Dock (ZelmarVekDockRestart does).
// - The Dock is the first live application whose bundle identifier is "com.apple.dock", exactly
//   or ignoring case; its identity is its process, its start time and the boot session.
// - Change handlers run on the main thread; the answered operation ends the observation.
// - The live operations (`liveUpdate`, `waitForLiveUpdate`, `confirmsOrientation`) are bound by
//   `live` to ZelmarVekDockLivePreferences over the Dock's private functions, looked up once when
//   the record is built; a host without them leaves the three absent, so every change goes to
//   storage and takes effect with a Dock restart. `requestLiveRecovery` is bound by the
//   controller that uses the record.
// - `writeVerified` stores a value and proves it by reading it back.
// - `awaitLiveUpdate` settles a live change a record says may still be outstanding: nothing to do
//   when it was made in another boot session or for a Dock run that has ended; otherwise the
//   evidence is completed and persisted first, then the Dock is asked to finish, and a change it
//   cannot confirm is handed to `requestLiveRecovery` and answered `LiveRecoveryPending`.
// Main thread only.

#include "dock/preferences/live/dock_live_failure.h"
#include "dock/preferences/records/dock_recovery_records.h"

#include "platform/apps/application.h"
#include "platform/apps/process_control.h"
#include "platform/apps/running_applications.h"
#include "platform/dock/dock_live_calls.h"
#include "platform/identifiers.h"
#include "platform/system/preferences.h"
#include "platform/system/system_info.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

// Runs the action once after the delay, on the main thread, unless the answered operation was
// called first.
using DockReloadScheduler = std::function<std::function<void()>(Duration delay, std::function<void()> action)>;
DockReloadScheduler makeDockReloadScheduler(Clock& clock, Executor& mainExecutor);

struct DockSettingsAccess {
    using Observation = std::function<std::function<void()>(std::function<void()> handler)>;
    using StoreStep = std::function<Expected<void, Error>(const std::optional<PlistValue>& stored)>;

    std::function<Expected<std::optional<PlistValue>, Error>(const std::string& key)> read;
    std::function<Expected<void, Error>(const std::string& key, const std::optional<PlistValue>& value)> write;
    std::function<Expected<void, Error>()> reload;
    std::function<Expected<bool, Error>(const std::string& key, const std::optional<PlistValue>& value,
                                        StoreStep store)>
        liveUpdate;
    std::function<Expected<void, Error>(const std::string& key)> waitForLiveUpdate;
    std::function<Expected<bool, Error>(const std::string& orientation)> confirmsOrientation;
    std::function<Expected<void, Error>(const std::string& key, const LiveUpdateRecovery& recovery)>
        requestLiveRecovery;
    std::function<std::optional<platform::Pid>()> dockProcessIdentifier;
    Observation observeDockProcessChanges;
    std::function<std::optional<DockProcessIdentity>()> dockProcessIdentity;
    std::function<std::optional<Uuid>()> bootSessionIdentifier;
    Observation observeMinimizationPreferenceChanges;

    struct System {
        std::shared_ptr<platform::PreferenceDomain> dockDomain;
        std::shared_ptr<platform::RunningApplications> runningApplications;
        std::shared_ptr<platform::ProcessControl> processControl;
        std::shared_ptr<platform::SystemInfo> systemInfo;
        Executor* mainExecutor = nullptr;
        std::shared_ptr<platform::DockLiveCalls> dockLiveCalls;
        // Its activations are when the user's minimize effect is read again; none without one.
        std::shared_ptr<platform::Application> application;
    };
    static DockSettingsAccess live(System system);

    Expected<void, Error> writeVerified(const std::string& key, const std::optional<PlistValue>& value) const;
    Expected<void, Error>
    awaitLiveUpdate(const std::string& key, const LiveUpdateRecovery& recovery,
                    const std::function<Expected<void, Error>(const LiveUpdateRecovery& updated)>& persist) const;
};

} // namespace zelmar
