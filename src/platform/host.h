#pragma once

// Host: every platform facility the composition root needs, in one struct. Tests build it from a
// simulated Mac (`sim::makeHost`); the application builds it from the simulated Mac plus the Qt
// and Linux facilities. The executor and clock are borrowed and outlive every user of the host.
// Later facilities join as further members; a member may be null only where a host documents it.

#include "platform/extended_attributes.h"
#include "platform/preferences.h"
#include "platform/running_applications.h"
#include "platform/screens.h"
#include "platform/system_appearance.h"
#include "platform/system_info.h"

#include "foundation/async/clock.h"
#include "foundation/async/executor.h"

#include <memory>

namespace zelmar::platform {

struct Host {
    MainExecutor* mainExecutor = nullptr;
    Clock* clock = nullptr;

    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<Screens> screens;
    std::shared_ptr<SystemInfo> systemInfo;
    std::shared_ptr<SystemAppearance> systemAppearance;
    std::shared_ptr<RunningApplications> runningApplications;
    std::shared_ptr<ExtendedAttributes> extendedAttributes;
};

} // namespace zelmar::platform
