/*
 * Runs the worker from the reservation of its output to its run loop. The steps in `runWorker`
 * depend on their order: the token is read and consumed before the process confines itself, and
 * the confinement is in place before any plug-in code is loaded. After that, a plug-in's display
 * request goes from the observed tile to the scheduler, which calls `renderLater` on the run loop,
 * which writes to the reserved output. A detached thread meanwhile waits on the input descriptor
 * and ends the process.
 */
#include "docktile/renderer/dock_tile_icon_renderer.h"

#include "docktile/shared/dock_tile_access_handshake.h"
#include "docktile/shared/dock_tile_plug_in_locator.h"

#include "foundation/logging/loggers.h"

#if defined(ZELMAR_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace zelmar {

namespace {

namespace fs = std::filesystem;

Error failure(std::string text) {
    return DockTileFailure{std::move(text)}.asError(kDockTileWorkerProgram);
}

Error failureWithErrno(const std::string& text) {
    return failure(text + std::to_string(errno));
}

// Whether `path` is `granted` or lies beneath it.
bool isWithin(const std::string& path, const std::string& granted) {
    // The character after the prefix must be a slash, so that a sibling with a longer name does
    // not pass: with "/Apps/A.app" granted, "/Apps/A.app/Contents" is within, but "/Apps/A.appx"
    // has 'x' at index 11 and is not. That index is valid because a path that starts with the
    // grant and differs from it is longer.
    return path == granted || (path.starts_with(granted) && (granted.ends_with("/") || path[granted.size()] == '/'));
}

} // namespace

Expected<std::unique_ptr<DockTileIconRenderer>, Error> DockTileIconRenderer::create(const std::string& applicationPath,
                                                                                    Services services) {
    // The duplicate must be taken before descriptor 1 is replaced below, or the way to the client
    // would be lost. The minimum of 3 keeps it off the standard descriptors.
    UniqueFd output(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
    if (!output.isValid()) {
        return unexpected(failureWithErrno("Could not reserve Dock tile output: "));
    }
    // The path is resolved here because `runWorker` later compares it with the granted path as
    // plain text.
    std::string resolved = resolvedStandardizedPath(applicationPath);
    while (resolved.size() > 1 && resolved.back() == '/') {
        resolved.pop_back();
    }
    UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!null.isValid()) {
        return unexpected(failureWithErrno("Could not redirect Dock tile diagnostics: "));
    }
    // Descriptor 1 stays open on the null device after `null` closes its own descriptor at return.
    if (::dup2(null.get(), STDOUT_FILENO) < 0) {
        return unexpected(failureWithErrno("Could not redirect Dock tile output: "));
    }
    return std::unique_ptr<DockTileIconRenderer>(
        new DockTileIconRenderer(std::move(resolved), std::move(services), std::move(output)));
}

// `frames_` borrows the descriptor that `output_` owns, so `output_` must stay declared before it:
// members are initialized in declaration order.
DockTileIconRenderer::DockTileIconRenderer(std::string applicationPath, Services services, UniqueFd output)
    : applicationPath_(std::move(applicationPath)), services_(std::move(services)), output_(std::move(output)),
      frames_(output_.get()), runLoop_(RunLoop::create("main")) {}

// The scheduler's render callback holds a bare `this`, so it is stopped before anything else is
// torn down. This also runs after a failed `runWorker`, when the scheduler or the sandbox handle
// may not exist yet.
DockTileIconRenderer::~DockTileIconRenderer() {
    if (scheduler_) {
        scheduler_->stop();
    }
    dockTile_.setHandler(nullptr);
    if (sandboxHandle_) {
        releaseSandboxAccess(*sandboxHandle_);
    }
    runLoop_->invalidate();
}

Expected<std::int64_t, Error> DockTileIconRenderer::consumeSandboxAccess(const std::string& token) {
    Expected<void*, DockTileFailure> consume = resolveSandboxFunction("sandbox_extension_consume", services_.sandbox);
    if (!consume) {
        return unexpected(consume.error().asError(kDockTileWorkerProgram));
    }
    // Cleared so that a failing call that sets no errno reports 0 and not the value of some
    // earlier call.
    errno = 0;
    const std::int64_t handle = reinterpret_cast<SandboxExtensionConsume>(*consume)(token.c_str());
    if (handle < 0) {
        return unexpected(failureWithErrno("Could not consume read-only sandbox access: "));
    }
    return handle;
}

// Called from the destructor, which has no one to return an error to, so failures are only logged.
void DockTileIconRenderer::releaseSandboxAccess(std::int64_t handle) {
    Expected<void*, DockTileFailure> release = resolveSandboxFunction("sandbox_extension_release", services_.sandbox);
    if (!release) {
        Loggers::dockTile.error("Could not release sandbox access: %{public}s", release.error().description);
        return;
    }
    if (reinterpret_cast<SandboxExtensionRelease>(*release)(handle) != 0) {
        Loggers::dockTile.error("Could not release sandbox access: %{public}d", errno);
    }
}

Expected<void, Error> DockTileIconRenderer::confine(const std::string& grantedPath) {
    ConfinementRules rules;
    rules.readablePaths = systemLibraryPaths();
    rules.readablePaths.push_back(grantedPath);
    // The process's own records, which the C runtime and sanitizers read: by the number /proc
    // knows it by, which is not its number in its own PID namespace.
    std::error_code unknown;
    const fs::path self = fs::read_symlink("/proc/self", unknown);
    if (unknown) {
        return unexpected(failure("Could not find the Dock tile worker's records: " + unknown.message()));
    }
    rules.readablePaths.push_back("/proc/" + self.string());
    rules.systemCalls = SystemCallPolicy::worker;
    rules.dataLimit = kDockTileWorkerDataLimit;
#if defined(ZELMAR_ADDRESS_SANITIZER)
    // The leak checker's tracer is a process of its own, which the confinement forbids: the check
    // runs now, and not again at the exit.
    __lsan_do_leak_check();
#endif
    if (auto confined = applyConfinement(rules, services_.confinement); !confined) {
        return unexpected(confined.error().asError(kDockTileWorkerProgram));
    }
    return {};
}

void DockTileIconRenderer::renderLater() {
    if (auto rendered = renderDockTile(dockTile_, frames_, kDockTileWorkerProgram); !rendered) {
        Loggers::dockTile.error("Dock tile rendering failed for %{public}s: %{public}s", applicationPath_,
                                rendered.error().description);
        // A timer callback has no caller to return the error to. `_Exit` ends the process without
        // running destructors or exit handlers while plug-in threads may still be running.
        std::_Exit(1);
    }
}

void DockTileIconRenderer::watchLifetime() {
    // The thread captures the descriptor by value and not `this`, so it can be detached without
    // depending on the renderer's lifetime. The one-byte read blocks until something happens: a
    // count of 0 is the closed pipe and exits with 0, a count of 1 is unexpected data and exits
    // with 1.
    std::thread([input = services_.input] {
        char byte = 0;
        ssize_t count = 0;
        do {
            count = ::read(input, &byte, 1);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            Loggers::dockTile.error("Dock tile lifetime pipe failed: %{public}s",
                                    Error::posix(errno).localizedDescription());
            std::_Exit(1);
        }
        if (count == 0) {
            std::_Exit(0);
        }
        Loggers::dockTile.error("Unexpected data after the Dock tile access handshake");
        std::_Exit(1);
    }).detach();
}

Expected<void, Error> DockTileIconRenderer::runWorker() {
    Loggers::dockTile.debug("Starting sandboxed Dock tile worker");
    Expected<void*, DockTileFailure> check = resolveSandboxFunction("sandbox_check", services_.sandbox);
    if (!check) {
        return unexpected(check.error().asError(kDockTileWorkerProgram));
    }
    // Zero means the process is not sandboxed; a negative result is refused as well, so only a
    // positive answer lets the worker go on.
    if (reinterpret_cast<SandboxCheck>(*check)(::getpid(), nullptr, 0) <= 0) {
        return unexpected(failure("Refusing to render Dock tiles outside a sandbox"));
    }
    Expected<std::string, DockTileFailure> token = DockTileAccessHandshake::read(services_.input);
    if (!token) {
        return unexpected(token.error().asError(kDockTileWorkerProgram));
    }
    Expected<std::int64_t, Error> handle = consumeSandboxAccess(*token);
    if (!handle) {
        return unexpected(handle.error());
    }
    // Stored before the grant is checked, so that the destructor releases the token even when the
    // check below refuses it.
    sandboxHandle_ = *handle;
    // A token for another bundle grants nothing here.
    const std::optional<std::string> granted = verifiedSandboxGrant(*token);
    if (!granted || !isWithin(applicationPath_, *granted)) {
        return unexpected(failure("The Dock tile access token does not grant " + applicationPath_));
    }
    if (auto confined = confine(*granted); !confined) {
        return confined;
    }
    Loggers::dockTile.debug("Dock tile read-only access established");
    Expected<LoadedDockTilePlugIn, Error> loaded =
        loadDockTilePlugIn(*services_.codeSigning, *services_.systemInfo, applicationPath_, kDockTileWorkerProgram);
    if (!loaded) {
        return unexpected(loaded.error());
    }
    plugIn_ = *loaded;
    scheduler_ = DockTileRenderScheduler::create(clock_, *runLoop_, [this] { renderLater(); });
    // The handler holds the scheduler weakly, so a request that comes after the scheduler is gone
    // does nothing. It is set before the plug-in receives the tile, because the plug-in may ask
    // for display as soon as it is attached.
    dockTile_.setHandler([weak = std::weak_ptr<DockTileRenderScheduler>(scheduler_)] {
        if (const auto scheduler = weak.lock()) {
            scheduler->requestDisplay();
        }
    });
    // Must follow the handshake, since the thread reads the same descriptor and would otherwise
    // take bytes of the token. It precedes the attachment, so a plug-in that hangs there still
    // ends with the pipe.
    watchLifetime();
    plugIn_->plugIn->setDockTile(plugIn_->plugIn->instance, dockTile_.plugInTile());
    Loggers::dockTile.debug("Dock tile plug-in attached");
    // This render is made directly, while the run loop is not yet running. A request the plug-in
    // made during attachment waits in the loop until `start` has set the next permitted instant,
    // so it is rendered 250 ms later and not immediately after this one.
    if (auto rendered = renderDockTile(dockTile_, frames_, kDockTileWorkerProgram); !rendered) {
        return rendered;
    }
    scheduler_->start();
    // The loop would return at once with nothing registered; this source is never signalled.
    keepAlive_ = RunLoopSource::create([] {});
    runLoop_->addSource(keepAlive_);
    runLoop_->run();
    return {};
}

} // namespace zelmar
