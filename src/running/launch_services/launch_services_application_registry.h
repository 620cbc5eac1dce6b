#pragma once

// LaunchServicesApplicationRegistry: the private application registry, bound at run time, and the
// snapshots and notifications read through it.
//
// - `create` opens the LaunchServices framework and the BSM library, looks every function and key
//   up by its exported name and gives nothing when a required piece is missing, with one error line
//   naming the first missing piece (later ones are not looked up) and both libraries closed again.
//   A missing optional piece never fails creation: without the attention key attention stays
//   unknown; without any piece of the exited-application query that query is switched off. Each is
//   announced once at default level. After a successful creation the libraries stay open.
// - `snapshot` reads the running list, the exited foreground list and one metadata dictionary per
//   serial number, and gives the published records of the record cache; absent when the running
//   list cannot be read, so the caller keeps its previous records.
// - `startObservingChanges` schedules one notification block on the main queue; the handler is
//   called on the main thread, with a Boolean for an attention event. A second start keeps the first
//   handler. `stopObservingChanges` unschedules it and empties the record cache.
// - Once observation stops, or the registry is torn down (which unschedules a notification still
//   scheduled), no handler is called again, not even for a notification already queued.
// Not thread-safe: the worker that owns it serializes every call under its lock.

#include "platform/apps/private_application_services.h"
#include "running/launch_services/launch_services_application_record_cache.h"
#include "running/launch_services/launch_services_running_application_record.h"

#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class LaunchServicesApplicationRegistry {
public:
    using Services = platform::PrivateApplicationServices;
    using LibraryHandle = Services::LibraryHandle;
    using ChangeHandler = std::function<void(RunningApplicationSerialNumber, std::optional<bool> wantsAttention)>;

    static constexpr std::string_view kFrameworkPath =
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/LaunchServices";
    static constexpr std::string_view kBSMPath = "/usr/lib/libbsm.0.dylib";
    static constexpr std::int32_t kSession = -2;

    struct Functions {
        LibraryHandle frameworkHandle = 0;
        LibraryHandle bsmHandle = 0;
        platform::private_ls::CopyRunningApplicationArray copyRunningApplicationArray;
        std::optional<platform::private_ls::CopyMatchingApplicationsWithItems> copyMatchingApplicationsWithItems;
        platform::private_ls::CopyApplicationInformation copyApplicationInformation;
        platform::private_ls::ExtractASNParts extractASNParts;
        platform::private_ls::AuditTokenToPid extractProcessIdentifierFromAuditToken;
        platform::private_ls::ScheduleNotification scheduleNotification;
        platform::private_ls::ModifyNotification modifyNotification;
        platform::private_ls::UnscheduleNotification unscheduleNotification;
    };

    struct MetadataKeys {
        std::string auditToken;
        std::string applicationType;
        std::optional<std::string> foregroundApplicationType;
        std::string bundlePath;
        std::string displayName;
        std::string executablePath;
        std::string isHidden;
        std::string isStopped;
        std::optional<std::string> wantsAttention;
        std::optional<std::string> includesExitedApplications;
        std::optional<std::string> isRunningInBackground;
        std::optional<std::string> coalitionIdentifier;
        std::string processIdentifier;
    };

    // `mainQueue` is where notification blocks run; it outlives the registry.
    static std::unique_ptr<LaunchServicesApplicationRegistry> create(Services& services, Executor& mainQueue);
    ~LaunchServicesApplicationRegistry();
    LaunchServicesApplicationRegistry(const LaunchServicesApplicationRegistry&) = delete;
    LaunchServicesApplicationRegistry& operator=(const LaunchServicesApplicationRegistry&) = delete;

    static std::optional<Functions> loadFunctions(Services& services);
    static std::optional<MetadataKeys> loadMetadataKeys(Services& services, LibraryHandle framework);
    static std::vector<std::string> makeRequestedMetadataKeys(const MetadataKeys& keys);

    const Functions& functions() const { return functions_; }
    const MetadataKeys& metadataKeys() const { return metadataKeys_; }
    const std::vector<std::string>& unavailableExitedApplicationSymbols() const {
        return unavailableExitedApplicationSymbols_;
    }
    const std::vector<std::string>& requestedMetadataKeys() const { return requestedMetadataKeys_; }
    const LaunchServicesApplicationRecordCache& recordCache() const { return recordCache_; }
    bool isObserving() const { return notificationToken_.has_value(); }

    std::optional<std::vector<LaunchServicesRunningApplicationRecord>> snapshot();
    bool startObservingChanges(ChangeHandler handler);
    void stopObservingChanges();

private:
    using SerialNumberPairs = std::vector<std::pair<RunningApplicationSerialNumber, platform::private_ls::Object>>;

    LaunchServicesApplicationRegistry(Executor& mainQueue, Functions functions, MetadataKeys keys);

    std::optional<SerialNumberPairs> readSerialNumbers(const platform::private_ls::ObjectArray& objects) const;
    std::optional<RunningApplicationSerialNumber> extractSerialNumber(const platform::private_ls::Object& object) const;
    std::optional<platform::private_ls::ObjectArray> copyExitedForegroundApplications() const;
    std::optional<SerialNumberPairs> readExitedPairs() const;
    LaunchServicesApplicationMetadataResult readApplication(const platform::private_ls::Object& object,
                                                            RunningApplicationSerialNumber serialNumber) const;
    std::optional<bool> readAttentionFlag(const PlistValue& information) const;
    void logUpdate(const LaunchServicesApplicationRecordCache::Update& update) const;

    Executor& mainQueue_;
    Functions functions_;
    MetadataKeys metadataKeys_;
    std::vector<std::string> unavailableExitedApplicationSymbols_;
    LaunchServicesApplicationRecordCache recordCache_;
    std::shared_ptr<platform::private_ls::NotificationBlock> notificationBlock_;
    std::optional<platform::private_ls::NotificationToken> notificationToken_;
    std::vector<std::string> requestedMetadataKeys_;
};

} // namespace zelmar
