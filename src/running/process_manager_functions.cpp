#include "running/process_manager_functions.h"

#include <tuple>

namespace zelmar {

namespace {

using platform::PrivateApplicationServices;

// Both functions of one framework, or nothing; the framework stays open only when both are found.
template <typename First, typename Second>
std::optional<std::tuple<First, Second>> resolveTable(PrivateApplicationServices& services, std::string_view path,
                                                      std::string_view firstName, std::string_view secondName) {
    auto handle = services.open(path, PrivateApplicationServices::kLazy | PrivateApplicationServices::kLocal);
    if (!handle) {
        return std::nullopt;
    }
    std::optional<First> first = services.lookUp<First>(*handle, firstName);
    std::optional<Second> second = services.lookUp<Second>(*handle, secondName);
    if (!first || !second) {
        services.close(*handle);
        return std::nullopt;
    }
    return std::tuple<First, Second>(std::move(*first), std::move(*second));
}

} // namespace

const ProcessManagerFunctions::ProcessManager* ProcessManagerFunctions::processManager() {
    std::call_once(processManagerOnce_, [this] {
        namespace pm = platform::private_pm;
        if (auto table = resolveTable<pm::GetProcessForPID, pm::SetFrontProcessWithOptions>(
                *services_, kApplicationServicesPath, "GetProcessForPID", "SetFrontProcessWithOptions")) {
            processManager_ = ProcessManager{std::move(std::get<0>(*table)), std::move(std::get<1>(*table))};
        }
    });
    return processManager_ ? &*processManager_ : nullptr;
}

const ProcessManagerFunctions::WindowServer* ProcessManagerFunctions::windowServer() {
    std::call_once(windowServerOnce_, [this] {
        namespace pm = platform::private_pm;
        if (auto table = resolveTable<pm::MainConnectionID, pm::EventIsAppUnresponsive>(
                *services_, kCoreGraphicsPath, "CGSMainConnectionID", "CGSEventIsAppUnresponsive")) {
            windowServer_ = WindowServer{std::move(std::get<0>(*table)), std::move(std::get<1>(*table))};
        }
    });
    return windowServer_ ? &*windowServer_ : nullptr;
}

} // namespace zelmar
