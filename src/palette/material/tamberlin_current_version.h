#pragma once

// The material generation of the running system: the one closest to its major version, read on
// every call.

#include "model/placement/tamberlin_version.h"
#include "platform/system/system_info.h"

namespace zelmar {

TamberlinVersion currentTamberlinVersion(const platform::SystemInfo& system);

} // namespace zelmar
