/*
 * Works out on which displays a palette appears and which settings it takes on each. The palette's
 * own fields are the base values, displayConfigurations holds the values of single displays, and
 * varyByDisplay says which groups of settings may differ. displaySettings and applyDisplaySettings
 * convert between the fields and one settings value, and resolvedForDisplay combines them into a
 * palette for one display. setVaryByDisplay depends on that resolution, so it computes what the
 * displays show before it changes the shared state.
 */
#include <algorithm>

#include "model/palettes/palette_configuration.h"

namespace zelmar {

namespace {

bool contains(const PaletteDisplayAttributes& attributes, PaletteDisplayAttribute attribute) {
    return attributes.contains(attribute);
}

// Goes through all field cases and keeps those that belong to the group, so a new field is picked
// up here as soon as its attribute is defined.
std::vector<PaletteDisplayField> fieldsOf(PaletteDisplayAttribute group) {
    std::vector<PaletteDisplayField> fields;
    for (const auto& entry : rawValueCases<PaletteDisplayField>()) {
        if (attribute(entry.value) == group) {
            fields.push_back(entry.value);
        }
    }
    return fields;
}

// Takes a copy and raises negative timings to zero: -50 becomes 0, while 200 stays 200.
PaletteDisplaySettings withTimingsNotBelowZero(PaletteDisplaySettings settings) {
    settings.autoHideDelayMilliseconds = std::max<std::int64_t>(settings.autoHideDelayMilliseconds, 0);
    settings.autoHideAnimationMilliseconds = std::max<std::int64_t>(settings.autoHideAnimationMilliseconds, 0);
    return settings;
}

} // namespace

// In everyDisplay mode the empty result means that there is no fixed list, not that the palette
// appears nowhere, so callers have to look at the mode as well. The other two modes give at least
// one display.
std::set<Uuid> PaletteConfiguration::targetDisplayRecordIDs() const {
    switch (displayMode) {
    case PaletteDisplayMode::thisDisplay:
        return {singleDisplayRecordID};
    case PaletteDisplayMode::multipleDisplays:
        return multipleDisplayRecordIDs.empty() ? std::set<Uuid>{singleDisplayRecordID} : multipleDisplayRecordIDs;
    case PaletteDisplayMode::everyDisplay:
        break;
    }
    return {};
}

// Copies the fields as they are, without limits. It must cover the same fields as
// applyDisplaySettings; one handled on a single side would be lost or go stale when settings are
// read, changed and applied.
PaletteDisplaySettings PaletteConfiguration::displaySettings() const {
    PaletteDisplaySettings settings;
    settings.position = PalettePositionSettings{edge, placements, relativePlacement};
    settings.anchor = anchor;
    settings.iconSize = appearance.iconSize;
    settings.iconPadding = appearance.iconPadding;
    settings.iconSpacing = appearance.iconSpacing;
    settings.endPaddingPercent = appearance.endPaddingPercent;
    settings.paddingAndSpacingTrackIconSize = appearance.paddingAndSpacingTrackIconSize;
    settings.visibility = visibility;
    settings.autoHideDelayMilliseconds = autoHideDelayMilliseconds;
    settings.autoHideAnimationMilliseconds = autoHideAnimationMilliseconds;
    settings.layer = layer;
    settings.material = appearance.material;
    settings.glassTintColor = appearance.glassTintColor;
    settings.liquidGlassOverrideEnabled = appearance.liquidGlassOverrideEnabled;
    settings.liquidGlassOverrideAmount = appearance.liquidGlassOverrideAmount;
    return settings;
}

// Unlike displaySettings, this brings sizes, percentages and timings into range. Reading the
// settings and applying them unchanged can therefore still alter a palette that held a value out
// of range.
void PaletteConfiguration::applyDisplaySettings(const PaletteDisplaySettings& settings) {
    edge = settings.position.edge;
    placements = settings.position.placements;
    relativePlacement = settings.position.relativePlacement;
    anchor = settings.anchor;
    appearance.iconSize = PaletteAppearance::iconSizeRange(settings.iconSize);
    appearance.setIconPadding(settings.iconPadding);
    appearance.setIconSpacing(settings.iconSpacing);
    appearance.endPaddingPercent = PaletteAppearance::endPaddingPercentRange(settings.endPaddingPercent);
    appearance.paddingAndSpacingTrackIconSize = settings.paddingAndSpacingTrackIconSize;
    visibility = settings.visibility;
    autoHideDelayMilliseconds = std::max<std::int64_t>(settings.autoHideDelayMilliseconds, 0);
    autoHideAnimationMilliseconds = std::max<std::int64_t>(settings.autoHideAnimationMilliseconds, 0);
    layer = settings.layer;
    appearance.material = settings.material;
    appearance.glassTintColor = settings.glassTintColor;
    appearance.liquidGlassOverrideEnabled = settings.liquidGlassOverrideEnabled;
    appearance.liquidGlassOverrideAmount =
        PaletteAppearance::liquidGlassOverrideAmountRange(settings.liquidGlassOverrideAmount);
}

// Works on a copy and leaves this palette as it is. Base values pass through applyDisplaySettings
// even when the display has no entry, so the same limits hold in both cases.
PaletteConfiguration PaletteConfiguration::resolvedForDisplay(const Uuid& displayRecordID) const {
    PaletteConfiguration resolved = *this;
    const PaletteDisplaySettings base = displaySettings();
    const auto entry = displayConfigurations.find(displayKey(displayRecordID));
    const bool hasEntry = entry != displayConfigurations.end();
    resolved.applyDisplaySettings(hasEntry ? base.applyingOverrides(entry->second, varyByDisplay) : base);
    resolved.singleDisplayRecordID = displayRecordID;
    if (contains(varyByDisplay, PaletteDisplayAttribute::position)) {
        const bool overridesPosition =
            hasEntry && entry->second.overriddenFields.contains(PaletteDisplayField::position);
        // With a relative placement and no position override for this display, the palette's own
        // placements are dropped from the result.
        if (!overridesPosition && relativePlacement) {
            resolved.placements.clear();
        }
    } else {
        // With a shared position, the placements come from what was remembered for this display,
        // or are empty if nothing usable was. The palette's own placements are not used here.
        const auto shared = sharedPositionForDisplay(displayRecordID);
        resolved.placements = shared ? shared->placements : PalettePlacements{};
    }
    return resolved;
}

std::optional<PalettePositionSettings>
PaletteConfiguration::sharedPositionForDisplay(const Uuid& displayRecordID) const {
    if (contains(varyByDisplay, PaletteDisplayAttribute::position)) {
        return std::nullopt;
    }
    const auto entry = displayConfigurations.find(displayKey(displayRecordID));
    if (entry == displayConfigurations.end() || !entry->second.sharedPosition) {
        return std::nullopt;
    }
    const auto& shared = *entry->second.sharedPosition;
    // A remembered position counts only while the palette still has the edge and relative
    // placement it was saved with. One saved for the bottom edge yields nothing once the palette
    // moves to another edge.
    if (shared.position.edge != edge || shared.sourceRelativePlacement != relativePlacement) {
        return std::nullopt;
    }
    return shared.position;
}

void PaletteConfiguration::seedDisplayConfiguration(const Uuid& target, const Uuid& source) {
    const std::string key = displayKey(target);
    // An existing entry is left alone, so a display that was excluded and is included again gets
    // its earlier overrides back.
    if (displayConfigurations.contains(key)) {
        return;
    }
    PaletteDisplaySettings values = resolvedForDisplay(source).displaySettings();
    // Placements belong to the display they were made on, so another target takes over the
    // remaining settings but starts without them.
    if (target != source) {
        values.position.placements.clear();
    }
    displayConfigurations.emplace(key, PaletteDisplayConfiguration::withOverriddenAttributes(values, varyByDisplay));
}

// The source stays chosen whatever is asked: both changing branches insert it, and a request to
// exclude the source itself does nothing. Excluding another display removes it from the set but
// keeps its entry in displayConfigurations.
void PaletteConfiguration::setDisplayIncluded(bool included, const Uuid& displayRecordID, const Uuid& source) {
    if (included) {
        seedDisplayConfiguration(displayRecordID, source);
        multipleDisplayRecordIDs.insert(displayRecordID);
        multipleDisplayRecordIDs.insert(source);
    } else if (displayRecordID != source) {
        multipleDisplayRecordIDs.erase(displayRecordID);
        multipleDisplayRecordIDs.insert(source);
    }
}

void PaletteConfiguration::removeDisplay(const Uuid& displayRecordID) {
    const std::set<Uuid> targets = targetDisplayRecordIDs();
    // The last target cannot be removed. The check also ends the call in thisDisplay mode, which
    // has one target, and in everyDisplay mode, whose target set is empty.
    if (!targets.contains(displayRecordID) || targets.size() < 2) {
        return;
    }
    multipleDisplayRecordIDs.erase(displayRecordID);
    if (singleDisplayRecordID == displayRecordID && !multipleDisplayRecordIDs.empty()) {
        // Identifiers order as their canonical texts do.
        singleDisplayRecordID = *multipleDisplayRecordIDs.begin();
    }
}

// Turning an attribute on only records it. Turning it off first stores what each display shows,
// then gives the palette the values of `source` as the shared ones.
void PaletteConfiguration::setVaryByDisplay(bool enabled, PaletteDisplayAttribute attribute, const Uuid& source,
                                            const std::set<Uuid>& knownDisplayRecordIDs) {
    if (contains(varyByDisplay, attribute) == enabled) {
        return;
    }
    // Remembered shared positions are dropped in either direction, since they hold only for the
    // period in which the position was shared.
    if (attribute == PaletteDisplayAttribute::position) {
        for (auto& [key, entry] : displayConfigurations) {
            entry.sharedPosition.reset();
        }
    }
    if (enabled) {
        varyByDisplay.insert(attribute);
        return;
    }

    const PaletteDisplaySettings sourceValues = resolvedForDisplay(source).displaySettings();
    const std::vector<PaletteDisplayField> fields = fieldsOf(attribute);

    // Gathers the chosen displays, those with entries, those shown now, the single one and the
    // source. The set absorbs repeats.
    std::set<Uuid> displays = multipleDisplayRecordIDs;
    for (const auto& [key, entry] : displayConfigurations) {
        if (const auto display = Uuid::fromString(key)) {
            displays.insert(*display);
        }
    }
    // targetDisplayRecordIDs is empty in everyDisplay mode, so the caller's known displays stand
    // in for it.
    const std::set<Uuid> shown =
        displayMode == PaletteDisplayMode::everyDisplay ? knownDisplayRecordIDs : targetDisplayRecordIDs();
    displays.insert(shown.begin(), shown.end());
    displays.insert(singleDisplayRecordID);
    displays.insert(source);

    // Every display remembers the values it showed, computed while the attribute still varies.
    std::map<std::string, PaletteDisplayConfiguration> remembered;
    for (const Uuid& display : displays) {
        const PaletteDisplaySettings own = withTimingsNotBelowZero(resolvedForDisplay(display).displaySettings());
        const std::string key = displayKey(display);
        const auto existing = displayConfigurations.find(key);
        PaletteDisplayConfiguration entry =
            existing != displayConfigurations.end()
                ? existing->second
                : PaletteDisplayConfiguration::withOverriddenAttributes(own, varyByDisplay);
        for (const PaletteDisplayField field : fields) {
            // insert tells whether the field was new to the entry. A value the display already
            // overrides is kept; otherwise the value it showed is copied in.
            if (entry.overriddenFields.insert(field).second) {
                entry.overrides.copyField(field, own);
            }
        }
        remembered.insert_or_assign(key, std::move(entry));
    }
    for (auto& [key, entry] : remembered) {
        displayConfigurations.insert_or_assign(key, std::move(entry));
    }

    PaletteDisplaySettings values = displaySettings();
    for (const PaletteDisplayField field : fields) {
        values.copyField(field, sourceValues);
    }
    if (attribute == PaletteDisplayAttribute::position) {
        // Each display's placements now live in its remembered entry, so the shared base starts
        // with none.
        values.position.placements.clear();
    }
    applyDisplaySettings(values);
    // Comes after all resolving, which needs the attribute to count as varying still.
    varyByDisplay.erase(attribute);
}

// Sets the base and each entry's value but leaves overriddenFields alone, so displays without an
// override go on following the base.
void PaletteConfiguration::setVisibilityOnAllDisplays(PaletteVisibility newVisibility) {
    visibility = newVisibility;
    for (auto& [key, entry] : displayConfigurations) {
        entry.overrides.visibility = newVisibility;
    }
}

} // namespace zelmar
