#pragma once

// ZelmarVekAccessibilityPermissionPurpose: why a feature asks for Accessibility, with the texts the
// permission window shows for it. Two purposes are equal when they are the same kind with the same
// payload (an application's name, or the joined names of saved palette features).

#include <cstdint>
#include <string>

namespace zelmar {

struct ZelmarVekAccessibilityPermissionPurpose {
    enum class Kind : std::uint8_t {
        stopRunningInBackground,
        unminimizeAllWindows,
        savedPalettes,
        displaySpecificRunningApplications,
        minimizedWindows,
    };

    Kind kind = Kind::displaySpecificRunningApplications;
    // The application's name, or the saved palettes' features; empty for the other kinds.
    std::string payload;

    static ZelmarVekAccessibilityPermissionPurpose stopRunningInBackground(std::string applicationName) {
        return {Kind::stopRunningInBackground, std::move(applicationName)};
    }
    static ZelmarVekAccessibilityPermissionPurpose unminimizeAllWindows(std::string applicationName) {
        return {Kind::unminimizeAllWindows, std::move(applicationName)};
    }
    static ZelmarVekAccessibilityPermissionPurpose savedPalettes(std::string features) {
        return {Kind::savedPalettes, std::move(features)};
    }

    // The window's title and the name in log lines.
    std::string title() const;
    // What the feature needs access for.
    std::string explanation() const;

    bool operator==(const ZelmarVekAccessibilityPermissionPurpose&) const = default;
};

// Where to grant access, the same for every purpose. From macOS 27 the pane has another name.
std::string accessibilityPermissionInstruction(bool deviceControlPane);
// Shown in red when System Settings could not be opened.
std::string accessibilityPermissionSettingsErrorMessage();

inline constexpr const char* kAccessibilityPermissionProductName = "Zelmar Vek";

} // namespace zelmar
