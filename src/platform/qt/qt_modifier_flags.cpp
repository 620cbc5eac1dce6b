/*
 * Builds the flag word by testing each Qt modifier in a small table and joining the matching flags
 * with OR, so Shift with Ctrl gives shift | control and no modifier gives 0.
 */
#include "platform/qt/qt_modifier_flags.h"

#include "platform/windows/input_event.h"

#include <array>
#include <utility>

namespace zelmar::platform::qt {

std::uint64_t modifierFlagsFromQt(Qt::KeyboardModifiers modifiers) {
    // Modifiers outside this table, such as the keypad's, are ignored.
    constexpr std::array<std::pair<Qt::KeyboardModifier, std::uint64_t>, 4> kKeys{{
        {Qt::ShiftModifier, ModifierFlags::shift},
        {Qt::ControlModifier, ModifierFlags::control},
        {Qt::AltModifier, ModifierFlags::option},
        {Qt::MetaModifier, ModifierFlags::command},
    }};
    std::uint64_t flags = 0;
    for (const auto& [key, flag] : kKeys) {
        if (modifiers.testFlag(key)) {
            flags |= flag;
        }
    }
    return flags;
}

} // namespace zelmar::platform::qt
