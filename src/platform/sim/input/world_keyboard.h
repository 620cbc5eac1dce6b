#pragma once

// WorldKeyboard: the simulated Mac's keyboard: its type and its layouts ("US", "AZERTY" and
// "Dvorak"), each a table of what the 128 key codes type, plain and with Shift, coded in a blob of
// our own (the layout data callers pass back to the translation).
//
// - `select` changes the current layout and posts `layoutChanged`; an unknown name is refused.
// - Faults: the layout data can be made missing or short (`setLayoutDataFault`), and the next
//   translations can fail with a status (`failTranslate`).
// - `translate` reads a blob: Shift picks the shifted table; Command, Option and Control leave the
//   plain character (Command-M types "m"), Control-letter types the control character.
// Reads and translation are safe from any thread; controls are for the main thread.

#include "foundation/bytes.h"
#include "foundation/observation/signal.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

class World;

enum class LayoutDataFault : std::uint8_t { none, missing, tooShort };

class WorldKeyboard {
public:
    explicit WorldKeyboard(World& world) : world_(world) {}

    static std::vector<std::string> layoutNames();
    bool select(std::string_view layout);
    const std::string& current() const;
    std::uint8_t keyboardType() const { return keyboardType_; }
    void setKeyboardType(std::uint8_t type) { keyboardType_ = type; }

    std::optional<Bytes> layoutData() const;
    void setLayoutDataFault(LayoutDataFault fault) { fault_ = fault; }
    void failTranslate(int times, std::int32_t status);
    // Takes one translation failure; 0 when none is left.
    std::int32_t takeTranslateFailure();

    // What the key types in the current layout.
    std::u16string characters(std::uint16_t keyCode, bool shift) const;
    // The key that types `character` in the current layout (plain or shifted).
    std::optional<std::uint16_t> keyCodeFor(char16_t character) const;
    // What `layout` data says the key types; nothing when the data is not a layout of ours.
    static std::optional<std::u16string> translate(std::span<const std::uint8_t> layout, std::uint16_t keyCode,
                                                   std::uint32_t modifierState);

    Signal<>& layoutChanged() { return layoutChanged_; }

private:
    World& world_;
    // Which of the layouts (layoutNames' order) is current.
    std::atomic<std::size_t> current_{0};
    std::atomic<std::uint8_t> keyboardType_{40};
    std::atomic<LayoutDataFault> fault_{LayoutDataFault::none};
    std::atomic<int> translateFailures_{0};
    std::atomic<std::int32_t> translateStatus_{0};
    Signal<> layoutChanged_;
};

} // namespace zelmar::platform::sim
