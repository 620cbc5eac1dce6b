#pragma once

// The Trash monitor's operations on the system: the Finder's record read from its domain (after a
// synchronize), the user's preferences folder observed through a file-event stream on the main
// executor, and verifications that wait two seconds of the clock. Every later call outlives none
// of the facilities: they are shared or outlive the monitor.

#include "dock/presentation/system/trash_state_monitor.h"

#include "platform/files/file_events.h"
#include "platform/system/preferences.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

namespace zelmar {

inline constexpr const char* kFinderPreferenceDomain = "com.apple.finder";
inline constexpr const char* kLastTrashStateKey = "LastTrashState";

// The executor and clock outlive the monitor.
TrashStateMonitor::Operations makeTrashStateOperations(std::shared_ptr<platform::PreferenceDomain> finder,
                                                       std::optional<std::filesystem::path> homeDirectory,
                                                       std::shared_ptr<platform::FileEvents> fileEvents,
                                                       Executor& mainExecutor, Clock& clock);

} // namespace zelmar
