#pragma once

// The running-application monitor's bookkeeping records besides its published list: what it keeps
// per observed workspace application object, per launch, per workspace reading and per pass.
// All of them are created, read and changed on the main thread only.
//
// - Workspace application objects are keyed by object identity (`ApplicationObjectIdentity`, the
//   address of the shared record), never by their equality.
// - An ApplicationLaunch is shared between the monitor's launch table and its time-out task;
//   releasing the last reference cancels the time-out task.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/spawn.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/applications/running_application_identity.h"
#include "model/items/application_customization_identity.h"
#include "platform/apps/running_applications.h"
#include "running/launch_services/launch_services_running_application_record.h"
#include "running/monitor/sources/application_observation.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelmar {

using ApplicationObjectIdentity = const platform::RunningApplication*;
using WallDate = std::chrono::system_clock::time_point;

inline ApplicationObjectIdentity objectIdentity(const platform::RunningApplicationRef& application) {
    return application.get();
}

// Whether a process identifier names a process: positive, or -1 for an application LaunchServices
// registered before its process exists.
inline bool hasUsableProcessIdentifier(std::int32_t processIdentifier) {
    return processIdentifier > 0 || processIdentifier == -1;
}

enum class ApplicationChange {
    // Its activation policy or its terminated state changed.
    eligibility,
    processIdentifier,
    finishedLaunching,
};

struct ApplicationObservations {
    platform::RunningApplicationRef application;
    Uuid identifier;
    // Kept across identity changes of the object.
    std::optional<std::uint64_t> launchOrdinal;
    // Dropped with the object: the identity whose tables go when it leaves.
    std::optional<RunningApplicationIdentity> lastIdentity;
    std::shared_ptr<ApplicationObservation> observation;
};

class ApplicationLaunch {
public:
    ApplicationLaunch() = default;
    ~ApplicationLaunch() {
        if (timeoutTask) {
            timeoutTask->cancel();
        }
    }
    ApplicationLaunch(const ApplicationLaunch&) = delete;
    ApplicationLaunch& operator=(const ApplicationLaunch&) = delete;

    platform::RunningApplicationRef application;
    std::optional<WallDate> launchDate;
    // On the clock that keeps counting through sleep, so a sleep does not stretch the limit.
    ContinuousInstant deadline{};
    bool isLaunching = false;
    std::optional<TaskHandle<void>> timeoutTask;
};

// What the workspace said about one application object at one moment; no equality on purpose.
struct ApplicationMetadata {
    platform::RunningApplicationRef application;
    std::int32_t processIdentifier = -1;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::optional<Url> bundleURL;
    std::optional<Url> executableURL;
    std::optional<WallDate> launchDate;
};

struct UnfilteredApplicationState {
    ApplicationObjectIdentity objectIdentifier = nullptr;
    platform::ActivationPolicy activationPolicy = platform::ActivationPolicy::regular;

    bool operator==(const UnfilteredApplicationState&) const = default;
};

// One result of pairing registry records with workspace objects; at least one of `metadata` and
// `record` is present.
struct ReconciledApplication {
    RunningApplicationIdentity identity;
    std::optional<ApplicationMetadata> metadata;
    std::optional<LaunchServicesRunningApplicationRecord> record;
};

// The backend the running-application monitor follows: none while stopped.
enum class RunningApplicationMonitoringBackend { none, workspace, privateLaunchServices };

// The backend's name in log lines.
inline std::string_view monitoringBackendName(RunningApplicationMonitoringBackend backend) {
    switch (backend) {
    case RunningApplicationMonitoringBackend::workspace:
        return "workspace";
    case RunningApplicationMonitoringBackend::privateLaunchServices:
        return "privateLaunchServices";
    case RunningApplicationMonitoringBackend::none:
        break;
    }
    return "none";
}

// The monitor's tables that its passes share, by the key each is looked up with.
using ApplicationObservationsByIdentifier = std::unordered_map<Uuid, ApplicationObservations>;
using LiveApplications = std::unordered_map<RunningApplicationIdentity, platform::RunningApplicationRef>;
using LaunchOrdinals = std::unordered_map<RunningApplicationIdentity, std::uint64_t>;

struct ApplicationCustomizationIdentifierCacheEntry {
    // The application URL the identifier was computed for.
    Url inputURL;
    // The input URL standardized, with symbolic links resolved.
    Url sourceURL;
    std::optional<WallDate> launchDate;
    ApplicationCustomizationIdentifier identifier;
};

} // namespace zelmar
