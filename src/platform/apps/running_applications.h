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
// - `applicationMessages()` are the workspace's typed messages about applications (launch,
//   termination, activation, deactivation, hiding, unhiding) and the change of the active Space,
//   emitted on the main thread after the change. `observe` reports later changes of one property of one record on the
//   main thread until its Connection goes. A facility without these reports never emits them.
// - `activate`, `hide`, `unhide`, `terminate` and `forceTerminate` act at once and answer whether the
//   application took the action; the list and the record follow once the change is announced.

#include "platform/identifiers.h"

#include "foundation/observation/signal.h"

#include <chrono>
#include <filesystem>
#include <functional>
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

// The properties of a record that `RunningApplications::observe` reports.
enum class RunningApplicationProperty {
    activationPolicy,
    isTerminated,
    processIdentifier,
    isFinishedLaunching,
    isActive,
    isHidden
};

struct ApplicationMessages {
    Signal<> willLaunch;
    Signal<const RunningApplicationRef&> didLaunch;
    Signal<const RunningApplicationRef&> didTerminate;
    Signal<const RunningApplicationRef&> didActivate;
    Signal<const RunningApplicationRef&> didDeactivate;
    Signal<const RunningApplicationRef&> didHide;
    Signal<const RunningApplicationRef&> didUnhide;
    Signal<> activeSpaceDidChange;
};

// Options of `RunningApplications::activate`, combined as bits.
enum class ActivationOptions : unsigned { none = 0, allWindows = 1, ignoringOtherApps = 2 };

constexpr ActivationOptions operator|(ActivationOptions a, ActivationOptions b) {
    return static_cast<ActivationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    virtual std::vector<RunningApplicationRef> runningApplications() const = 0;
    virtual RunningApplicationRef runningApplication(Pid pid) const = 0;
    virtual RunningApplicationRef frontmostApplication() const = 0;
    virtual Signal<>& runningApplicationsChanged() = 0;
    // This program's own record; none where the system keeps none.
    virtual RunningApplicationRef currentApplication() const { return nullptr; }

    // The running applications whose bundle identifier is exactly `bundleIdentifier`.
    std::vector<RunningApplicationRef> runningApplications(std::string_view bundleIdentifier) const;

    virtual ApplicationMessages& applicationMessages();
    virtual Connection observe(const RunningApplicationRef& application, RunningApplicationProperty property,
                               std::function<void()> onChange);

    // Actions on one application. Each answers false when the application refused or cannot be
    // acted on (no process, already terminated); a facility without the action refuses it.
    virtual bool activate(const RunningApplicationRef& application, ActivationOptions options);
    virtual bool hide(const RunningApplicationRef& application);
    virtual bool unhide(const RunningApplicationRef& application);
    virtual bool terminate(const RunningApplicationRef& application);
    virtual bool forceTerminate(const RunningApplicationRef& application);
};

} // namespace zelmar::platform
