#pragma once

// DockTileXPCServiceConnection: the real connection to the Dock-tile service on this host. The
// service is the program of the XPC service bundle whose identifier is the service name, found in
// the services folder (the main bundle's Contents/XPCServices); each activated connection spawns
// its own service process and talks to it over a sequenced-packet socket pair that the service
// receives as descriptor 3. Requests and replies are DockTileServiceMessage packets; the
// descriptors of a launch travel beside it.
//
// One thread per connection reads the replies and runs the handlers (the connection's queue).
// The end of the socket from the service's side interrupts the connection; `invalidate`, a service
// that cannot be found or started, or a packet that is not a message invalidates it. Either way
// every reply still awaited gets its error handler. The service process is reaped on that thread,
// and killed when it does not exit within a second of the end. Main thread for the operations;
// the handlers may be set from any thread.

#include "docktile/client/dock_tile_service_connection.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class DockTileXPCServiceConnection final : public DockTileServiceConnection {
public:
    DockTileXPCServiceConnection(std::string serviceName, std::filesystem::path servicesFolder);
    ~DockTileXPCServiceConnection() override;

    void setInvalidationHandler(std::function<void()> handler) override;
    void setInterruptionHandler(std::function<void()> handler) override;
    void activate() override;
    std::shared_ptr<ZelmarDockTileServiceProtocol> remoteProxy(std::function<void(const Error&)> errorHandler) override;
    void invalidate() override;

    // The program of the service named `serviceName` in `servicesFolder`, or nothing.
    static std::optional<std::filesystem::path> serviceExecutable(const std::string& serviceName,
                                                                  const std::filesystem::path& servicesFolder);

    struct Shared;

private:
    const std::string serviceName_;
    const std::filesystem::path servicesFolder_;
    std::shared_ptr<Shared> shared_;
};

} // namespace zelmar
