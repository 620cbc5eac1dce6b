#pragma once

// The failures of Dock changes the Dock did not confirm, as every part of the Dock preference
// controller reports them: errors in the domain "ZelmarVekDockLivePreferences.Failure" whose code
// is the case, with the case's sentence as the description. And `LiveRecoveryPending`: a Dock
// restart was requested to settle an unconfirmed change, which callers treat as work still
// outstanding, never as a failure.

#include "foundation/error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelmar {

enum class DockLiveFailure { status, verification, completionUnavailable, orientationPending };
inline constexpr std::string_view kDockLiveFailureDomain = "ZelmarVekDockLivePreferences.Failure";

// "<name> failed with status <code>."
Error dockLiveStatusError(const std::string& name, std::int32_t status);
// "The macOS Dock did not confirm the live value for <key>."
Error dockVerificationError(const std::string& key);
// "The macOS Dock cannot confirm completion of the pending live update for <key>."
Error dockCompletionUnavailableError(const std::string& key);
// "The macOS Dock has not finished changing its orientation."
Error dockOrientationPendingError();
bool isDockLiveFailure(const Error& error, DockLiveFailure failure);

Error liveRecoveryPendingError();
bool isLiveRecoveryPending(const Error& error);

} // namespace zelmar
