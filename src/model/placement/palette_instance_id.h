#pragma once

// PaletteInstanceID: one palette shown on one display record. Never stored; it keys the per-instance
// state of the running system. Equal when both identifiers are equal, and hashed over both.

#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include "foundation/uuid.h"

namespace zelmar {

struct PaletteInstanceID {
    Uuid paletteID;
    Uuid displayRecordID;

    auto operator<=>(const PaletteInstanceID&) const = default;
    bool operator==(const PaletteInstanceID&) const = default;
    // "PaletteInstanceID(paletteID: …, displayRecordID: …)", for log lines.
    std::string description() const {
        return "PaletteInstanceID(paletteID: " + paletteID.uuidString() +
               ", displayRecordID: " + displayRecordID.uuidString() + ")";
    }
};

} // namespace zelmar

template <> struct std::hash<zelmar::PaletteInstanceID> {
    std::size_t operator()(const zelmar::PaletteInstanceID& id) const noexcept {
        const std::size_t first = std::hash<zelmar::Uuid>()(id.paletteID);
        return first ^
               (std::hash<zelmar::Uuid>()(id.displayRecordID) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
    }
};
