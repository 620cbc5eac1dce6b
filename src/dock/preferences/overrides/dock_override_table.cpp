#include "dock/preferences/overrides/dock_override_table.h"

#include <algorithm>

namespace zelmar {

namespace {

PreferenceOverride makeOverride(std::string key, std::optional<PlistValue> value, std::string recoveryKey,
                                CleanupPolicy cleanup, bool reload) {
    return PreferenceOverride{std::move(key), std::move(value), std::move(recoveryKey), cleanup, reload};
}

} // namespace

const std::vector<PreferenceOverride>& managedDockOverrides() {
    static const std::vector<PreferenceOverride> overrides{
        makeOverride("autohide", PlistValue(true), "savedMacOSDockAutoHide", CleanupPolicy::restoreOriginal, true),
        makeOverride("no-bouncing", PlistValue(true), "savedMacOSDockNoBouncing", CleanupPolicy::restoreOriginal,
                     false),
        makeOverride("orientation", std::nullopt, "savedMacOSDockReservationOrientation",
                     CleanupPolicy::restoreOriginal, true),
        makeOverride("tilesize", std::nullopt, "savedMacOSDockReservationTileSize", CleanupPolicy::restoreOriginal,
                     true),
        makeOverride("magnification", PlistValue(false), "savedMacOSDockReservationMagnification",
                     CleanupPolicy::restoreOriginal, true),
        makeOverride(std::string(kDockTimingKey), PlistValue(0.0), "savedMacOSDockAutoHideTimeModifier",
                     CleanupPolicy::restoreOriginal, true),
        makeOverride("autohide-delay", std::nullopt, "lastAppliedMacOSDockAutoHideDelay", CleanupPolicy::resetToDefault,
                     true),
    };
    return overrides;
}

const PreferenceOverride& dockOverrideForKey(const std::string& key) {
    const std::vector<PreferenceOverride>& overrides = managedDockOverrides();
    return *std::find_if(overrides.begin(), overrides.end(),
                         [&](const PreferenceOverride& override) { return override.key == key; });
}

const std::vector<std::string>& dockHidingKeys() {
    static const std::vector<std::string> keys{"autohide", "no-bouncing"};
    return keys;
}

const std::vector<std::string>& dockReservationKeys() {
    static const std::vector<std::string> keys{"orientation", "tilesize", "magnification"};
    return keys;
}

} // namespace zelmar
