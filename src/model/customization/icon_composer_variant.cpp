#include "model/customization/icon_composer_variant.h"

namespace zelmar {

namespace {

// The words of an appearance in a rendering file name, which differ from its stored name.
std::string_view fileNameWords(IconComposerAppearance appearance) {
    switch (appearance) {
    case IconComposerAppearance::defaultAppearance:
        return "Default";
    case IconComposerAppearance::dark:
        return "Dark";
    case IconComposerAppearance::clearLight:
        return "Clear Light";
    case IconComposerAppearance::clearDark:
        return "Clear Dark";
    case IconComposerAppearance::tintedLight:
        return "Light";
    case IconComposerAppearance::tintedDark:
        return "Dark";
    }
    return {};
}

std::vector<IconComposerVariant> makeAllVariants() {
    std::vector<IconComposerVariant> variants;
    for (const auto& appearance : rawValueCases<IconComposerAppearance>()) {
        if (!IconComposerVariant::isTinted(appearance.value)) {
            variants.push_back({appearance.value, std::nullopt});
            continue;
        }
        for (const auto& tint : rawValueCases<IconComposerTint>()) {
            variants.push_back({appearance.value, tint.value});
        }
    }
    return variants;
}

} // namespace

bool IconComposerVariant::isTinted(IconComposerAppearance appearance) {
    return appearance == IconComposerAppearance::tintedLight || appearance == IconComposerAppearance::tintedDark;
}

const std::vector<IconComposerVariant>& IconComposerVariant::allVariants() {
    static const std::vector<IconComposerVariant> variants = makeAllVariants();
    return variants;
}

std::string IconComposerVariant::renderingFileName() const {
    std::string name;
    if (tint) {
        name = "Tinted ";
        name += rawValue(*tint);
        name += ' ';
    }
    name += fileNameWords(appearance);
    name += ".png";
    return name;
}

} // namespace zelmar
