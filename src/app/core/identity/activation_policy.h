#pragma once

// The application's activation policy: regular (a Dock icon), accessory (menu-bar only) or
// prohibited; the platform's own.

#include "platform/apps/running_applications.h"

namespace zelmar::app {

using ActivationPolicy = platform::ActivationPolicy;

} // namespace zelmar::app
