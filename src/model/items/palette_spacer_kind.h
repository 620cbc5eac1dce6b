#pragma once

// PaletteSpacerKind: the three sizes of spacer item. The raw value of each case is the kind text
// of its item; reading accepts exactly those three texts (letter case included). `title` is the
// spacer's display name and `shortLabel` the short text its cell draws; both are keys of the
// string table, shown as they stand where no translation exists (the small one's label is "sm").

#include <optional>
#include <span>
#include <string_view>

#include "foundation/coding/raw_value.h"
#include "model/items/palette_item_kind.h"

namespace zelmar {

enum class PaletteSpacerKind { regular, small, flexible };

inline constexpr RawValueCase<PaletteSpacerKind> kPaletteSpacerKindRawValues[] = {
    {PaletteSpacerKind::regular, "spacer"},
    {PaletteSpacerKind::small, "smallSpacer"},
    {PaletteSpacerKind::flexible, "flexibleSpacer"}};
constexpr std::span<const RawValueCase<PaletteSpacerKind>> rawValueTable(PaletteSpacerKind) {
    return kPaletteSpacerKindRawValues;
}

constexpr std::string_view title(PaletteSpacerKind kind) {
    switch (kind) {
    case PaletteSpacerKind::regular:
        return "Spacer";
    case PaletteSpacerKind::small:
        return "Spacer (Small)";
    case PaletteSpacerKind::flexible:
        return "Spacer (Flexible)";
    }
    return "Spacer";
}

constexpr std::string_view shortLabel(PaletteSpacerKind kind) {
    switch (kind) {
    case PaletteSpacerKind::regular:
        return "regular";
    case PaletteSpacerKind::small:
        return "sm";
    case PaletteSpacerKind::flexible:
        return "flexible";
    }
    return "regular";
}

// The size of spacer an item of this kind is; nothing for every other kind.
inline std::optional<PaletteSpacerKind> spacerKind(const PaletteItemKind& kind) {
    return fromRawValue<PaletteSpacerKind>(kind.rawValue);
}

} // namespace zelmar
