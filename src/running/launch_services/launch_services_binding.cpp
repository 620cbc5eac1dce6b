#include "running/launch_services/launch_services_binding.h"

#include "foundation/logging/loggers.h"

#include <utility>

namespace zelmar {

namespace {

namespace ls = platform::private_ls;
using Services = LaunchServicesBinding::Services;
using LibraryHandle = LaunchServicesBinding::LibraryHandle;

constexpr int kLoaderMode = Services::kLocal | Services::kLazy;
constexpr std::string_view kFrameworkLabel = "private LaunchServices";
constexpr std::string_view kBSMLabel = "BSM";
constexpr std::string_view kUnknownLoaderError = "unknown dynamic-loader error";

enum class Logging { on, off };

template <typename Entry>
std::optional<Entry> resolveFunction(Services& services, std::string_view symbol, LibraryHandle library,
                                     std::string_view label, Logging logging) {
    std::optional<Entry> entry = services.lookUp<Entry>(library, symbol);
    if (!entry && logging == Logging::on) {
        Loggers::app.error("Function is unavailable in %{public}s: %{public}s", label, symbol);
    }
    return entry;
}

std::optional<std::string> resolveMetadataKey(Services& services, std::string_view symbol, LibraryHandle framework,
                                              Logging logging) {
    std::optional<ls::DataSymbol> variable = services.lookUp<ls::DataSymbol>(framework, symbol);
    if (variable && variable->value) {
        return variable->value;
    }
    if (logging == Logging::on) {
        Loggers::app.error("Private LaunchServices metadata key is unavailable: %{public}s", symbol);
    }
    return std::nullopt;
}

// Resolves every required function in order, stopping at the first one that is missing.
bool resolveRequiredFunctions(Services& services, LaunchServicesBinding::Functions& functions) {
    const LibraryHandle framework = functions.frameworkHandle;
    const auto required = [&](auto& field, std::string_view symbol, LibraryHandle library, std::string_view label) {
        using Entry = std::remove_reference_t<decltype(field)>;
        std::optional<Entry> entry = resolveFunction<Entry>(services, symbol, library, label, Logging::on);
        if (entry) {
            field = std::move(*entry);
        }
        return entry.has_value();
    };
    return required(functions.copyRunningApplicationArray, "_LSCopyRunningApplicationArray", framework,
                    kFrameworkLabel) &&
           required(functions.copyApplicationInformation, "_LSCopyApplicationInformation", framework,
                    kFrameworkLabel) &&
           required(functions.extractASNParts, "_LSASNExtractHighAndLowParts", framework, kFrameworkLabel) &&
           required(functions.extractProcessIdentifierFromAuditToken, "audit_token_to_pid", functions.bsmHandle,
                    kBSMLabel) &&
           required(functions.scheduleNotification, "_LSScheduleNotificationOnQueueWithBlock", framework,
                    kFrameworkLabel) &&
           required(functions.modifyNotification, "_LSModifyNotification", framework, kFrameworkLabel) &&
           required(functions.unscheduleNotification, "_LSUnscheduleNotificationFunction", framework, kFrameworkLabel);
}

std::vector<std::string> missingExitedQuerySymbols(const LaunchServicesBinding::Functions& functions,
                                                   const LaunchServicesBinding::MetadataKeys& keys) {
    const std::pair<std::string_view, bool> pieces[] = {
        {"_LSCopyMatchingApplicationsWithItems", functions.copyMatchingApplicationsWithItems.has_value()},
        {"_kLSApplicationForegroundTypeKey", keys.foregroundApplicationType.has_value()},
        {"_kLSApplicationCopyMatchingApplicationsIncludeExitedApplicationsKey",
         keys.includesExitedApplications.has_value()},
        {"_kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey",
         keys.isRunningInBackground.has_value()},
        {"_kLSApplicationCoalitionIDKey", keys.coalitionIdentifier.has_value()},
    };
    std::vector<std::string> missing;
    for (const auto& [symbol, present] : pieces) {
        if (!present) {
            missing.emplace_back(symbol);
        }
    }
    return missing;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += text.empty() ? name : ", " + name;
    }
    return text;
}

} // namespace

std::optional<LaunchServicesBinding> LaunchServicesBinding::load(Services& services) {
    std::optional<Functions> functions = loadFunctions(services);
    if (!functions) {
        return std::nullopt;
    }
    std::optional<MetadataKeys> keys = loadMetadataKeys(services, functions->frameworkHandle);
    if (!keys) {
        services.close(functions->bsmHandle);
        services.close(functions->frameworkHandle);
        return std::nullopt;
    }
    LaunchServicesBinding binding(std::move(*functions), std::move(*keys));
    binding.announceUnavailablePieces();
    return binding;
}

LaunchServicesBinding::LaunchServicesBinding(Functions functions, MetadataKeys keys)
    : functions_(std::move(functions)), metadataKeys_(std::move(keys)),
      unavailableExitedApplicationSymbols_(missingExitedQuerySymbols(functions_, metadataKeys_)),
      requestedMetadataKeys_(makeRequestedMetadataKeys(metadataKeys_)) {}

void LaunchServicesBinding::announceUnavailablePieces() const {
    if (!metadataKeys_.wantsAttention) {
        Loggers::app.log("Private LaunchServices attention notifications are unavailable. Missing export: "
                         "_kLSApplicationDesiresAttentionKey. Ordinary running-application observation remains "
                         "enabled");
    }
    if (!unavailableExitedApplicationSymbols_.empty()) {
        Loggers::app.log("Private LaunchServices exited-application queries are unavailable. Missing exports: "
                         "%{public}s. Ordinary running-application observation remains enabled",
                         joined(unavailableExitedApplicationSymbols_));
    }
}

std::optional<LaunchServicesBinding::Functions> LaunchServicesBinding::loadFunctions(Services& services) {
    auto framework = services.open(kFrameworkPath, kLoaderMode);
    if (!framework) {
        Loggers::app.error("Failed to load private LaunchServices framework: %{public}s",
                           framework.error().text.value_or(std::string(kUnknownLoaderError)));
        return std::nullopt;
    }
    auto bsm = services.open(kBSMPath, kLoaderMode);
    if (!bsm) {
        Loggers::app.error("Failed to load the BSM library: %{public}s",
                           bsm.error().text.value_or(std::string(kUnknownLoaderError)));
        services.close(*framework);
        return std::nullopt;
    }
    Functions functions;
    functions.frameworkHandle = *framework;
    functions.bsmHandle = *bsm;
    if (!resolveRequiredFunctions(services, functions)) {
        services.close(*bsm);
        services.close(*framework);
        return std::nullopt;
    }
    functions.copyMatchingApplicationsWithItems = resolveFunction<ls::CopyMatchingApplicationsWithItems>(
        services, "_LSCopyMatchingApplicationsWithItems", *framework, kFrameworkLabel, Logging::off);
    return functions;
}

std::optional<LaunchServicesBinding::MetadataKeys> LaunchServicesBinding::loadMetadataKeys(Services& services,
                                                                                           LibraryHandle framework) {
    MetadataKeys keys;
    const std::pair<std::string*, std::string_view> required[] = {
        {&keys.auditToken, "_kLSAuditTokenKey"},
        {&keys.applicationType, "_kLSApplicationTypeKey"},
        {&keys.bundlePath, "_kLSBundlePathKey"},
        {&keys.displayName, "_kLSDisplayNameKey"},
        {&keys.executablePath, "_kLSExecutablePathKey"},
        {&keys.isHidden, "_kLSApplicationIsHiddenKey"},
        {&keys.isStopped, "_kLSApplicationInStoppedStateKey"},
        {&keys.processIdentifier, "_kLSPIDKey"},
    };
    for (const auto& [field, symbol] : required) {
        std::optional<std::string> key = resolveMetadataKey(services, symbol, framework, Logging::on);
        if (!key) {
            return std::nullopt;
        }
        *field = std::move(*key);
    }
    const std::pair<std::optional<std::string>*, std::string_view> optional[] = {
        {&keys.foregroundApplicationType, "_kLSApplicationForegroundTypeKey"},
        {&keys.wantsAttention, "_kLSApplicationDesiresAttentionKey"},
        {&keys.includesExitedApplications, "_kLSApplicationCopyMatchingApplicationsIncludeExitedApplicationsKey"},
        {&keys.isRunningInBackground,
         "_kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey"},
        {&keys.coalitionIdentifier, "_kLSApplicationCoalitionIDKey"},
    };
    for (const auto& [field, symbol] : optional) {
        *field = resolveMetadataKey(services, symbol, framework, Logging::off);
    }
    return keys;
}

std::vector<std::string> LaunchServicesBinding::makeRequestedMetadataKeys(const MetadataKeys& keys) {
    std::vector<std::string> requested = {keys.auditToken,  keys.applicationType,
                                          keys.bundlePath,  std::string(platform::private_ls::kCFBundleIdentifierKey),
                                          keys.displayName, keys.executablePath,
                                          keys.isHidden,    keys.isStopped};
    for (const auto* optional : {&keys.wantsAttention, &keys.isRunningInBackground, &keys.coalitionIdentifier}) {
        if (*optional) {
            requested.push_back(**optional);
        }
    }
    requested.push_back(keys.processIdentifier);
    return requested;
}

} // namespace zelmar
