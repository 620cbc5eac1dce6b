#pragma once

// The platform's modifier flags for Qt's keyboard modifiers: Shift is Shift, Ctrl is Control, Alt
// is Option and Super (Qt's Meta) is Command.

#include <Qt>

#include <cstdint>

namespace zelmar::platform::qt {

std::uint64_t modifierFlagsFromQt(Qt::KeyboardModifiers modifiers);

} // namespace zelmar::platform::qt
