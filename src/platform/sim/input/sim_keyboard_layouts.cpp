/*
 * Answers keyboard layout queries from the World's keyboard. The type and layout data pass
 * straight through, while translateKey first uses up a pending failure and only then decodes the
 * layout bytes it was given.
 */
#include "platform/sim/input/sim_keyboard_layouts.h"

#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

std::uint8_t SimKeyboardLayouts::currentKeyboardType() const {
    return world_.keyboard().keyboardType();
}

std::optional<Bytes> SimKeyboardLayouts::currentLayoutData() const {
    return world_.keyboard().layoutData();
}

TranslatedKey SimKeyboardLayouts::translateKey(std::span<const std::uint8_t> layout, std::uint16_t keyCode,
                                               std::uint32_t modifierState, std::uint8_t, bool) const {
    // Taken before the layout is looked at, so a pending failure is used up even by a call whose
    // data would have been refused.
    if (const std::int32_t status = world_.keyboard().takeTranslateFailure(); status != 0) {
        world_.calls().record("KeyboardLayouts", "translateKey", {std::to_string(keyCode)}, std::to_string(status));
        return {status, {}};
    }
    std::optional<std::u16string> typed = WorldKeyboard::translate(layout, keyCode, modifierState);
    if (!typed) {
        world_.calls().record("KeyboardLayouts", "translateKey", {std::to_string(keyCode)},
                              std::to_string(kUCInvalidKeyboardLayout));
        return {kUCInvalidKeyboardLayout, {}};
    }
    // An empty string with status 0 is a success: the key types nothing.
    return {0, std::move(*typed)};
}

} // namespace zelmar::platform::sim
