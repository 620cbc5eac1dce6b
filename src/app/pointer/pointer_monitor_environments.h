#pragma once

// What the global pointer monitor and the space-reservation pointer monitor need of the platform,
// taken from the host: the pointer's state and monitors of our end of the event stream, the window
// server's window order, the screens, and the passive taps given.
// Main thread only; the host outlives the monitors, and the environment keeps the taps alive.

#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette/window/pointer/space_reservation_pointer_monitor.h"

#include "platform/host.h"

#include "foundation/observation/signal.h"

namespace zelmar::app {

// Without taps the platform's global monitors serve.
GlobalPointerMonitor::Environment globalPointerMonitorEnvironment(const platform::Host& host,
                                                                  std::shared_ptr<PassivePointerTaps> taps);
ZelmarVekSpaceReservationPointerMonitor::Environment spaceReservationPointerEnvironment(const platform::Host& host);

// Pauses the monitor while any menu of the process is tracked: the menus' begin- and end-tracking
// notices reach it for as long as the connections live. The monitor is held weakly.
ScopedConnections connectMenuTracking(platform::Menus& menus, std::weak_ptr<GlobalPointerMonitor> monitor);

} // namespace zelmar::app
