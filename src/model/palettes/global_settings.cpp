/*
 * Turns a stored dictionary into `GlobalSettings` and back, repairing values on the way in.
 * `decode` starts from a record holding the member initializers and passes it through four
 * readers, each of which fills its own group of fields. The numeric readers and the direct-move
 * list go through the static normalizers, which hold the limits and can also be called on their
 * own. `encode` writes the fields as they stand, so limits are applied on reading and not on
 * writing.
 */
#include "model/palettes/global_settings.h"

#include <algorithm>
#include <cmath>

#include "foundation/logging/loggers.h"
#include "foundation/url.h"
#include "model/applications/bundle_identifiers.h"
#include "model/placement/stored_field_reading.h"

namespace zelmar {

namespace {

// These defaults repeat the member initializers of `GlobalSettings`. A missing value takes the
// constant through `value_or`, while a failed read leaves the initializer in place and only logs
// the constant. Change both together, or the log line and the value in use will disagree.
constexpr double kDefaultMacOSDockAutoHideDelay = 999;
constexpr double kDefaultFolderContentsListMaxHeightPercent = 100;
constexpr double kDefaultPalettesEditorPaletteGap = 10;
constexpr std::int64_t kDefaultMinimizedWindowPollingInterval = 60;
constexpr double kDefaultRunningApplicationWindowPollingInterval = 10;
constexpr double kMinimumWindowPollingInterval = 1;
constexpr double kMaximumWindowPollingInterval = 86400;

using Strings = std::vector<std::string>;

// The readers test two layers: the outer result is false when the read failed, and the inner
// optional is empty when there was no value. That is why a present value is reached through two
// dereferences or through `value_or`.
void readFlags(const KeyedDecoder& decoder, GlobalSettings& settings) {
    // An absent key skips the block and leaves the initializer `autoHide`, with no log line. The
    // check also comes before `**behavior`, which needs a value and not just a successful read.
    if (decoder.contains("fullScreenBehavior")) {
        const auto behavior = readField<GlobalSettings::FullScreenBehavior>(decoder, "fullScreenBehavior");
        if (!behavior) {
            Loggers::storage.error("Invalid global.fullScreenBehavior, using %{public}s: %{public}@", "auto-hide",
                                   behavior.error());
        }
        settings.fullScreenBehavior = behavior ? **behavior : GlobalSettings::FullScreenBehavior::autoHide;
    }
    const auto diagnostics = readField<bool>(decoder, "iconSizingDiagnostics");
    if (!diagnostics) {
        Loggers::storage.error("Invalid global.iconSizingDiagnostics, disabling diagnostics: %{public}@",
                               diagnostics.error());
    }
    // The left operand guards the dereference: a failed read gives false without touching the
    // result, and a missing value gives false through `value_or`.
    settings.iconSizingDiagnostics = diagnostics && diagnostics->value_or(false);
    settings.openAtLogin = readFieldOr(decoder, "openAtLogin", false);
    settings.showDockIcon = readFieldOr(decoder, "showDockIcon", false);
    // Unlike the other flags in this function, this one falls back to true, matching its
    // initializer.
    settings.chooseLargestAppIconImage = readFieldOr(decoder, "chooseLargestAppIconImage", true);
    settings.hideAllFileNameExtensions = readFieldOr(decoder, "hideAllFileNameExtensions", false);
    const auto caseSensitive = readField<bool>(decoder, "folderContentsFilterCaseSensitive");
    if (!caseSensitive) {
        Loggers::storage.error(
            "Failed to decode folder contents filter case sensitivity, using default %{bool,public}d: %{public}@",
            false, caseSensitive.error());
    }
    settings.folderContentsFilterCaseSensitive = caseSensitive && caseSensitive->value_or(false);
}

void readFolderAndEditorValues(const KeyedDecoder& decoder, GlobalSettings& settings) {
    // There are three outcomes: a stored number is normalized, a missing one becomes 100 and
    // passes the normalizer unchanged, and an unreadable one is logged while the field keeps its
    // initializer.
    const auto height = readField<double>(decoder, "folderContentsListMaxHeightPercent");
    if (height) {
        settings.folderContentsListMaxHeightPercent = GlobalSettings::normalizedFolderContentsListMaxHeightPercent(
            height->value_or(kDefaultFolderContentsListMaxHeightPercent));
    } else {
        Loggers::storage.error(
            "Failed to decode folder contents list maximum height percentage, using default %{public}f: %{public}@",
            kDefaultFolderContentsListMaxHeightPercent, height.error());
    }
    const auto gap = readField<double>(decoder, "palettesEditorPaletteGap");
    if (gap) {
        settings.palettesEditorPaletteGap =
            GlobalSettings::normalizedPalettesEditorPaletteGap(gap->value_or(kDefaultPalettesEditorPaletteGap));
    } else {
        Loggers::storage.error("Failed to decode Palettes window palette gap, using default %{public}f: %{public}@",
                               kDefaultPalettesEditorPaletteGap, gap.error());
    }
    // The list is read as a whole, so a failed read costs every entry and leaves the list empty. A
    // single bad path inside a readable list is dropped alone by the normalizer.
    const auto directories = readField<Strings>(decoder, "directMoveDirectories");
    if (directories) {
        settings.directMoveDirectories =
            GlobalSettings::normalizedDirectMoveDirectories(directories->value_or(Strings{}));
    } else {
        Loggers::storage.error("Failed to decode direct-move directories, using an empty list: %{public}@",
                               directories.error());
    }
    settings.excludedRunningApplicationBundleIdentifiers =
        normalizedBundleIdentifiers(readFieldOr(decoder, "excludedRunningApplicationBundleIdentifiers", Strings{}));
    // The built-in identifiers are handed to the normalizer because this list is meant to hold
    // only the user's own entries. A failed read empties only that list; the built-in set is not
    // part of the stored record and stays in force.
    const auto passthrough = readField<Strings>(decoder, "commandMPassthroughApps");
    if (passthrough) {
        settings.commandMPassthroughApps = normalizedBundleIdentifiers(
            passthrough->value_or(Strings{}), GlobalSettings::builtInCommandMPassthroughApps());
    } else {
        Loggers::storage.error("Failed to decode Command-M passthrough applications, using an empty user list: "
                               "%{public}@",
                               passthrough.error());
    }
}

void readDockValues(const KeyedDecoder& decoder, GlobalSettings& settings) {
    const auto hide = readField<bool>(decoder, "hideMacOSDock");
    if (!hide) {
        Loggers::storage.error("Failed to decode Hide the macOS Dock, using false: %{public}@", hide.error());
    }
    settings.hideMacOSDock = hide && hide->value_or(false);
    const auto override = readField<bool>(decoder, "overrideMacOSDockAutoHideDelay");
    if (!override) {
        Loggers::storage.error("Failed to decode macOS Dock delay override, using false: %{public}@", override.error());
    }
    settings.overrideMacOSDockAutoHideDelay = override && override->value_or(false);
    // The delay is read whether or not the override flag is set, so a chosen delay survives while
    // the override is off.
    const auto delay = readField<double>(decoder, "macOSDockAutoHideDelay");
    if (delay) {
        settings.macOSDockAutoHideDelay =
            GlobalSettings::normalizedMacOSDockAutoHideDelay(delay->value_or(kDefaultMacOSDockAutoHideDelay));
    } else {
        Loggers::storage.error("Failed to decode macOS Dock auto-hide delay, using default: %{public}@", delay.error());
    }
    // A missing value means true here, so a record without this key has the monitoring switched
    // on.
    settings.usePrivateLaunchServicesApplicationMonitoring =
        readFieldOr(decoder, "usePrivateLaunchServicesApplicationMonitoring", true);
    settings.neverShowFullFolder =
        decoder.decodeOptionalIgnoringErrors<bool>("neverShowFullFolder", "GlobalSettings.neverShowFullFolder")
            .value_or(false);
    settings.neverShowFullTrash = readFieldOr(decoder, "neverShowFullTrash", false);
}

void readPollingIntervals(const KeyedDecoder& decoder, GlobalSettings& settings) {
    // The interval is clamped in place without a log line: a stored 0 becomes 1 and 300 becomes
    // 60. The explicit `std::int64_t` lets the plain int limits match the field's type.
    settings.dockPollingIntervalSeconds =
        std::clamp<std::int64_t>(readFieldOr<std::int64_t>(decoder, "dockPollingIntervalSeconds", 10), 1, 60);
    // This interval may be 0, whereas the Dock interval above starts at 1, so the two ranges are
    // not interchangeable.
    const auto minimized = readField<std::int64_t>(decoder, "minimizedWindowPollingIntervalSeconds");
    if (minimized) {
        settings.minimizedWindowPollingIntervalSeconds = GlobalSettings::normalizedMinimizedWindowPollingInterval(
            minimized->value_or(kDefaultMinimizedWindowPollingInterval));
    } else {
        Loggers::storage.error("Failed to decode minimized window polling interval, using default %{public}ld: "
                               "%{public}@",
                               kDefaultMinimizedWindowPollingInterval, minimized.error());
    }
    const auto windows = readField<double>(decoder, "runningApplicationWindowPollingInterval");
    if (windows) {
        // The normalizer takes its logger as an argument, so other callers can report a bad value
        // to a log of their own; reading uses the storage log.
        settings.runningApplicationWindowPollingInterval =
            GlobalSettings::normalizedRunningApplicationWindowPollingInterval(
                Loggers::storage, windows->value_or(kDefaultRunningApplicationWindowPollingInterval));
    } else {
        Loggers::storage.error(
            "Failed to decode running-application window polling interval, using default %{public}f: %{public}@",
            kDefaultRunningApplicationWindowPollingInterval, windows.error());
    }
}

} // namespace

// The set is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::set<std::string>& GlobalSettings::builtInCommandMPassthroughApps() {
    static const std::set<std::string> applications{"com.adobe.Photoshop"};
    return applications;
}

double GlobalSettings::normalizedMacOSDockAutoHideDelay(double value) {
    // Non-finite values are handled first because `std::clamp` would pass NaN through. Infinity
    // takes the default 999 as well, not the upper limit.
    if (!std::isfinite(value)) {
        Loggers::storage.error("Invalid macOS Dock auto-hide delay %{public}f, using default %{public}f", value,
                               kDefaultMacOSDockAutoHideDelay);
        return kDefaultMacOSDockAutoHideDelay;
    }
    // The line is logged before clamping so that it shows the value as given: 120000 is reported
    // and 99999 returned, -5 is reported and 0 returned.
    if (value < 0 || value > 99999) {
        Loggers::storage.error("macOS Dock auto-hide delay %{public}f is outside 0...99999, clamping", value);
    }
    return std::clamp(value, 0.0, 99999.0);
}

double GlobalSettings::normalizedFolderContentsListMaxHeightPercent(double value) {
    // A finite value outside the range is clamped silently, 5 to 15 and 140 to 100. Only NaN and
    // infinity are logged and replaced by the default.
    if (std::isfinite(value)) {
        return std::clamp(value, 15.0, 100.0);
    }
    Loggers::storage.error(
        "Invalid folder contents list maximum height percentage %{public}f, using default %{public}f", value,
        kDefaultFolderContentsListMaxHeightPercent);
    return kDefaultFolderContentsListMaxHeightPercent;
}

double GlobalSettings::normalizedPalettesEditorPaletteGap(double value) {
    // A negative gap is replaced by the default, not raised to zero: -3 gives 10. There is no
    // upper limit, so 5000 stays 5000.
    if (std::isfinite(value) && value >= 0) {
        return value;
    }
    Loggers::storage.error("Invalid Palettes window palette gap %{public}f, using default %{public}f", value,
                           kDefaultPalettesEditorPaletteGap);
    return kDefaultPalettesEditorPaletteGap;
}

std::int64_t GlobalSettings::normalizedMinimizedWindowPollingInterval(std::int64_t value) {
    // Both ends are allowed, so 0 and 60 pass without a line, while 90 is logged and becomes 60.
    if (value < 0 || value > 60) {
        Loggers::storage.error("Minimized window polling interval %{public}ld is outside 0...60, clamping", value);
    }
    return std::clamp<std::int64_t>(value, 0, 60);
}

double GlobalSettings::normalizedRunningApplicationWindowPollingInterval(const Logger& logger, double value) {
    if (!std::isfinite(value)) {
        logger.error("Invalid running-application window polling interval %{public}f, using default %{public}f", value,
                     kDefaultRunningApplicationWindowPollingInterval);
        return kDefaultRunningApplicationWindowPollingInterval;
    }
    const double clamped = std::clamp(value, kMinimumWindowPollingInterval, kMaximumWindowPollingInterval);
    // Comparing with the clamped result detects a change at either end: 0.25 becomes 1 and is
    // logged, 10 stays 10 and is not. The comparison is reliable because NaN has already returned
    // above.
    if (clamped != value) {
        logger.error("Running-application window polling interval %{public}f is outside %{public}f...%{public}f, "
                     "clamping to %{public}f",
                     value, kMinimumWindowPollingInterval, kMaximumWindowPollingInterval, clamped);
    }
    return clamped;
}

std::vector<std::string> GlobalSettings::normalizedDirectMoveDirectories(const std::vector<std::string>& paths) {
    // The set starts empty on each call, so duplicates are found within one list only. The first
    // occurrence is kept, and the result follows the order of the input.
    std::set<std::string> taken;
    std::vector<std::string> result;
    for (const std::string& path : paths) {
        if (auto normalized = normalizedDirectMoveDirectory(path, taken)) {
            result.push_back(std::move(*normalized));
        }
    }
    return result;
}

std::optional<std::string> GlobalSettings::normalizedDirectMoveDirectory(const std::string& path,
                                                                         std::set<std::string>& taken) {
    // Relative and empty paths fail the first test. The second rejects an embedded null character,
    // which a `std::string` can hold but at which C string functions would stop reading.
    if (!path.starts_with('/') || path.find('\0') != std::string::npos) {
        Loggers::storage.error("Ignoring invalid direct-move directory path %{public}s", path);
        return std::nullopt;
    }
    std::string standardized = Url::fileURL(path, DirectoryHint::isDirectory).standardized().path();
    // Duplicates are compared after standardizing, so two spellings with the same standardized
    // path count as one. A duplicate is dropped without a log line, and an accepted path stays in
    // `taken` for the caller's next call.
    if (!taken.insert(standardized).second) {
        return std::nullopt;
    }
    return standardized;
}

GlobalSettings GlobalSettings::decode(KeyedDecoder& decoder) {
    GlobalSettings settings;
    // The readers write separate fields and none reads what another has set, so their order
    // affects only the order of log lines.
    readFlags(decoder, settings);
    readFolderAndEditorValues(decoder, settings);
    readDockValues(decoder, settings);
    readPollingIntervals(decoder, settings);
    return settings;
}

// The keys must match those used by the readers, or a saved setting would come back as its
// default. An out-of-range value is written as it is and repaired at the next reading: a Dock
// polling interval of 0 is stored as 0 and read back as 1.
void GlobalSettings::encode(KeyedEncoder& encoder) const {
    encoder.encode("openAtLogin", openAtLogin);
    encoder.encode("showDockIcon", showDockIcon);
    encoder.encode("fullScreenBehavior", fullScreenBehavior);
    encoder.encode("chooseLargestAppIconImage", chooseLargestAppIconImage);
    encoder.encode("iconSizingDiagnostics", iconSizingDiagnostics);
    encoder.encode("hideAllFileNameExtensions", hideAllFileNameExtensions);
    encoder.encode("folderContentsFilterCaseSensitive", folderContentsFilterCaseSensitive);
    encoder.encode("folderContentsListMaxHeightPercent", folderContentsListMaxHeightPercent);
    encoder.encode("palettesEditorPaletteGap", palettesEditorPaletteGap);
    encoder.encode("directMoveDirectories", directMoveDirectories);
    encoder.encode("excludedRunningApplicationBundleIdentifiers", excludedRunningApplicationBundleIdentifiers);
    encoder.encode("hideMacOSDock", hideMacOSDock);
    encoder.encode("overrideMacOSDockAutoHideDelay", overrideMacOSDockAutoHideDelay);
    encoder.encode("macOSDockAutoHideDelay", macOSDockAutoHideDelay);
    encoder.encode("usePrivateLaunchServicesApplicationMonitoring", usePrivateLaunchServicesApplicationMonitoring);
    encoder.encode("neverShowFullFolder", neverShowFullFolder);
    encoder.encode("neverShowFullTrash", neverShowFullTrash);
    encoder.encode("dockPollingIntervalSeconds", dockPollingIntervalSeconds);
    encoder.encode("minimizedWindowPollingIntervalSeconds", minimizedWindowPollingIntervalSeconds);
    encoder.encode("commandMPassthroughApps", commandMPassthroughApps);
    encoder.encode("runningApplicationWindowPollingInterval", runningApplicationWindowPollingInterval);
}

} // namespace zelmar
