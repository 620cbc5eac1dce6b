/*
 * Builds the error values for Dock changes that could not be made or confirmed, and the tests
 * callers use to tell them apart. The four failures share one domain and differ by code, while a
 * requested recovery restart has a domain of its own, so neither test mistakes one kind for the
 * other.
 */
#include "dock/preferences/live/dock_live_failure.h"

namespace zelmar {

namespace {

constexpr std::string_view kLiveRecoveryPendingDomain = "ZelmarVekDockSettingsController.LiveRecoveryPending";

// The code is the enumerator's position, so `status` is 0 and `orientationPending` is 3;
// reordering the enum changes the codes.
Error liveFailure(DockLiveFailure failure, std::string description) {
    Error error;
    error.domain = std::string(kDockLiveFailureDomain);
    error.code = static_cast<std::int64_t>(failure);
    error.description = std::move(description);
    return error;
}

} // namespace

Error dockLiveStatusError(const std::string& name, std::int32_t status) {
    return liveFailure(DockLiveFailure::status, name + " failed with status " + std::to_string(status) + ".");
}

Error dockVerificationError(const std::string& key) {
    return liveFailure(DockLiveFailure::verification, "The macOS Dock did not confirm the live value for " + key + ".");
}

Error dockCompletionUnavailableError(const std::string& key) {
    return liveFailure(DockLiveFailure::completionUnavailable,
                       "The macOS Dock cannot confirm completion of the pending live update for " + key + ".");
}

Error dockOrientationPendingError() {
    return liveFailure(DockLiveFailure::orientationPending,
                       "The macOS Dock has not finished changing its orientation.");
}

bool isDockLiveFailure(const Error& error, DockLiveFailure failure) {
    return error.is(kDockLiveFailureDomain, static_cast<std::int64_t>(failure));
}

Error liveRecoveryPendingError() {
    Error error;
    error.domain = std::string(kLiveRecoveryPendingDomain);
    error.description = "A macOS Dock restart was requested to recover pending Dock changes.";
    return error;
}

// The domain alone decides, since this error sets no code.
bool isLiveRecoveryPending(const Error& error) {
    return error.domain == kLiveRecoveryPendingDomain;
}

} // namespace zelmar
