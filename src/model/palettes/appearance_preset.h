#pragma once

// Appearance presets: named, saved appearances the user applies to palettes, beside the built-in
// default, app-switcher and Dock-like appearances.
//
// - AppearancePreset is stored strictly: "id", "name" and "appearance" are all required, so a bad
//   entry is unreadable as a whole and the store skips it.
// - AppearancePresetSelection names the preset an appearance corresponds to (`matching`), or
//   `customAppearance` when none does.
// - Names: `nameValidationMessage` gives the text the preset sheet shows for a name that is too
//   long, reserved by the preset menu or already taken (compared without regard to letter case and
//   diacritics); `nextDefaultName` picks the first free "My Appearance Preset N".
// None of these operations fails or logs.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/uuid.h"
#include "model/palettes/palette_appearance.h"

namespace zelmar {

inline constexpr std::size_t kAppearancePresetNameLimit = 80;

struct AppearancePreset {
    Uuid id;
    std::string name;
    PaletteAppearance appearance;

    static std::optional<std::string> nameValidationMessage(std::string_view name,
                                                            const std::vector<AppearancePreset>& presets);
    static std::string nextDefaultName(const std::vector<AppearancePreset>& presets);
    // Whether the name is usable in itself: not blank, not too long, not reserved. A name shared
    // with another preset still counts as valid.
    static bool isValidlyNamed(const AppearancePreset& preset);
    // Whether `a` is listed before `b`: names in the file browser's order, then identifiers.
    static bool displayOrder(const AppearancePreset& a, const AppearancePreset& b);

    static AppearancePreset decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const AppearancePreset&) const = default;
};

// Where a save or apply request from the palette editor goes.
struct AppearancePresetDestination {
    std::string appearancePresetName;
    PaletteAppearance appearance;
    // The palette keeps its own icon size instead of the appearance's.
    bool preservesIconSize = false;

    bool operator==(const AppearancePresetDestination&) const = default;
};

class AppearancePresetSelection {
public:
    enum class Kind {
        defaultAppearancePreset,
        appSwitcherAppearancePreset,
        dockAppearancePreset,
        savedAppearancePreset,
        customAppearance
    };

    static AppearancePresetSelection defaultAppearancePreset() { return {Kind::defaultAppearancePreset, {}}; }
    static AppearancePresetSelection appSwitcherAppearancePreset() { return {Kind::appSwitcherAppearancePreset, {}}; }
    static AppearancePresetSelection dockAppearancePreset() { return {Kind::dockAppearancePreset, {}}; }
    static AppearancePresetSelection savedAppearancePreset(const Uuid& id) { return {Kind::savedAppearancePreset, id}; }
    static AppearancePresetSelection customAppearance() { return {Kind::customAppearance, {}}; }

    // The selection that describes `appearance`: an exact built-in match, else an exact saved one
    // (in the order given), else a built-in one that differs only in its icon size, else custom.
    static AppearancePresetSelection matching(const PaletteAppearance& appearance,
                                              const PaletteAppearance& defaultAppearance,
                                              const PaletteAppearance& appSwitcherAppearance,
                                              const std::optional<PaletteAppearance>& dockAppearance,
                                              const std::vector<AppearancePreset>& presets);
    // Whether switching from `current` to `next` leaves a custom appearance.
    static bool leavesCustomAppearance(const AppearancePresetSelection& current, const AppearancePresetSelection& next);

    Kind kind() const { return kind_; }
    // The saved preset's identifier; nil for the other kinds.
    const Uuid& presetID() const { return presetID_; }

    bool operator==(const AppearancePresetSelection&) const = default;

private:
    AppearancePresetSelection(Kind kind, Uuid presetID) : kind_(kind), presetID_(presetID) {}

    Kind kind_;
    Uuid presetID_;
};

} // namespace zelmar

template <> struct std::hash<zelmar::AppearancePresetSelection> {
    std::size_t operator()(const zelmar::AppearancePresetSelection& selection) const noexcept;
};
