#pragma once

// The failures of stopping an application that runs in the background through its Dock menu, as
// Error values of one domain. `accessibility` carries the operation as its description and the
// Accessibility code under "AXError"; the other cases carry their name.

#include "platform/windows/accessibility.h"

#include "foundation/error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelmar::DockBackgroundStopFailure {

inline constexpr std::string_view domain = "co.orvento.ZelmarVek.DockBackgroundStop";

enum Code : std::int64_t {
    accessibility = 1,
    permissionRequired,
    staleApplication,
    dockUnavailable,
    menuAlreadyOpen,
    ambiguousDockItem,
    stopUnavailable,
    localizationUnavailable,
    timedOut,
};

Error error(Code code);
Error accessibilityError(std::string operation, platform::AXError code);
// The Accessibility code of an `accessibility` failure; 0 for any other error.
platform::AXError axErrorOf(const Error& error);

} // namespace zelmar::DockBackgroundStopFailure
