#pragma once

// SimProcessManager: the Process Manager (ApplicationServices: "GetProcessForPID",
// "SetFrontProcessWithOptions") and window-server (CoreGraphics: "CGSMainConnectionID",
// "CGSEventIsAppUnresponsive") entry points of the simulated private application services.
//
// - It sees the registry's process table, as the services last handed it over: a process's serial
//   number is 0:<pid>; an unknown pid answers status -600 (no such process).
// - Bringing a process to the front acts on the World's apps, logged as
//   "PrivateApplicationServices.SetFrontProcessWithOptions" with the pid and the option flags.
// - Faults "PrivateApplicationServices.GetProcessForPID" and ".SetFrontProcessWithOptions" with the
//   pid answer the error's code as status (-50 when it has none).
// - The unresponsive flag of a pid is `setUnresponsive`; only the one main connection asks.
// - Entry points hold it weakly: once it is gone they answer -600 or "responsive".
// Entry points are safe from any thread, except the front-process call, which acts on the World
// and is main-thread only; the control calls are main-thread only.

#include "platform/apps/private_application_services.h"
#include "platform/identifiers.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

namespace zelmar::platform::sim {

class World;

class SimProcessManager final : public std::enable_shared_from_this<SimProcessManager> {
public:
    using Symbol = PrivateApplicationServices::Symbol;

    static std::shared_ptr<SimProcessManager> create(World& world);

    std::optional<Symbol> applicationServicesSymbol(std::string_view name);
    std::optional<Symbol> coreGraphicsSymbol(std::string_view name);

    // The processes the registry lists now.
    void setKnownProcesses(std::set<Pid> processIdentifiers);
    // Whether the window server reports the process as not responding.
    void setUnresponsive(Pid pid, bool unresponsive);

private:
    explicit SimProcessManager(World& world) : world_(world) {}

    std::int32_t processForPid(Pid pid, private_pm::ProcessSerialNumber& serialNumber);
    std::int32_t setFrontProcess(const private_pm::ProcessSerialNumber& serialNumber, std::uint32_t options);
    bool isUnresponsive(const private_pm::ProcessSerialNumber& serialNumber);

    World& world_;
    mutable std::mutex mutex_;
    std::set<Pid> knownProcesses_;
    std::set<Pid> unresponsive_;
};

} // namespace zelmar::platform::sim
