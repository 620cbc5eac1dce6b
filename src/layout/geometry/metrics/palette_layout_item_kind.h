#pragma once

// PaletteLayoutItemKind: what one displayed cell is for layout purposes: a plain item, an item with
// its name, a divider or a spacer of one of the three sizes. Only the payload of the case counts
// for equality and hashing (a divider never carries a name).
//
// Every layout refresh copies each palette's cells into its metrics, so a copy must be cheap: the
// name is immutable and shared between copies rather than copied with them.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "model/items/palette_spacer_kind.h"

namespace zelmar {

class PaletteLayoutItemKind {
public:
    enum class Case { item, namedItem, divider, spacer };

    static PaletteLayoutItemKind item() { return PaletteLayoutItemKind(Case::item); }
    static PaletteLayoutItemKind namedItem(std::string name) {
        PaletteLayoutItemKind kind(Case::namedItem);
        if (!name.empty()) {
            kind.name_ = std::make_shared<const std::string>(std::move(name));
        }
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
    const std::string& name() const { return name_ ? *name_ : noName(); }
    // The size of a `spacer`; `regular` for every other case.
    PaletteSpacerKind spacerKind() const { return spacerKind_; }
    bool isIcon() const { return case_ == Case::item || case_ == Case::namedItem; }
    bool isFlexibleSpacer() const { return case_ == Case::spacer && spacerKind_ == PaletteSpacerKind::flexible; }

    bool operator==(const PaletteLayoutItemKind& other) const {
        return case_ == other.case_ && spacerKind_ == other.spacerKind_ &&
               (name_ == other.name_ || name() == other.name());
    }

private:
    explicit PaletteLayoutItemKind(Case kind) : case_(kind) {}

    static const std::string& noName() {
        static const std::string empty;
        return empty;
    }

    Case case_;
    PaletteSpacerKind spacerKind_ = PaletteSpacerKind::regular;
    // Absent for an empty name.
    std::shared_ptr<const std::string> name_;
};

} // namespace zelmar

template <> struct std::hash<zelmar::PaletteLayoutItemKind> {
    std::size_t operator()(const zelmar::PaletteLayoutItemKind& kind) const noexcept {
        const std::size_t tag = static_cast<std::size_t>(kind.kind()) * 4 + static_cast<std::size_t>(kind.spacerKind());
        return std::hash<std::string>()(kind.name()) ^ (tag + 0x9e3779b97f4a7c15ULL);
    }
};
