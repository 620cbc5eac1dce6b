// The Process Manager and window-server entry points of the simulated private application services.

#include "platform/sim/apps/sim_private_application_services.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <string>

namespace zelmar::platform::sim {

namespace {

constexpr std::string_view kFacility = "PrivateApplicationServices";
constexpr std::int32_t kNoSuchProcessStatus = -600;
constexpr std::int32_t kParameterErrorStatus = -50;
// The one window-server connection of this process.
constexpr std::int32_t kMainConnection = 0x5a17;

// The status a fault rule answers: the error's code, or a parameter error when it has none.
std::int32_t faultStatus(const FaultAction& fault) {
    // The code is narrowed to the 32-bit status that the entry points return. A rule without a
    // code still has to look like a failure to the caller, hence the fallback.
    return fault.error.code != 0 ? static_cast<std::int32_t>(fault.error.code) : kParameterErrorStatus;
}

} // namespace

// Both the library and the name must match: asking for "CGSMainConnectionID" in the
// ApplicationServices library finds nothing, as does a name with different capitals.
std::optional<PrivateApplicationServices::Symbol>
SimPrivateApplicationServices::processManagerSymbol(Library library, std::string_view name) {
    // Callers may keep a symbol for as long as they like. A strong pointer in the callable would
    // keep the whole registry alive with it, so each one holds a weak pointer and checks it at
    // call time.
    std::weak_ptr<SimPrivateApplicationServices> weak = weak_from_this();
    if (library == Library::applicationServices && name == "GetProcessForPID") {
        return Symbol(private_pm::GetProcessForPID([weak](std::int32_t pid, private_pm::ProcessSerialNumber& psn) {
            auto self = weak.lock();
            return self ? self->processForPid(pid, psn) : kNoSuchProcessStatus;
        }));
    }
    if (library == Library::applicationServices && name == "SetFrontProcessWithOptions") {
        return Symbol(private_pm::SetFrontProcessWithOptions(
            [weak](const private_pm::ProcessSerialNumber& psn, std::uint32_t options) {
                auto self = weak.lock();
                return self ? self->setFrontProcess(psn, options) : kNoSuchProcessStatus;
            }));
    }
    if (library == Library::coreGraphics && name == "CGSMainConnectionID") {
        return Symbol(private_pm::MainConnectionID([] { return kMainConnection; }));
    }
    if (library == Library::coreGraphics && name == "CGSEventIsAppUnresponsive") {
        return Symbol(private_pm::EventIsAppUnresponsive(
            [weak](std::int32_t connection, const private_pm::ProcessSerialNumber& psn) {
                auto self = weak.lock();
                // A foreign connection number gives false before the flags are looked at, the same
                // answer as for a registry that no longer exists.
                return self && connection == kMainConnection && self->isUnresponsive(psn);
            }));
    }
    return std::nullopt;
}

// Searches the copied process table rather than the World's live list, so a process launched since
// the last copy is not found yet. A scripted fault wins even for a pid that is in the table.
std::int32_t SimPrivateApplicationServices::processForPid(Pid pid, private_pm::ProcessSerialNumber& serialNumber) {
    if (auto fault = world_.faults().take("PrivateApplicationServices.GetProcessForPID", std::to_string(pid))) {
        return faultStatus(*fault);
    }
    std::lock_guard lock(mutex_);
    // The table is a vector in listing order, so this is a linear search; pid > 0 cuts it short
    // for zero and negative values.
    const bool known = pid > 0 && std::any_of(processes_.begin(), processes_.end(),
                                              [pid](const auto& process) { return process.processIdentifier == pid; });
    if (!known) {
        return kNoSuchProcessStatus;
    }
    // The pid goes into the low half and the high half stays 0, the form that setFrontProcess and
    // isUnresponsive expect back: 73 becomes {0, 73}.
    serialNumber = {0, static_cast<std::uint32_t>(pid)};
    return 0;
}

// Works on the World itself and takes no lock, unlike its neighbours, so the mutex is not held
// while the activation runs.
std::int32_t SimPrivateApplicationServices::setFrontProcess(const private_pm::ProcessSerialNumber& serialNumber,
                                                            std::uint32_t options) {
    const Pid pid = static_cast<Pid>(serialNumber.lowPart);
    std::int32_t status = 0;
    if (auto fault =
            world_.faults().take("PrivateApplicationServices.SetFrontProcessWithOptions", std::to_string(pid))) {
        status = faultStatus(*fault);
    } else if (serialNumber.highPart != 0 || !world_.apps().bringToFront(pid)) {
        status = kNoSuchProcessStatus;
    }
    // The log shows the low part as the pid even when a nonzero high part caused the refusal.
    world_.calls().record(kFacility, "SetFrontProcessWithOptions", {std::to_string(pid), std::to_string(options)},
                          std::to_string(status));
    return status;
}

// A nonzero high part never matches, whatever the low part holds.
bool SimPrivateApplicationServices::isUnresponsive(const private_pm::ProcessSerialNumber& serialNumber) {
    std::lock_guard lock(mutex_);
    return serialNumber.highPart == 0 && unresponsive_.contains(static_cast<Pid>(serialNumber.lowPart));
}

// Setting a flag twice or clearing one that is not set changes nothing, since a set holds each pid
// once. The pid need not belong to a listed process.
void SimPrivateApplicationServices::setUnresponsive(Pid pid, bool unresponsive) {
    std::lock_guard lock(mutex_);
    if (unresponsive) {
        unresponsive_.insert(pid);
    } else {
        unresponsive_.erase(pid);
    }
}

} // namespace zelmar::platform::sim
