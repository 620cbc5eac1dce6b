/*
 * Hands out callable entry points by symbol name and answers them from two pid sets under one
 * mutex, the known processes and the unresponsive ones. The known set starts empty and arrives
 * from outside, so setKnownProcesses has to run before a pid can be turned into a serial number.
 * Bringing a process to the front bypasses both sets and asks the World's apps directly.
 */
#include "platform/sim/apps/sim_process_manager.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/world.h"
#include "platform/status_codes.h"

#include <string>

namespace zelmar::platform::sim {

namespace {

constexpr std::string_view kFacility = "PrivateApplicationServices";
constexpr std::int32_t kParameterErrorStatus = -50;
// The one window-server connection of this process.
constexpr std::int32_t kMainConnection = 0x5a17;

// The status a fault rule answers: the error's code, or a parameter error when it has none.
std::int32_t faultStatus(const FaultAction& fault) {
    // Zero is the success status, so an error without a code must not pass through as it is: code
    // 0 gives -50, while code -54 stays -54.
    return fault.error.code != 0 ? static_cast<std::int32_t>(fault.error.code) : kParameterErrorStatus;
}

} // namespace

// The constructor is private, which rules out std::make_shared. Shared ownership is required,
// because weak_from_this on an object without it yields an empty pointer and the entry points
// would answer as if the manager were gone.
std::shared_ptr<SimProcessManager> SimProcessManager::create(World& world) {
    return std::shared_ptr<SimProcessManager>(new SimProcessManager(world));
}

// Each lookup builds a fresh callable. Locking the weak pointer inside it keeps the manager alive
// until that one call returns.
std::optional<SimProcessManager::Symbol> SimProcessManager::applicationServicesSymbol(std::string_view name) {
    std::weak_ptr<SimProcessManager> weak = weak_from_this();
    if (name == "GetProcessForPID") {
        return Symbol(private_pm::GetProcessForPID([weak](std::int32_t pid, private_pm::ProcessSerialNumber& psn) {
            auto self = weak.lock();
            return self ? self->processForPid(pid, psn) : procNotFound;
        }));
    }
    if (name == "SetFrontProcessWithOptions") {
        return Symbol(private_pm::SetFrontProcessWithOptions(
            [weak](const private_pm::ProcessSerialNumber& psn, std::uint32_t options) {
                auto self = weak.lock();
                return self ? self->setFrontProcess(psn, options) : procNotFound;
            }));
    }
    return std::nullopt;
}

std::optional<SimProcessManager::Symbol> SimProcessManager::coreGraphicsSymbol(std::string_view name) {
    if (name == "CGSMainConnectionID") {
        // Captures nothing, so it still answers after the manager is gone.
        return Symbol(private_pm::MainConnectionID([] { return kMainConnection; }));
    }
    if (name == "CGSEventIsAppUnresponsive") {
        std::weak_ptr<SimProcessManager> weak = weak_from_this();
        return Symbol(private_pm::EventIsAppUnresponsive(
            [weak](std::int32_t connection, const private_pm::ProcessSerialNumber& psn) {
                auto self = weak.lock();
                return self && connection == kMainConnection && self->isUnresponsive(psn);
            }));
    }
    return std::nullopt;
}

// Replaces the set whole, so processes that ended drop out. Unresponsive flags are kept separately
// and survive this.
void SimProcessManager::setKnownProcesses(std::set<Pid> processIdentifiers) {
    std::lock_guard lock(mutex_);
    knownProcesses_ = std::move(processIdentifiers);
}

// The fault lookup runs before the mutex is taken, so the lock covers only the set. The serial
// number is written on success alone; pid 412 becomes {0, 412}, and on failure the caller's value
// stays as it was.
std::int32_t SimProcessManager::processForPid(Pid pid, private_pm::ProcessSerialNumber& serialNumber) {
    if (auto fault = world_.faults().take("PrivateApplicationServices.GetProcessForPID", std::to_string(pid))) {
        return faultStatus(*fault);
    }
    std::lock_guard lock(mutex_);
    if (pid <= 0 || !knownProcesses_.contains(pid)) {
        return procNotFound;
    }
    serialNumber = {0, static_cast<std::uint32_t>(pid)};
    return 0;
}

std::int32_t SimProcessManager::setFrontProcess(const private_pm::ProcessSerialNumber& serialNumber,
                                                std::uint32_t options) {
    const Pid pid = static_cast<Pid>(serialNumber.lowPart);
    std::int32_t status = 0;
    if (auto fault =
            world_.faults().take("PrivateApplicationServices.SetFrontProcessWithOptions", std::to_string(pid))) {
        status = faultStatus(*fault);
    } else if (serialNumber.highPart != 0 || !world_.apps().bringToFront(pid)) {
        status = procNotFound;
    }
    // Reached on every path, so refused and faulted calls are logged with their status as well.
    world_.calls().record(kFacility, "SetFrontProcessWithOptions", {std::to_string(pid), std::to_string(options)},
                          std::to_string(status));
    return status;
}

// The known set is not consulted: a flagged pid reads as unresponsive even when it is not listed,
// until setUnresponsive clears it.
bool SimProcessManager::isUnresponsive(const private_pm::ProcessSerialNumber& serialNumber) {
    std::lock_guard lock(mutex_);
    return serialNumber.highPart == 0 && unresponsive_.contains(static_cast<Pid>(serialNumber.lowPart));
}

void SimProcessManager::setUnresponsive(Pid pid, bool unresponsive) {
    std::lock_guard lock(mutex_);
    if (unresponsive) {
        unresponsive_.insert(pid);
    } else {
        unresponsive_.erase(pid);
    }
}

} // namespace zelmar::platform::sim
