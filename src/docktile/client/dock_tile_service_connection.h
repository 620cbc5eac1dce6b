#pragma once

// DockTileServiceConnection: a rendering session's link to the Dock-tile service. The session talks
// only to this interface, so that in-process fakes can stand in for the real connection.
//
// - The handlers are called by the connection on its own queue and must be thread-safe:
//   invalidation once the connection can no longer be used (after `invalidate` too), interruption
//   when the service went away.
// - `remoteProxy` gives the service's object, or nothing when it does not speak
//   ZelmarDockTileServiceProtocol; its error handler is called, on the connection's queue, for
//   every request or reply that could not be delivered.
// - After `invalidate`, no request is delivered.

#include "docktile/shared/dock_tile_service_protocol.h"

#include "foundation/error.h"

#include <functional>
#include <memory>

namespace zelmar {

class DockTileServiceConnection {
public:
    virtual ~DockTileServiceConnection() = default;

    virtual void setInvalidationHandler(std::function<void()> handler) = 0;
    virtual void setInterruptionHandler(std::function<void()> handler) = 0;
    virtual void activate() = 0;
    virtual std::shared_ptr<ZelmarDockTileServiceProtocol>
    remoteProxy(std::function<void(const Error&)> errorHandler) = 0;
    virtual void invalidate() = 0;
};

namespace XpcConnectionError {
inline constexpr std::int64_t interrupted = 4097;
inline constexpr std::int64_t invalid = 4099;
} // namespace XpcConnectionError

} // namespace zelmar
