/*
 * Checks and suggests preset names, orders and stores presets, and finds the preset an appearance
 * corresponds to. The suggested default name and the validity test both go through the one name
 * check, so a change to its rules reaches them too. Matching compares whole appearances in several
 * passes, and the first hit wins.
 */
#include "model/palettes/appearance_preset.h"

#include <array>

#include "foundation/text/text.h"
#include "model/placement/normalized_name.h"

namespace zelmar {

namespace {

constexpr std::array<std::string_view, 4> kReservedNames{"Default", "App Switcher", "Dock", "Custom"};

std::string reservedMessage(const std::string& name) {
    return "\u201C" + name + "\u201D is reserved by the Appearance Preset menu.";
}

bool isReserved(std::string_view name) {
    for (const std::string_view reserved : kReservedNames) {
        if (equalsIgnoringCaseAndDiacritics(name, reserved)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::string> AppearancePreset::nameValidationMessage(std::string_view name,
                                                                   const std::vector<AppearancePreset>& presets) {
    // Length is counted in graphemes on the trimmed name, before normalizing: 80 pass, 81 give the
    // message.
    if (graphemeCount(trimmingWhitespaceAndNewlines(name)) > kAppearancePresetNameLimit) {
        return "Appearance preset names cannot exceed " + std::to_string(kAppearancePresetNameLimit) +
               " characters, including spaces.";
    }
    const std::string normalized = normalizedName(name, kAppearancePresetNameLimit);
    // A blank name gives no message, so a missing message does not yet mean the name is usable;
    // isValidlyNamed tests for blank separately.
    if (normalized.empty()) {
        return std::nullopt;
    }
    // Reserved wins over taken: "dock" gets the reserved message even when a preset of that name
    // is in the list.
    const bool reserved = isReserved(normalized);
    for (const AppearancePreset& preset : presets) {
        if (equalsIgnoringCaseAndDiacritics(normalized, preset.name)) {
            return reserved ? reservedMessage(normalized)
                            : "An appearance preset named \u201C" + normalized + "\u201D already exists.";
        }
    }
    return reserved ? std::optional(reservedMessage(normalized)) : std::nullopt;
}

std::string AppearancePreset::nextDefaultName(const std::vector<AppearancePreset>& presets) {
    // Counting from 1 reuses gaps: with 1 and 3 taken, the answer is 2.
    for (std::size_t number = 1;; ++number) {
        std::string candidate = "My Appearance Preset " + std::to_string(number);
        if (!nameValidationMessage(candidate, presets)) {
            return candidate;
        }
    }
}

bool AppearancePreset::isValidlyNamed(const AppearancePreset& preset) {
    // The empty list switches off the duplicate check, leaving blank, length and reserved names.
    return !normalizedName(preset.name, kAppearancePresetNameLimit).empty() && !nameValidationMessage(preset.name, {});
}

bool AppearancePreset::displayOrder(const AppearancePreset& a, const AppearancePreset& b) {
    const auto order = localizedStandardCompare(a.name, b.name);
    if (order != 0) {
        return order < 0;
    }
    // Names that compare as equal fall back to the identifier, so the list order does not depend
    // on the input order.
    return a.id < b.id;
}

AppearancePreset AppearancePreset::decode(KeyedDecoder& decoder) {
    AppearancePreset preset;
    preset.id = decoder.decode<Uuid>("id");
    preset.name = decoder.decode<std::string>("name");
    preset.appearance = decoder.decode<PaletteAppearance>("appearance");
    return preset;
}

void AppearancePreset::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("name", name);
    encoder.encode("appearance", appearance);
}

AppearancePresetSelection AppearancePresetSelection::matching(const PaletteAppearance& appearance,
                                                              const PaletteAppearance& defaultAppearance,
                                                              const PaletteAppearance& appSwitcherAppearance,
                                                              const std::optional<PaletteAppearance>& dockAppearance,
                                                              const std::vector<AppearancePreset>& presets) {
    // The pointers refer to the caller's appearances and live only for this call. The order
    // matters: if two built-in appearances are equal, the earlier one is reported.
    std::vector<std::pair<AppearancePresetSelection, const PaletteAppearance*>> builtIn{
        {defaultAppearancePreset(), &defaultAppearance}, {appSwitcherAppearancePreset(), &appSwitcherAppearance}};
    if (dockAppearance) {
        builtIn.emplace_back(dockAppearancePreset(), &*dockAppearance);
    }
    for (const auto& [selection, candidate] : builtIn) {
        if (*candidate == appearance) {
            return selection;
        }
    }
    for (const AppearancePreset& preset : presets) {
        if (preset.appearance == appearance) {
            return savedAppearancePreset(preset.id);
        }
    }
    // Each built-in appearance is tried again with the given icon size, so a default appearance
    // that was only enlarged still counts as the default. Saved presets are not retried: one that
    // differs in icon size alone ends as custom.
    const double iconSize = PaletteAppearance::iconSizeRange(appearance.iconSize);
    for (const auto& [selection, candidate] : builtIn) {
        PaletteAppearance resized = *candidate;
        resized.iconSize = iconSize;
        if (resized == appearance) {
            return selection;
        }
    }
    return customAppearance();
}

bool AppearancePresetSelection::leavesCustomAppearance(const AppearancePresetSelection& current,
                                                       const AppearancePresetSelection& next) {
    return current.kind() == Kind::customAppearance && next.kind() != Kind::customAppearance;
}

} // namespace zelmar

std::size_t std::hash<zelmar::AppearancePresetSelection>::operator()(
    const zelmar::AppearancePresetSelection& selection) const noexcept {
    const std::size_t kind = static_cast<std::size_t>(selection.kind());
    // Only a saved preset carries an identifier that tells selections apart; for the other kinds
    // the kind is the whole value.
    if (selection.kind() != zelmar::AppearancePresetSelection::Kind::savedAppearancePreset) {
        return kind;
    }
    return kind * 0x9e3779b97f4a7c15ULL ^ std::hash<zelmar::Uuid>()(selection.presetID());
}
