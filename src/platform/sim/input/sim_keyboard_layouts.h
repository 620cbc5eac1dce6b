#pragma once

// SimKeyboardLayouts: the KeyboardLayouts facility of the simulated Mac, a view of WorldKeyboard.
// Data that is not a layout of ours translates with kUCInvalidKeyboardLayout; WorldKeyboard's
// translation failures answer their status. Failed translations are logged.

#include "platform/input/keyboard_layouts.h"

namespace zelmar::platform::sim {

class World;

class SimKeyboardLayouts final : public KeyboardLayouts {
public:
    explicit SimKeyboardLayouts(World& world) : world_(world) {}

    std::uint8_t currentKeyboardType() const override;
    std::optional<Bytes> currentLayoutData() const override;
    TranslatedKey translateKey(std::span<const std::uint8_t> layout, std::uint16_t keyCode, std::uint32_t modifierState,
                               std::uint8_t keyboardType, bool noDeadKeys) const override;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
