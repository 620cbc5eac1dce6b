#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include "docktile/client/dock_tile_rendering_session.h"
#include "docktile/client/dock_tile_xpc_service_connection.h"
#include "docktile/shared/dock_tile_plug_in_locator.h"

#include "foundation/async/clocks/sleep.h"

#include <fcntl.h>
#include <unistd.h>

namespace zelmar {

namespace {

// A pipe whose ends the service process does not inherit: only the copies the launch passes on
// reach the worker, so the reader sees the end once the worker's copies are closed.
ZelmarVekDockTileIconProcessRenderer::Session::Pipe makePipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

} // namespace

ZelmarVekDockTileIconProcessRenderer::ZelmarVekDockTileIconProcessRenderer(Configuration configuration,
                                                                           Environment environment)
    : configuration_(std::move(configuration)), environment_(environment) {}

ZelmarVekDockTileIconProcessRenderer::Configuration
ZelmarVekDockTileIconProcessRenderer::standardConfiguration(std::optional<std::string> mainBundleIdentifier,
                                                            std::string servicesFolder, Clock& clock) {
    Configuration configuration;
    configuration.makeConnection = [identifier = std::move(mainBundleIdentifier),
                                    servicesFolder =
                                        std::move(servicesFolder)]() -> std::unique_ptr<DockTileServiceConnection> {
        return std::make_unique<DockTileXPCServiceConnection>(dockTileServiceName(identifier), servicesFolder);
    };
    configuration.sleep = [&clock](Duration duration) { return sleepUntil(clock, clock.continuousNow() + duration); };
    configuration.diagnostic = &DockTileSessionLifecycle::logTermination;
    return configuration;
}

std::shared_ptr<ZelmarVekDockTileIconRenderingSession>
ZelmarVekDockTileIconProcessRenderer::startSession(const Url& applicationURL,
                                                   std::function<void(const DockTileIconUpdate&)> iconDidChange,
                                                   std::function<void()> rendererDidStop) {
    Session::Pipe output = makePipe();
    Session::Pipe diagnostics = makePipe();
    const Url resolved = Url::fileURL(resolvedStandardizedPath(applicationURL.path()), DirectoryHint::isDirectory);
    auto session = std::make_shared<Session>(configuration_, environment_, resolved, std::move(iconDidChange),
                                             std::move(rendererDidStop), std::move(output), std::move(diagnostics));
    if (!session->begin()) {
        return nullptr;
    }
    return session;
}

} // namespace zelmar
