#include "platform/sim/sim_host.h"

#include "platform/linux/linux_extended_attributes.h"
#include "platform/sim/sim_preferences.h"
#include "platform/sim/sim_running_applications.h"
#include "platform/sim/sim_screens.h"
#include "platform/sim/sim_system_appearance.h"
#include "platform/sim/sim_system_info.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

Host makeHost(World& world) {
    Host host;
    host.mainExecutor = &world.mainExecutor();
    host.clock = &world.clock();
    host.preferences = std::make_shared<SimPreferences>(world);
    host.screens = std::make_shared<SimScreens>(world);
    host.systemInfo = std::make_shared<SimSystemInfo>(world);
    host.systemAppearance = std::make_shared<SimSystemAppearance>(world);
    host.runningApplications = std::make_shared<SimRunningApplications>(world);
    host.extendedAttributes = std::make_shared<linux_host::LinuxExtendedAttributes>();
    return host;
}

} // namespace zelmar::platform::sim
