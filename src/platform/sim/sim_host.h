#pragma once

// makeHost: a platform::Host whose facilities are all views of one simulated Mac. The World must
// outlive the host. Extended attributes are the real Linux ones: the World's disk is a real folder.

#include "platform/host.h"

namespace zelmar::platform::sim {

class World;

Host makeHost(World& world);

} // namespace zelmar::platform::sim
