#pragma once

// The application's activation policy: regular (a Dock icon), accessory (menu-bar only) or
// prohibited.

namespace zelmar::app {

enum class ActivationPolicy { regular, accessory, prohibited };

} // namespace zelmar::app
