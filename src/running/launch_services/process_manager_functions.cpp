#include "running/launch_services/process_manager_functions.h"

namespace zelmar {

namespace {

using platform::PrivateApplicationServices;
namespace pm = platform::private_pm;

// Both functions of one framework, or nothing; the framework stays open only when both are found.
template <typename Table, typename First, typename Second>
std::optional<Table> resolveTable(PrivateApplicationServices& services, std::string_view path,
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
    return Table{std::move(*first), std::move(*second)};
}

} // namespace

const ProcessManagerFunctions::ProcessManager* ProcessManagerFunctions::processManager() {
    std::call_once(processManagerOnce_, [this] {
        processManager_ = resolveTable<ProcessManager, pm::GetProcessForPID, pm::SetFrontProcessWithOptions>(
            *services_, kApplicationServicesPath, "GetProcessForPID", "SetFrontProcessWithOptions");
    });
    return processManager_ ? &*processManager_ : nullptr;
}

const ProcessManagerFunctions::WindowServer* ProcessManagerFunctions::windowServer() {
    std::call_once(windowServerOnce_, [this] {
        windowServer_ = resolveTable<WindowServer, pm::MainConnectionID, pm::EventIsAppUnresponsive>(
            *services_, kCoreGraphicsPath, "CGSMainConnectionID", "CGSEventIsAppUnresponsive");
    });
    return windowServer_ ? &*windowServer_ : nullptr;
}

} // namespace zelmar
