#pragma once

// The screenshot monitor's operations on the system: processes through the process table (lists
// sized first and given 32 spare entries, names of at most 32 bytes, paths of at most 4,096, all
// repaired to UTF-8), liveness by signal 0 (a process of another user is alive), process watches,
// the shortcut input and application observers, and deadlines on the continuous clock. Failed
// queries are logged on "dock" and answer empty lists or nothing. A host without a process table
// or event taps gives a monitor that lists no process or hears no shortcut. Main thread only.

#include "dock/presentation/screenshots/zelmar_vek_screenshot_monitor.h"
#include "platform/apps/process_control.h"
#include "platform/apps/process_table.h"
#include "platform/apps/running_applications.h"
#include "platform/input/event_taps.h"
#include "platform/system/permissions.h"
#include "platform/windows/accessibility.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

struct ScreenshotSystem {
    std::shared_ptr<platform::ProcessTable> processTable;
    std::shared_ptr<platform::ProcessControl> processControl;
    std::shared_ptr<platform::Permissions> permissions;
    std::shared_ptr<platform::EventTaps> eventTaps;
    std::shared_ptr<platform::Accessibility> accessibility;
    std::shared_ptr<platform::RunningApplications> runningApplications;
    Clock* clock = nullptr;
    Executor* mainExecutor = nullptr;
    // Where the host keeps the capture tool.
    std::string captureToolPath{ZelmarVekScreenshotMonitor::kCaptureToolPath};
};

ZelmarVekScreenshotMonitor::Access screenshotMonitorAccess(const ScreenshotSystem& system);

// The processes of the table, or the children of `parent`; empty after a failure, which is logged.
std::vector<platform::Pid> screenshotProcessList(const platform::ProcessTable& table,
                                                 std::optional<platform::Pid> parent);

} // namespace zelmar
