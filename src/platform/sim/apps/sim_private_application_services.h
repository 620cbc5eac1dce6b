#pragma once

// SimPrivateApplicationServices: the private application registry of the simulated Mac, a view of
// the World's running applications.
//
// - Two libraries exist: the LaunchServices framework (every registry function and key) and the
//   BSM library ("audit_token_to_pid"). Any other path fails to open with the loader's text.
// - Every World process is one registry entry, and so is every application running in the
//   background (WorldApps::runInBackground), marked so, as of the World's last change notice (the table is
//   copied on the main thread when the World announces a launch, quit or activation): serial number 0:<pid>,
//   serial-number objects are dictionaries {"highPart", "lowPart"}, and the information dictionary carries the
//   requested keys only, with the audit token holding the pid where the system keeps it (bytes 20-23).
// - Scheduled blocks get a general change (code 256) after every launch, quit and activation, and
//   the attention code 563 from `setAttention`; each runs on the executor it was scheduled on.
// - Faults (World faults, operation "PrivateApplicationServices.<name>"): "open" with the path fails
//   the open with the error's description as loader text (an empty description gives none);
//   "symbol" with a symbol name makes it missing; "nullKey" with a key's symbol name makes its
//   variable hold null; "copyRunningApplicationArray", "copyMatchingApplicationsWithItems" and
//   "scheduleNotification" answer null; "copyApplicationInformation" with the serial number's
//   text ("0:412") answers null. Calls are logged as "PrivateApplicationServices.<name>".
// - The Process Manager (ApplicationServices) and the window server (CoreGraphics) libraries answer
//   the entry points of SimProcessManager, which sees the same process table.
// Entry points are safe from any thread, except the front-process call, which acts on the World
// and is main-thread only; the control calls are main-thread only.

#include "platform/apps/private_application_services.h"
#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"
#include "platform/sim/apps/sim_process_manager.h"

#include "foundation/observation/signal.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

class SimPrivateApplicationServices final : public PrivateApplicationServices,
                                            public std::enable_shared_from_this<SimPrivateApplicationServices> {
public:
    static constexpr std::string_view kLaunchServicesPath =
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/LaunchServices";
    static constexpr std::string_view kBSMPath = "/usr/lib/libbsm.0.dylib";
    static constexpr std::string_view kApplicationServicesPath =
        "/System/Library/Frameworks/ApplicationServices.framework/ApplicationServices";
    static constexpr std::string_view kCoreGraphicsPath =
        "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";

    // An entry of the registry that is not a World process, as tests script it.
    struct ScriptedEntry {
        private_ls::Object serialNumber;
        // The information answered for it; absent makes the information copy answer null.
        std::optional<PlistValue> information;
    };

    static std::shared_ptr<SimPrivateApplicationServices> create(World& world);

    Expected<LibraryHandle, LoadFailure> open(std::string_view path, int mode) override;
    void close(LibraryHandle handle) override;
    std::optional<Symbol> symbol(LibraryHandle handle, std::string_view name) override;

    // Control.
    static private_ls::Object serialNumberObject(std::uint32_t high, std::uint32_t low);
    // Replaces the information of the process `pid`'s entry (only the requested keys are answered).
    void setInformation(Pid pid, PlistValue information);
    // Entries listed after the World's processes in the running array.
    void appendRunningEntry(ScriptedEntry entry);
    // The answer of the exited-foreground query.
    void setExitedForegroundEntries(std::vector<ScriptedEntry> entries);
    // Records the process's attention flag and posts the attention notification for it.
    void setAttention(Pid pid, bool wantsAttention);
    // Whether the window server reports the process as not responding.
    void setUnresponsive(Pid pid, bool unresponsive);
    // Delivers a notification with these arguments to every scheduled block.
    void postNotification(std::uint32_t code, std::optional<PlistValue> data, std::optional<private_ls::Object> asn);

    std::size_t openHandleCount() const;
    std::size_t scheduledNotificationCount() const;
    // The codes enabled on a token by the last modify call.
    std::vector<std::uint32_t> enabledCodes(private_ls::NotificationToken token) const;

private:
    enum class Library { launchServices, bsm, applicationServices, coreGraphics };
    struct Scheduled {
        Executor* queue = nullptr;
        private_ls::NotificationBlock block;
        std::vector<std::uint32_t> codes;
    };

    explicit SimPrivateApplicationServices(World& world);
    void connect();
    // Copies the World's processes on the main thread, so that registry calls from other threads
    // read only what the mutex guards.
    void refreshProcessTable();

    std::optional<Symbol> launchServicesSymbol(std::string_view name);
    std::optional<private_ls::ObjectArray> copyRunningApplicationArray();
    std::optional<private_ls::ObjectArray> copyExitedForeground(const std::vector<std::string>& keys,
                                                                const private_ls::ObjectArray& values);
    std::optional<PlistValue> copyInformation(const private_ls::Object& asn, const std::vector<std::string>& keys);
    std::optional<PlistValue> processInformation(Pid pid);
    std::optional<private_ls::NotificationToken> schedule(Executor& queue, private_ls::NotificationBlock block);
    void modify(private_ls::NotificationToken token, std::int32_t count, const std::uint32_t* codes);
    void unschedule(private_ls::NotificationToken token);

    World& world_;
    std::shared_ptr<SimProcessManager> processManager_;
    mutable std::mutex mutex_;
    std::map<LibraryHandle, Library> handles_;
    std::vector<RunningApplication> processes_;
    // Listed after the processes, marked as running in the background.
    std::vector<RunningApplication> background_;
    LibraryHandle nextHandle_ = 1;
    std::map<Pid, PlistValue> informationOverrides_;
    std::map<Pid, bool> attention_;
    std::vector<ScriptedEntry> runningEntries_;
    std::vector<ScriptedEntry> exitedEntries_;
    std::map<private_ls::NotificationToken, Scheduled> scheduled_;
    private_ls::NotificationToken nextToken_ = 1;
    Connection appsChanged_;
};

} // namespace zelmar::platform::sim
