#pragma once

// RunningApplications: the applications running now, as the system's workspace reports them.
// Main thread only.
//
// - A RunningApplication is a shared record: one application is one object for as long as it runs
//   (compare pointers for identity), and its fields follow its state. Once it quits it leaves the
//   list and its record reads `isTerminated`.
// - `runningApplications()` lists in launch order, oldest first.
// - `runningApplicationsChanged` is emitted on the main thread after a launch, a quit or a change of
//   the frontmost application, once the list reflects it.

#include "platform/identifiers.h"

#include "foundation/observation/signal.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplication {
    Pid processIdentifier = -1;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::optional<std::filesystem::path> bundlePath;
    std::optional<std::filesystem::path> executablePath;
    std::optional<std::chrono::system_clock::time_point> launchDate;
    bool isTerminated = false;
    bool isFinishedLaunching = false;
    bool isHidden = false;
    bool isActive = false;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
};

using RunningApplicationRef = std::shared_ptr<const RunningApplication>;

// The object equality of application records, looser than identity: the same record, or two records
// of one live process (the same positive process identifier and the same launch date). A record
// without a process equals only itself.
bool isSameApplication(const RunningApplication& a, const RunningApplication& b);

class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    virtual std::vector<RunningApplicationRef> runningApplications() const = 0;
    virtual RunningApplicationRef runningApplication(Pid pid) const = 0;
    virtual RunningApplicationRef frontmostApplication() const = 0;
    virtual Signal<>& runningApplicationsChanged() = 0;

    // The running applications whose bundle identifier is exactly `bundleIdentifier`.
    std::vector<RunningApplicationRef> runningApplications(std::string_view bundleIdentifier) const;
};

} // namespace zelmar::platform
