#pragma once

// PaletteLayoutItemKind: what one displayed cell is for layout purposes: a plain item, an item with
// its name, a divider or a spacer of one of the three sizes. Only the payload of the case counts
// for equality and hashing (a divider never carries a name).

#include <cstddef>
#include <functional>
#include <string>

#include "model/items/palette_spacer_kind.h"

namespace zelmar {

class PaletteLayoutItemKind {
public:
    enum class Case { item, namedItem, divider, spacer };

    static PaletteLayoutItemKind item() { return PaletteLayoutItemKind(Case::item); }
    static PaletteLayoutItemKind namedItem(std::string name) {
        PaletteLayoutItemKind kind(Case::namedItem);
        kind.name_ = std::move(name);
        return kind;
    }
    static PaletteLayoutItemKind divider() { return PaletteLayoutItemKind(Case::divider); }
    static PaletteLayoutItemKind spacer(PaletteSpacerKind spacerKind) {
        PaletteLayoutItemKind kind(Case::spacer);
        kind.spacerKind_ = spacerKind;
        return kind;
    }

    Case kind() const { return case_; }
    // The name of a `namedItem`; empty for every other case.
    const std::string& name() const { return name_; }
    // The size of a `spacer`; `regular` for every other case.
    PaletteSpacerKind spacerKind() const { return spacerKind_; }
    bool isIcon() const { return case_ == Case::item || case_ == Case::namedItem; }
    bool isFlexibleSpacer() const { return case_ == Case::spacer && spacerKind_ == PaletteSpacerKind::flexible; }

    bool operator==(const PaletteLayoutItemKind&) const = default;

private:
    explicit PaletteLayoutItemKind(Case kind) : case_(kind) {}

    Case case_;
    std::string name_;
    PaletteSpacerKind spacerKind_ = PaletteSpacerKind::regular;
};

} // namespace zelmar

template <> struct std::hash<zelmar::PaletteLayoutItemKind> {
    std::size_t operator()(const zelmar::PaletteLayoutItemKind& kind) const noexcept {
        const std::size_t tag = static_cast<std::size_t>(kind.kind()) * 4 + static_cast<std::size_t>(kind.spacerKind());
        return std::hash<std::string>()(kind.name()) ^ (tag + 0x9e3779b97f4a7c15ULL);
    }
};
