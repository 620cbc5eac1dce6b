#pragma once

// The global pointer monitor's environment taken from the platform's facilities: global monitors
// of the pointer input, the pointer state, window-at-point and the window list of the window
// server, the first screen's frame and the passive taps (when the platform has them). The
// composition root and the tests build the one monitor from it. The facilities outlive the monitor.

#include "palette/window/pointer/global_pointer_monitor.h"

#include "platform/input/pointer_input.h"
#include "platform/windows/screens.h"
#include "platform/windows/window_server.h"

namespace zelmar {

GlobalPointerMonitor::Environment platformPointerEnvironment(platform::PointerInput& pointer,
                                                             const platform::WindowServer& windowServer,
                                                             const platform::Screens& screens, PassivePointerTaps* taps,
                                                             std::int32_t ownPID);

} // namespace zelmar
