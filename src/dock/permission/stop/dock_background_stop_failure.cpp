#include "dock/permission/stop/dock_background_stop_failure.h"

namespace zelmar::DockBackgroundStopFailure {

namespace {

std::string nameOf(Code code) {
    switch (code) {
    case accessibility:
        return "accessibility";
    case permissionRequired:
        return "permissionRequired";
    case staleApplication:
        return "staleApplication";
    case dockUnavailable:
        return "dockUnavailable";
    case menuAlreadyOpen:
        return "menuAlreadyOpen";
    case ambiguousDockItem:
        return "ambiguousDockItem";
    case stopUnavailable:
        return "stopUnavailable";
    case localizationUnavailable:
        return "localizationUnavailable";
    case timedOut:
        break;
    }
    return "timedOut";
}

} // namespace

Error error(Code code) {
    Error failure;
    failure.domain = std::string(domain);
    failure.code = code;
    failure.description = nameOf(code);
    return failure;
}

Error accessibilityError(std::string operation, platform::AXError code) {
    Error failure = error(accessibility);
    failure.description = std::move(operation);
    failure.userInfo.emplace("AXError", std::to_string(code));
    return failure;
}

platform::AXError axErrorOf(const Error& error) {
    if (!error.is(domain, accessibility)) {
        return 0;
    }
    const auto found = error.userInfo.find("AXError");
    return found == error.userInfo.end() ? 0 : static_cast<platform::AXError>(std::stol(found->second));
}

} // namespace zelmar::DockBackgroundStopFailure
