#pragma once

// GlobalSettings: the application-wide settings, one record in the store.
//
// Reading never fails because of one field: a missing value takes the field's default, a bad one
// its default too, most of them with a storage log line, and ranges are repaired (some silently,
// some logged) by the normalizers below, which other parts of the system call for the same values.
// Only a stored value that is not a dictionary fails. Writing stores all 21 fields in declaration
// order without normalizing. Equality compares all fields (reals numerically, lists in order).

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/logging/logger.h"

namespace zelmar {

struct GlobalSettings {
    enum class FullScreenBehavior { hide, autoHide };

    bool openAtLogin = false;
    bool showDockIcon = false;
    FullScreenBehavior fullScreenBehavior = FullScreenBehavior::autoHide;
    bool chooseLargestAppIconImage = true;
    bool iconSizingDiagnostics = false;
    bool hideAllFileNameExtensions = false;
    bool folderContentsFilterCaseSensitive = false;
    double folderContentsListMaxHeightPercent = 100;
    double palettesEditorPaletteGap = 10;
    std::vector<std::string> directMoveDirectories;
    std::vector<std::string> excludedRunningApplicationBundleIdentifiers;
    bool hideMacOSDock = false;
    bool overrideMacOSDockAutoHideDelay = false;
    double macOSDockAutoHideDelay = 999;
    bool usePrivateLaunchServicesApplicationMonitoring = true;
    bool neverShowFullFolder = false;
    bool neverShowFullTrash = false;
    std::int64_t dockPollingIntervalSeconds = 10;
    std::int64_t minimizedWindowPollingIntervalSeconds = 60;
    std::vector<std::string> commandMPassthroughApps;
    double runningApplicationWindowPollingInterval = 10;

    // Applications that always receive Command-M themselves; the stored list holds only the
    // user's own entries beside these.
    static const std::set<std::string>& builtInCommandMPassthroughApps();

    static double normalizedMacOSDockAutoHideDelay(double value);
    static double normalizedFolderContentsListMaxHeightPercent(double value);
    static double normalizedPalettesEditorPaletteGap(double value);
    static std::int64_t normalizedMinimizedWindowPollingInterval(std::int64_t value);
    static double normalizedRunningApplicationWindowPollingInterval(const Logger& logger, double value);
    static std::vector<std::string> normalizedDirectMoveDirectories(const std::vector<std::string>& paths);
    // The standardized absolute path, or nothing when the path is invalid (logged) or already taken.
    static std::optional<std::string> normalizedDirectMoveDirectory(const std::string& path,
                                                                    std::set<std::string>& taken);

    static GlobalSettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const GlobalSettings&) const = default;
};

inline constexpr RawValueCase<GlobalSettings::FullScreenBehavior> kFullScreenBehaviorRawValues[] = {
    {GlobalSettings::FullScreenBehavior::hide, "hide"}, {GlobalSettings::FullScreenBehavior::autoHide, "auto-hide"}};

constexpr std::span<const RawValueCase<GlobalSettings::FullScreenBehavior>>
rawValueTable(GlobalSettings::FullScreenBehavior) {
    return kFullScreenBehaviorRawValues;
}

} // namespace zelmar
