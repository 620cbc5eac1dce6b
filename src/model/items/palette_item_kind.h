#pragma once

// PaletteItemKind: the kind of a pinned palette item, an open text value. Every text is a valid
// kind: the system makes and tests the ten named kinds below, and any other text (a kind from a
// newer version) is kept, compared and written back exactly as it is. Kinds compare by their
// text, letter case included ("Divider" is not a divider). Stored as the bare text.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/coding/coding_traits.h"
#include "foundation/coding/keyed_decoder.h"

namespace zelmar {

struct PaletteItemKind {
    static constexpr std::string_view app = "app";
    static constexpr std::string_view file = "file";
    static constexpr std::string_view folder = "folder";
    static constexpr std::string_view volume = "volume";
    static constexpr std::string_view divider = "divider";
    static constexpr std::string_view spacer = "spacer";
    static constexpr std::string_view smallSpacer = "smallSpacer";
    static constexpr std::string_view flexibleSpacer = "flexibleSpacer";
    static constexpr std::string_view shortcut = "shortcut";
    static constexpr std::string_view trash = "trash";

    PaletteItemKind() = default;
    // Any text is a kind; the named constants convert implicitly.
    PaletteItemKind(std::string_view text) : rawValue(text) {}
    explicit PaletteItemKind(std::string text) : rawValue(std::move(text)) {}
    PaletteItemKind(const char* text) : rawValue(text) {}

    std::string rawValue;

    bool operator==(const PaletteItemKind&) const = default;
    friend bool operator==(const PaletteItemKind& kind, std::string_view text) { return kind.rawValue == text; }
};

template <> struct PlistCoding<PaletteItemKind> {
    static PaletteItemKind decode(const PlistValue& value, const CodingPath& path) {
        return PaletteItemKind(decodeValue<std::string>(value, CodingLocation(path)));
    }
    static PlistValue encode(const PaletteItemKind& kind) { return PlistValue(kind.rawValue); }
};

} // namespace zelmar

template <> struct std::hash<zelmar::PaletteItemKind> {
    std::size_t operator()(const zelmar::PaletteItemKind& kind) const noexcept {
        return std::hash<std::string>{}(kind.rawValue);
    }
};
