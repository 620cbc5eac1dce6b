#pragma once

// The event-type masks shared by the global pointer monitor and its background taps: bit n stands
// for event type n (n below 64), as the platform's masks do.

#include <cstdint>

namespace zelmar {

// Left, right and other button down, up and dragged (types 1, 2, 3, 4, 6, 7, 25, 26, 27).
inline constexpr std::uint64_t buttonEventMask = 0xE0000DE;
// Mouse moved (type 5).
inline constexpr std::uint64_t motionEventMask = 0x20;

// The bit of an event type; 0 for a type that has none.
constexpr std::uint64_t eventTypeBit(std::uint32_t type) {
    return type < 64 ? std::uint64_t{1} << type : 0;
}

// Moved and the three dragged types.
constexpr bool isPointerMotionType(std::uint32_t type) {
    return type == 5 || type == 6 || type == 7 || type == 27;
}

constexpr bool isButtonPressType(std::uint32_t type) {
    return type == 1 || type == 3 || type == 25;
}

constexpr bool isButtonReleaseType(std::uint32_t type) {
    return type == 2 || type == 4 || type == 26;
}

constexpr bool isButtonDragType(std::uint32_t type) {
    return type == 6 || type == 7 || type == 27;
}

} // namespace zelmar
