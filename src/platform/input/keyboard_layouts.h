#pragma once

// KeyboardLayouts: the keyboard layout in use and what its keys type (the platform's input sources
// and key translation), so that a shortcut is found by the character it types, not by a key code:
// Command-M is key code 46 on a US keyboard and 41 on a French one.
//
// - `currentLayoutData` answers the current layout's key translation data; none, or data shorter
//   than kMinimumLayoutDataSize, means the layout cannot be read (callers log it and give up).
// - `translateKey` types one key of `layout` (0…127) with the Carbon modifier state (the platform's
//   modifier bits shifted right by 8: Command 0x01, Shift 0x02, Option 0x08, Control 0x10) for a
//   keyboard type, without dead keys when asked; it answers an OSStatus and up to 255 UTF-16 units.
// - A change of the current layout is announced on the distributed notification centre as
//   kSelectedKeyboardInputSourceChanged.
// Main thread only.

#include "foundation/bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelmar::platform {

inline constexpr std::size_t kMinimumLayoutDataSize = 40;
inline constexpr std::string_view kSelectedKeyboardInputSourceChanged =
    "com.apple.Carbon.TISNotifySelectedKeyboardInputSourceChanged";
// The set of enabled input sources changed.
inline constexpr std::string_view kEnabledKeyboardInputSourcesChanged =
    "com.apple.Carbon.TISNotifyEnabledKeyboardInputSourcesChanged";

inline constexpr std::uint32_t kCarbonCommandKey = 0x01;
inline constexpr std::uint32_t kCarbonShiftKey = 0x02;
inline constexpr std::uint32_t kCarbonOptionKey = 0x08;
inline constexpr std::uint32_t kCarbonControlKey = 0x10;

// The layout data is not key translation data the system can read.
inline constexpr std::int32_t kUCInvalidKeyboardLayout = -25340;
inline constexpr std::int32_t kUCOutputBufferTooSmall = -25341;

struct TranslatedKey {
    std::int32_t status = 0;
    std::u16string text;

    bool operator==(const TranslatedKey&) const = default;
};

class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;

    virtual std::uint8_t currentKeyboardType() const = 0;
    virtual std::optional<Bytes> currentLayoutData() const = 0;
    virtual TranslatedKey translateKey(std::span<const std::uint8_t> layout, std::uint16_t keyCode,
                                       std::uint32_t modifierState, std::uint8_t keyboardType,
                                       bool noDeadKeys) const = 0;
};

// The first key code (0…127) that types `character` in the current layout with `modifierState`;
// none when no key does or the layout cannot be read.
std::optional<std::uint16_t> keyCodeTyping(const KeyboardLayouts& layouts, std::u16string_view character,
                                           std::uint32_t modifierState = 0);

} // namespace zelmar::platform
