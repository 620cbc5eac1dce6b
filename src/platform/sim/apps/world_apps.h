#pragma once

// WorldApps: the simulated Mac's applications: bundles installed on its disk and the processes
// running them.
//
// - `install` copies a fixture bundle (X.app with Contents/Info.plist and its icon) to a macOS path
//   in the World's root and registers it by its bundle identifier; `registerInstalled` registers a
//   bundle already at a macOS path as it is.
// - `launch` starts an installed application as a virtual process with a World pid (signals to it
//   never reach a real process); an application that already runs answers its pid. Records follow
//   the bundle: name, paths, activation policy (LSUIElement: accessory, LSBackgroundOnly:
//   prohibited, else regular), launch date from the World's clock.
// - The frontmost application is the last one activated that still runs. Activation announces the
//   deactivation of the previous one and the activation as messages and property notices; so do
//   hiding and unhiding.
// - `changed` is emitted (posted) after every launch, quit and activation.
// - The workspace's application messages (will-launch and did-launch at a launch, did-terminate at
//   a quit) and the property notices of one process are posted the same way, after the change.
//   The fault "Workspace.launchMessages" (argument: the bundle identifier) leaves a launch's
//   messages out, as the system may for an agent: only `changed` tells of it.
// - An application launched with `finishesLaunchingLater` reads unfinished until `finishLaunching`.
// - `launchProgram` starts a program that has no bundle (a Windows program run through a Wine
//   loader): a regular application named by the program, running the loader, with the given files
//   mapped into its memory.
// - `revision` changes with every install, launch, quit and activation policy change: whatever
//   decides which applications the Dock shows.
// - `setPresentationOptions` records the presentation options a process asks for; the system's
//   options are the frontmost process's. A change of them (by the call, an activation or a quit)
//   is announced through `presentationOptionsChanged`.
// - `processFacts` is what inspecting a process reads (process_control.h): every launch records its
//   start time (the launch date) and executable, a quit forgets them.

#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"
#include "platform/sim/apps/world_process_facts.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct AppBundle {
    std::string identifier;
    std::string name;
    std::string macPath;
    std::filesystem::path path;
    std::optional<std::filesystem::path> iconPath;
    std::string executableName;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
};

struct ProgramLaunch {
    std::string name;
    // Host paths: the loader the process runs, and the files it maps in this order.
    std::filesystem::path executablePath;
    std::vector<std::filesystem::path> mappedFiles;
};

struct LaunchOptions {
    // Bring it to the front, as a click in the Dock does.
    bool activate = false;
    bool finishesLaunchingLater = false;
};

// A process that already ran before this World started: it keeps its pid and launch date, and
// later processes get higher pids.
struct AlreadyRunning {
    Pid pid = 0;
    std::chrono::system_clock::time_point launchDate;
};

class WorldApps {
public:
    explicit WorldApps(World& world) : world_(world) {}

    Expected<AppBundle, Error> install(std::string_view fixture, std::string_view macPath);
    Expected<AppBundle, Error> registerInstalled(std::string_view macPath);
    const AppBundle* bundle(std::string_view identifier) const;
    const std::vector<AppBundle>& bundles() const { return bundles_; }

    Expected<Pid, Error> launch(std::string_view bundleIdentifier, LaunchOptions options = {},
                                std::optional<AlreadyRunning> alreadyRunning = std::nullopt);
    Pid launchProgram(const ProgramLaunch& program);
    // Quits the process; false when no such process runs.
    bool quit(Pid pid);
    bool bringToFront(Pid pid);
    // Control of one running process; false when no such process runs.
    bool finishLaunching(Pid pid);
    bool setActivationPolicy(Pid pid, ActivationPolicy policy);
    // The process's record takes another process identifier, as when its process is replaced.
    bool changeProcessIdentifier(Pid pid, Pid newPid);
    // The application exits as an application while its background work goes on: the workspace
    // sees it terminate, the private registry still lists it (same pid and serial number) as
    // running in the background until `stopRunningInBackground`. False when no such process runs.
    bool runInBackground(Pid pid);
    // Ends the background work of an application that runs in the background; false when none does.
    bool stopRunningInBackground(Pid pid);
    // The background work of an application goes on in a new process of it (another pid, the rest
    // of its record unchanged), as when it relaunches itself; false when none runs in the background.
    bool replaceBackgroundProcess(Pid pid, Pid newPid);
    // The applications running in the background, in the order they went there.
    const std::vector<std::shared_ptr<RunningApplication>>& background() const { return background_; }
    std::shared_ptr<RunningApplication> backgroundProcess(std::string_view bundleIdentifier) const;

    // Running processes, oldest launch first.
    const std::vector<std::shared_ptr<RunningApplication>>& running() const { return running_; }
    std::shared_ptr<RunningApplication> process(Pid pid) const;
    std::shared_ptr<RunningApplication> process(std::string_view bundleIdentifier) const;
    std::shared_ptr<RunningApplication> frontmost() const;
    // Hides or shows a process, announcing the change; false when it already was so.
    bool setHidden(const std::shared_ptr<RunningApplication>& application, bool hidden);
    // This program's own record: the real process, kept out of the simulated process table (its
    // bundle, executable and start time are the main bundle's and the record's first use). It
    // starts as an accessory; `setOwnActivationPolicy` is the policy the program sets on its
    // application object, announced as the record's property notice and a change of the list, and
    // a regular one gives the program a Dock tile.
    std::shared_ptr<const RunningApplication> self();
    void setOwnActivationPolicy(ActivationPolicy policy);
    // What the workspace lists, as on the Mac: the running processes in launch order with this
    // program's own record among them, after the processes that started before it, whatever its
    // activation policy.
    std::vector<RunningApplicationRef> workspaceApplications();
    // The system asks this program to come forward (its record activated, `bringToFront` of its
    // pid) or to quit (its record terminated): its application object listens here. Posted.
    Signal<>& ownActivationRequested() { return ownActivationRequested_; }
    Signal<>& ownTerminationRequested() { return ownTerminationRequested_; }

    std::uint64_t revision() const { return revision_; }

    void setPresentationOptions(Pid pid, std::uint64_t options);
    std::uint64_t presentationOptions() const;
    Signal<>& presentationOptionsChanged() { return presentationOptionsChanged_; }

    const Signal<>& changed() const { return changed_; }
    Signal<>& changed() { return changed_; }
    ApplicationMessages& messages() { return messages_; }
    Signal<const RunningApplication*, RunningApplicationProperty>& propertyChanged() { return propertyChanged_; }
    WorldProcessFacts& processFacts() { return processFacts_; }
    const WorldProcessFacts& processFacts() const { return processFacts_; }

private:
    void start(const std::shared_ptr<RunningApplication>& application, bool activate);
    void activate(const std::shared_ptr<RunningApplication>& application);
    void postMessage(Signal<const RunningApplicationRef&>& message,
                     const std::shared_ptr<RunningApplication>& application);
    void postPropertyChange(const std::shared_ptr<RunningApplication>& application,
                            RunningApplicationProperty property);
    // Announces the system's options when they differ from those last announced.
    void notePresentationOptions();

    World& world_;
    std::vector<AppBundle> bundles_;
    std::vector<std::shared_ptr<RunningApplication>> running_;
    std::vector<std::shared_ptr<RunningApplication>> background_;
    std::shared_ptr<RunningApplication> self_;
    // Pids in activation order, most recent last.
    std::vector<Pid> activationOrder_;
    Pid nextPid_ = 400;
    std::uint64_t revision_ = 0;
    Signal<> changed_;
    ApplicationMessages messages_;
    Signal<const RunningApplication*, RunningApplicationProperty> propertyChanged_;
    WorldProcessFacts processFacts_;
    std::map<Pid, std::uint64_t> presentationOptionsByPid_;
    std::uint64_t announcedPresentationOptions_ = 0;
    Signal<> presentationOptionsChanged_;
    Signal<> ownActivationRequested_;
    Signal<> ownTerminationRequested_;
};

} // namespace zelmar::platform::sim
