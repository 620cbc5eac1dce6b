#pragma once

// What several steps of the application's composition share: the debug log line of each step
// (category "app"), the identity-service environment and bringing our own windows forward.

#include <functional>
#include <string_view>

#include "foundation/async/executors/executor.h"
#include "foundation/logging/loggers.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "platform/host.h"

namespace zelmar::app {

inline void logComposing(std::string_view component) {
    Loggers::app.debug("Composing %{public}s", component);
}

ApplicationCustomizationIdentityService::Environment identityEnvironment(const platform::Host& host, MainExecutor& main,
                                                                         Executor& inspection);

// Brings this program's windows in front of the other applications' ones.
std::function<void()> activateOwnWindows(const platform::Host& host);

} // namespace zelmar::app
