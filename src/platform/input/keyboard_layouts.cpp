/*
 * Finds the key that types a given text by trying the 128 key codes of the current layout in
 * ascending order, so the lowest match wins.
 */
#include "platform/input/keyboard_layouts.h"

namespace zelmar::platform {

std::optional<std::uint16_t> keyCodeTyping(const KeyboardLayouts& layouts, std::u16string_view character,
                                           std::uint32_t modifierState) {
    const std::optional<Bytes> layout = layouts.currentLayoutData();
    if (!layout || layout->size() < kMinimumLayoutDataSize) {
        return std::nullopt;
    }
    const std::uint8_t type = layouts.currentKeyboardType();
    for (std::uint16_t code = 0; code < 128; ++code) {
        const TranslatedKey typed = layouts.translateKey(*layout, code, modifierState, type, true);
        // A key that fails to translate is skipped; the whole text must match.
        if (typed.status == 0 && typed.text == character) {
            return code;
        }
    }
    return std::nullopt;
}

} // namespace zelmar::platform
