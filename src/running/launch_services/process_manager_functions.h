#pragma once

// ProcessManagerFunctions: the Process Manager and window-server functions that activation and the
// responsiveness probe call, looked up by name in their frameworks.
//
// - Each table is resolved on its first use and never again: the framework is opened lazily with
//   local symbols, both functions are looked up, and when either is missing (or the framework does
//   not open) the table is unavailable for good and an opened handle is closed again. A resolved
//   table keeps its framework open for the life of this object.
// - Resolution is safe against concurrent first use; the answers are shared by every copy of the
//   live operations that holds this object.

#include "platform/apps/private_application_services.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace zelmar {

class ProcessManagerFunctions {
public:
    static constexpr std::string_view kApplicationServicesPath =
        "/System/Library/Frameworks/ApplicationServices.framework/ApplicationServices";
    static constexpr std::string_view kCoreGraphicsPath =
        "/System/Library/Frameworks/CoreGraphics.framework/CoreGraphics";

    struct ProcessManager {
        platform::private_pm::GetProcessForPID getProcessForPID;
        platform::private_pm::SetFrontProcessWithOptions setFrontProcessWithOptions;
    };
    struct WindowServer {
        platform::private_pm::MainConnectionID mainConnectionID;
        platform::private_pm::EventIsAppUnresponsive eventIsAppUnresponsive;
    };

    explicit ProcessManagerFunctions(std::shared_ptr<platform::PrivateApplicationServices> services)
        : services_(std::move(services)) {}

    // The resolved table, or null when it is unavailable.
    const ProcessManager* processManager();
    const WindowServer* windowServer();

private:
    std::shared_ptr<platform::PrivateApplicationServices> services_;
    std::once_flag processManagerOnce_;
    std::once_flag windowServerOnce_;
    std::optional<ProcessManager> processManager_;
    std::optional<WindowServer> windowServer_;
};

} // namespace zelmar
