// ZelmarDockTileService: the Dock-tile service in the application's XPC services folder. The client
// starts one per connection, with the connection's socket as descriptor 3. The service reads the
// client requirement from its own Info.plist, checks its peer, moves into a user and network
// namespace of its own where the kernel allows it (its worker is then the first process of a PID
// namespace of its own), confines itself (its worker inherits all that and narrows it further), and
// then serves that one connection: at most one worker, whose exit it reports once.

#include "docktile/service/dock_tile_service_connection.h"
#include "docktile/service/zelmar_dock_tile_service.h"

#include "docktile/shared/dock_tile_confinement.h"
#include "docktile/shared/dock_tile_sandbox.h"

#include "platform/linux/apps/manifest_code_signing.h"

#include "foundation/async/executors/outside_calls.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace zelmar;
namespace fs = std::filesystem;

constexpr int kConnectionDescriptor = 3;

[[noreturn]] void failStartUp(const std::string& description) {
    Loggers::dockTile.error("Dock tile service initialization failed: %{public}s", description);
    std::exit(1);
}

// The service bundle: X for X/Contents/MacOS/ZelmarDockTileService.
fs::path serviceBundle() {
    std::error_code status;
    const fs::path executable = fs::read_symlink("/proc/self/exe", status);
    return executable.parent_path().parent_path().parent_path();
}

// The service may read anywhere, writes nothing, and may start only what lies in its own bundle.
void confineService(const fs::path& bundle) {
    ConfinementRules rules;
    rules.readablePaths = {"/"};
    rules.executablePaths = systemLibraryPaths();
    rules.executablePaths.push_back(bundle.string());
    // The worker puts the null device in place of its standard output.
    rules.writableFiles = {"/dev/null"};
    if (auto confined = applyConfinement(rules); !confined) {
        failStartUp(confined.error().description);
    }
    ::setenv(kSandboxedEnvironment, "1", 1);
}

std::string clientRequirement(const fs::path& bundle) {
    Expected<PlistValue, Error> info = readPlistFile(bundle / "Contents" / "Info.plist");
    const PlistValue* value = info && info->isDictionary() ? info->find("ZelmarDockTileClientRequirement") : nullptr;
    if (!value || !value->asString() || value->asString()->empty() ||
        value->asString()->find("$(") != std::string::npos) {
        Loggers::dockTile.error("The Dock tile service has no resolved client code requirement");
        std::exit(1);
    }
    return *value->asString();
}

} // namespace

int main() {
    // A worker that ends early must not end the service through its handshake pipe.
    std::signal(SIGPIPE, SIG_IGN);
    const fs::path bundle = serviceBundle();
    const std::string requirement = clientRequirement(bundle);
    // The peer's executable is read before the confinement, which keeps this process from
    // inspecting processes outside it.
    const platform::linux_host::ManifestCodeSigning codeSigning;
    {
        // Read on this thread: the namespaces below are refused to a process that has started a
        // thread, and an outside read's worker is one. A peer whose files hang holds only this
        // service, which its client ends.
        const InPlaceOutsideCalls inPlace;
        if (auto verified = verifyDockTileClient(kConnectionDescriptor, codeSigning, requirement); !verified) {
            Loggers::dockTile.error("Invalidated a Dock tile connection: %{public}s", verified.error());
            ::close(kConnectionDescriptor);
            return 1;
        }
    }
    // The worker shares the namespaces: neither reaches a network or an abstract socket of the
    // system. The worker is the first process of its PID namespace, so that any process started in
    // it ends with the worker, whichever session it moved to.
    const Expected<void, std::string> isolated = isolateNamespaces();
    if (!isolated) {
        Loggers::dockTile.notice("The Dock tile service and its worker keep the system's namespaces: %{public}s",
                                 isolated.error());
    }
    confineService(bundle);
    Expected<void*, DockTileFailure> check = resolveSandboxFunction("sandbox_check");
    if (!check) {
        failStartUp(check.error().description);
    }
    if (reinterpret_cast<SandboxCheck>(*check)(::getpid(), nullptr, 0) <= 0) {
        failStartUp("Refusing to render Dock tiles outside a sandbox");
    }
    ZelmarDockTileService::Configuration configuration;
    configuration.workerExecutable = (bundle / "Contents" / "MacOS" / "ZelmarDockTileIconRenderer").string();
    configuration.workerHasOwnPidNamespace = isolated.has_value();
    const std::shared_ptr<ZelmarDockTileService> service = ZelmarDockTileService::create(configuration);
    serveDockTileConnection(kConnectionDescriptor, service);
    return 0;
}
