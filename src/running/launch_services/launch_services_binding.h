#pragma once

// LaunchServicesBinding: the private LaunchServices framework and the BSM library, opened and
// looked up by exported name: the registry's functions, its metadata keys and what follows from
// them (which keys a metadata read asks for, which pieces of the exited-application query are
// missing).
//
// - `load` gives nothing when a required piece is missing, with one error line naming the first
//   missing piece (later ones are not looked up) and both libraries closed again.
// - A missing optional piece never fails it: without the attention key attention stays unknown;
//   without any piece of the exited-application query that query is switched off. Each is
//   announced once at default level.
// - After a successful load the libraries stay open; the binding is a plain value.

#include "platform/apps/private_application_services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class LaunchServicesBinding {
public:
    using Services = platform::PrivateApplicationServices;
    using LibraryHandle = Services::LibraryHandle;

    static constexpr std::string_view kFrameworkPath =
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/LaunchServices";
    static constexpr std::string_view kBSMPath = "/usr/lib/libbsm.0.dylib";
    // The session every registry call names.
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

    static std::optional<LaunchServicesBinding> load(Services& services);

    static std::optional<Functions> loadFunctions(Services& services);
    static std::optional<MetadataKeys> loadMetadataKeys(Services& services, LibraryHandle framework);
    static std::vector<std::string> makeRequestedMetadataKeys(const MetadataKeys& keys);

    const Functions& functions() const { return functions_; }
    const MetadataKeys& metadataKeys() const { return metadataKeys_; }
    const std::vector<std::string>& unavailableExitedApplicationSymbols() const {
        return unavailableExitedApplicationSymbols_;
    }
    // Whether every piece of the exited-application query is there.
    bool queriesExitedApplications() const { return unavailableExitedApplicationSymbols_.empty(); }
    const std::vector<std::string>& requestedMetadataKeys() const { return requestedMetadataKeys_; }

private:
    LaunchServicesBinding(Functions functions, MetadataKeys keys);
    void announceUnavailablePieces() const;

    Functions functions_;
    MetadataKeys metadataKeys_;
    std::vector<std::string> unavailableExitedApplicationSymbols_;
    std::vector<std::string> requestedMetadataKeys_;
};

} // namespace zelmar
