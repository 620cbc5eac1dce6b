/*
 * Turns a palette record to and from its stored form, and works out and edits what the palette
 * shows on a given display. The members inherited from the settings, together with the edge,
 * placements and relative placement, form the base values; an entry in displayConfigurations holds
 * one display's own values, and varyByDisplay decides which attributes those may replace.
 * Resolving goes from the base through displaySettings, takes in the display's entry and comes
 * back through applyDisplaySettings into a copy of the palette. The editing methods rely on that
 * resolution, so they must read resolved values before they change varyByDisplay or the base.
 * Reading finishes with a repair step, and stored entries that could not be read are carried along
 * for the next write.
 */
#include "model/palettes/palette_configuration.h"

#include <algorithm>
#include <span>
#include <tuple>

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/applications/bundle_identifiers.h"
#include "model/palettes/lenient_collections.h"
#include "model/palettes/palette_settings_coding.h"

namespace zelmar {

namespace {

using Group = PaletteSettingsGroup;

// The keys of the palette's own fields; its settings' keys stand in their tables.
namespace keys {
// These texts are the stored form itself: with a changed text, decode would no longer find the
// value in records already written.
constexpr std::string_view id = "id";
constexpr std::string_view name = "name";
constexpr std::string_view schemaVersion = "schemaVersion";
constexpr std::string_view singleDisplayRecordID = "singleDisplayRecordID";
// Version 1 named the palette's one display this way.
constexpr std::string_view displayRecordID = "displayRecordID";
constexpr std::string_view displayMode = "displayMode";
constexpr std::string_view multipleDisplayRecordIDs = "multipleDisplayRecordIDs";
constexpr std::string_view displayConfigurations = "displayConfigurations";
constexpr std::string_view relativePlacement = "relativePlacement";
constexpr std::string_view edge = "edge";
constexpr std::string_view placements = "placements";
} // namespace keys

// A palette writes its display variation among its display fields, the other settings after its
// edge.
static_assert(kPaletteSettingsGroupsInStoredOrder[0] == Group::displayVariation);
// Dropping the first group is right only while that group is the display variation, which encode
// writes by itself earlier; the assertion above guards this. Otherwise one group would be written
// twice and another left out.
constexpr std::span<const Group> kSettingsAfterEdge = std::span(kPaletteSettingsGroupsInStoredOrder).subspan(1);
// They are read in this order, which is the order of their log lines.
constexpr Group kSettingsReadAfterEdge[] = {Group::anchorAndVisibility, Group::layering,
                                            Group::dockConflicts,       Group::menusAndAppearance,
                                            Group::minimizedWindows,    Group::runningApplications,
                                            Group::clickActions,        Group::items};

// Coding ------------------------------------------------------------------------------------------

Uuid decodeDisplayRecordID(const KeyedDecoder& decoder) {
    // A record without a version counts as version 1, so its display is looked up under the older
    // key. A version that is present but of the wrong type is an error, not version 1.
    const std::int64_t version = decoder.decodeIfPresent<std::int64_t>(keys::schemaVersion).value_or(1);
    if (version == 2) {
        return decoder.decode<Uuid>(keys::singleDisplayRecordID);
    }
    if (version == 1) {
        return decoder.decode<Uuid>(keys::displayRecordID);
    }
    // An unknown version fails the whole read instead of falling back, and the error's path points
    // at the version key. A stored 3, for example, ends here even if both display keys are
    // present.
    throw DecodingError::dataCorrupted(CodingLocation(decoder.codingPath(), keys::schemaVersion).path(),
                                       "Unsupported palette schema version " + std::to_string(version));
}

void decodeDisplayConfigurations(const KeyedDecoder& decoder, PaletteConfiguration& palette) {
    // The raw value is taken so that each entry can be decoded, and can fail, by itself. A missing
    // key simply means no overrides.
    const PlistValue* stored = decoder.rawValue(keys::displayConfigurations);
    if (!stored) {
        return;
    }
    const std::string paletteID = palette.id.uuidString();
    const CodingPath path = CodingLocation(decoder.codingPath(), keys::displayConfigurations).path();
    const PlistDictionary* dictionary = stored->asDictionary();
    if (!dictionary) {
        // A value of another type leaves the palette without overrides but does not stop the rest
        // of the record from being read.
        Loggers::storage.error("Could not decode display overrides for palette %{public}s: %{public}@", paletteID,
                               DecodingError::typeMismatch(path, "a dictionary", *stored));
        return;
    }
    for (const auto& [key, value] : *dictionary) {
        const auto display = Uuid::fromString(key);
        if (!display) {
            Loggers::storage.error("Ignoring invalid display override key %{public}s in palette %{public}s", key,
                                   paletteID);
            // The entry keeps its stored key text, since no display can be derived from it; encode
            // hands it back under that same key.
            palette.retainedStoredValues.displayConfigurations.push_back({key, value});
            continue;
        }
        try {
            // The entry is filed under the display's canonical text, not the text found in the
            // record, because every lookup goes through displayKey. If two stored keys name the
            // same display, the later readable one replaces the earlier.
            palette.displayConfigurations.insert_or_assign(
                PaletteConfiguration::displayKey(*display),
                decodeValue<PaletteDisplayConfiguration>(value, CodingLocation(path, key)));
        } catch (const DecodingError& error) {
            Loggers::storage.error("Could not decode palette %{public}s overrides for display %{public}s: %{public}@",
                                   paletteID, display->uuidString(), error);
            // One unreadable entry costs only its own display: the loop goes on, and the raw value
            // waits here for the next write.
            palette.retainedStoredValues.displayConfigurations.push_back({key, value});
        }
    }
}

void decodePlacements(const KeyedDecoder& decoder, PaletteConfiguration& palette) {
    // The lambda turns each stored key into a ResolutionKey. Readable entries and unreadable ones
    // come back separately, the latter to be written again by encode.
    auto placements = decodeEntriesSkippingUnreadable<ResolutionKey, PalettePlacement>(
        decoder, keys::placements, "PalettePlacement", [](const std::string& key) { return ResolutionKey::make(key); });
    palette.retainedStoredValues.placements = std::move(placements.unreadable);
    palette.placements = std::move(placements.entries);
}

// The rules a palette keeps that its stored form may break: bundle identifiers normalized, the
// option-click action one of the two it allows, item identifiers unique and the sections within
// the sections of the items.
void repairAfterReading(PaletteConfiguration& palette) {
    // The three lists are rewritten in place through pointers, so a new bundle identifier list
    // must be added here to be normalized on reading.
    for (std::vector<std::string>* identifiers :
         {&palette.hideNotificationBadgesForBundleIdentifiers, &palette.includedRunningApplicationBundleIdentifiers,
          &palette.excludedRunningApplicationBundleIdentifiers}) {
        *identifiers = normalizedBundleIdentifiers(*identifiers);
    }
    using Action = RunningApplicationClickAction;
    // Any value other than hideOthers becomes hidePrevious, so a stored action that is valid
    // elsewhere but not allowed for the option-click does not survive reading.
    if (palette.runningApplicationOptionModifierAction != Action::hideOthers) {
        palette.runningApplicationOptionModifierAction = Action::hidePrevious;
    }
    palette.clampSectionsToItems();
}

// The stored entries kept aside whose display a readable entry does not hold now.
RetainedEntries retainedDisplayEntries(const PaletteConfiguration& palette) {
    // Leaving out the entries that now have a readable counterpart lets a newer override win over
    // the unreadable value kept from reading. Suppose display A's entry was unreadable and A has
    // since been given a fresh one: only the fresh one is written. Entries whose key is no display
    // identifier have no counterpart and stay.
    RetainedEntries entries;
    for (const RetainedEntry& entry : palette.retainedStoredValues.displayConfigurations) {
        const auto display = Uuid::fromString(entry.key);
        if (!display || !palette.displayConfigurations.contains(PaletteConfiguration::displayKey(*display))) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// Equality ----------------------------------------------------------------------------------------

// The palette's own fields but the name, which compares canonically. A new field must be added
// here, or the store would not notice its changes; the size check below catches most additions.
auto ownFieldsButName(const PaletteConfiguration& c) {
    // std::tie builds a tuple of references, so nothing is copied, and the result must not outlive
    // the palette passed in.
    return std::tie(c.id, c.schemaVersion, c.singleDisplayRecordID, c.displayMode, c.multipleDisplayRecordIDs,
                    c.displayConfigurations, c.relativePlacement, c.edge, c.placements, c.retainedStoredValues);
}

// The number is the size this struct adds to its base. A small field that fits into existing
// padding leaves the size unchanged, so a passing check does not prove that the tuple above is
// complete. After adding a field, extend the tuple first and then adjust the number.
static_assert(sizeof(PaletteConfiguration) == sizeof(PaletteSettings) + 456,
              "a field of PaletteConfiguration is missing from its equality");

// Display resolution ------------------------------------------------------------------------------

bool contains(const PaletteDisplayAttributes& attributes, PaletteDisplayAttribute attribute) {
    return attributes.contains(attribute);
}

// Inverts the field-to-attribute mapping by testing every known field, so a field newly mapped to
// an attribute is picked up here without a change.
std::vector<PaletteDisplayField> fieldsOf(PaletteDisplayAttribute group) {
    std::vector<PaletteDisplayField> fields;
    for (const auto& entry : rawValueCases<PaletteDisplayField>()) {
        if (attribute(entry.value) == group) {
            fields.push_back(entry.value);
        }
    }
    return fields;
}

// Works on its own copy: a delay of -5 becomes 0, one of 200 stays, and the caller's settings are
// untouched.
PaletteDisplaySettings withTimingsNotBelowZero(PaletteDisplaySettings settings) {
    settings.autoHideDelayMilliseconds = std::max<std::int64_t>(settings.autoHideDelayMilliseconds, 0);
    settings.autoHideAnimationMilliseconds = std::max<std::int64_t>(settings.autoHideAnimationMilliseconds, 0);
    return settings;
}

// Merging edits -----------------------------------------------------------------------------------

PaletteDisplaySettings withoutPlacements(PaletteDisplaySettings settings, bool positionShared) {
    // While the position is shared, fixed placements belong to single displays and not to the
    // base. Clearing them keeps a difference in placements alone from counting as an edit of the
    // shared position.
    if (positionShared) {
        settings.position.placements.clear();
    }
    return settings;
}

// Takes `field` of `values` into `entry` as a shared value: no longer overridden there.
void takeSharedValue(PaletteDisplayConfiguration& entry, PaletteDisplayField field,
                     const PaletteDisplaySettings& values) {
    // The value is copied as well as unmarked, so the entry does not hold on to an outdated value
    // for a field it no longer overrides. A remembered shared position goes too, as it was
    // recorded for the position being replaced.
    entry.overriddenFields.erase(field);
    entry.overrides.copyField(field, values);
    if (field == PaletteDisplayField::position) {
        entry.sharedPosition.reset();
    }
}

} // namespace

std::string truncatedPaletteName(std::string_view name) {
    return graphemePrefix(name, kPaletteNameLimit);
}

// The display is entered both as the single display and in the set of several, so switching the
// display mode later starts from the same display.
PaletteConfiguration PaletteConfiguration::makeNew(std::string_view name, const Uuid& displayRecordID) {
    PaletteConfiguration palette;
    palette.id = Uuid::random();
    palette.name = truncatedPaletteName(name);
    palette.singleDisplayRecordID = displayRecordID;
    palette.multipleDisplayRecordIDs = {displayRecordID};
    palette.appearance = PaletteAppearance::defaultPreset();
    return palette;
}

// Fields are read in a needed order. The identifier comes first because later steps pass it along
// with each value, and the single display comes before the set of displays, whose fallback is
// built from it. The schema version is only checked, not copied: the member keeps its initial
// value, the current version, so an older record is upgraded by being read.
PaletteConfiguration PaletteConfiguration::decode(KeyedDecoder& decoder) {
    PaletteConfiguration palette;
    palette.id = decoder.decode<Uuid>(keys::id);
    palette.name = truncatedPaletteName(decoder.decode<std::string>(keys::name));
    palette.singleDisplayRecordID = decodeDisplayRecordID(decoder);
    const Uuid& id = palette.id;
    RetainedStoredValues& retained = palette.retainedStoredValues;
    palette.multipleDisplayRecordIDs =
        decodePaletteValue(decoder, keys::multipleDisplayRecordIDs, std::set<Uuid>{palette.singleDisplayRecordID}, id);
    palette.displayMode = decodePaletteValue(decoder, keys::displayMode, palette.displayMode, id);
    decodePaletteSettings(Group::displayVariation, decoder, palette, retained, id);
    palette.relativePlacement = decodePaletteValue(decoder, keys::relativePlacement, palette.relativePlacement, id);
    decodeDisplayConfigurations(decoder, palette);
    palette.edge = readFieldOr(decoder, keys::edge, palette.edge);
    for (const Group group : kSettingsReadAfterEdge) {
        decodePaletteSettings(group, decoder, palette, retained, id);
    }
    decodePlacements(decoder, palette);
    // The repair must come last, since it works on the items, sections and identifier lists that
    // the loop above fills in.
    repairAfterReading(palette);
    return palette;
}

// Writes the current version constant and the matching display key together, whatever the record
// was read from; decode picks the key by the version, so the two must change as a pair.
void PaletteConfiguration::encode(KeyedEncoder& encoder) const {
    encoder.encode(keys::id, id);
    encoder.encode(keys::name, name);
    encoder.encode(keys::schemaVersion, kPaletteSchemaVersion);
    encoder.encode(keys::singleDisplayRecordID, singleDisplayRecordID);
    encoder.encode(keys::displayMode, displayMode);
    encoder.encode(keys::multipleDisplayRecordIDs, multipleDisplayRecordIDs);
    encodeSettings(Group::displayVariation, *this, encoder, &retainedStoredValues);
    // Overrides are combined with the entries set aside on reading, after those whose display has
    // gained a readable entry are filtered out.
    encodeRestoringRetained(encoder, keys::displayConfigurations, displayConfigurations, retainedDisplayEntries(*this));
    encoder.encodeIfPresent(keys::relativePlacement, relativePlacement);
    encoder.encode(keys::edge, edge);
    for (const Group group : kSettingsAfterEdge) {
        encodeSettings(group, *this, encoder, &retainedStoredValues);
    }
    encodeRestoringRetained(encoder, keys::placements, placements, retainedStoredValues.placements);
}

bool PaletteConfiguration::operator==(const PaletteConfiguration& other) const {
    // The plain comparison is tried first, so the Unicode comparison runs only for names whose
    // bytes differ. The casts to the base are needed: comparing the objects uncast would call this
    // same operator again without end.
    return (name == other.name || canonicallyEqual(name, other.name)) &&
           ownFieldsButName(*this) == ownFieldsButName(other) &&
           static_cast<const PaletteSettings&>(*this) == static_cast<const PaletteSettings&>(other);
}

// Every display is answered with an empty set, because the record does not know which displays
// exist. Callers must treat that as a case of its own, as setVaryByDisplay does with its known
// displays. An empty set in multiple mode falls back to the single display, so that mode yields at
// least one.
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

// Collects the base values only, with no display's overrides. Together with applyDisplaySettings
// it forms a round trip: a display field missing from either of the two would be lost when
// overrides are resolved or edits merged.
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

// The writing half of the pair also enforces limits: sizes and amounts pass through the
// appearance's ranges and setters, and negative times become 0. Values that go through
// displaySettings and back may therefore come out adjusted.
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

// Returns a copy in which the base members hold what the given display shows; the palette itself
// is unchanged. The settings are applied even when the display has no entry, so the limits of
// applyDisplaySettings hold for the result in both cases.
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
        // The base's fixed placements are dropped when a relative placement exists and this
        // display has no position of its own, leaving the relative placement to decide.
        if (!overridesPosition && relativePlacement) {
            resolved.placements.clear();
        }
    } else {
        // With a shared position, fixed placements come only from what this display remembers, and
        // only while that still applies; the base's own placements are not used.
        const auto shared = sharedPositionForDisplay(displayRecordID);
        resolved.placements = shared ? shared->placements : PalettePlacements{};
    }
    return resolved;
}

std::optional<PalettePositionSettings>
PaletteConfiguration::sharedPositionForDisplay(const Uuid& displayRecordID) const {
    // A remembered shared position has no meaning while the position varies, because the display's
    // override then decides.
    if (contains(varyByDisplay, PaletteDisplayAttribute::position)) {
        return std::nullopt;
    }
    const auto entry = displayConfigurations.find(displayKey(displayRecordID));
    if (entry == displayConfigurations.end() || !entry->second.sharedPosition) {
        return std::nullopt;
    }
    const auto& shared = *entry->second.sharedPosition;
    // The remembered position counts only while the palette has the edge and relative placement it
    // was recorded with. If it was recorded at the bottom edge and the palette moves to another
    // edge, nothing is returned; back at the bottom with the same relative placement, it applies
    // again, provided it was not reset in between.
    if (shared.position.edge != edge || shared.sourceRelativePlacement != relativePlacement) {
        return std::nullopt;
    }
    return shared.position;
}

void PaletteConfiguration::seedDisplayConfiguration(const Uuid& target, const Uuid& source) {
    const std::string key = displayKey(target);
    // An existing entry is left alone, so a display that was hidden and is shown again keeps its
    // earlier values.
    if (displayConfigurations.contains(key)) {
        return;
    }
    PaletteDisplaySettings values = resolvedForDisplay(source).displaySettings();
    // Fixed placements are not carried over to a different display; the new entry takes the
    // source's other display values.
    if (target != source) {
        values.position.placements.clear();
    }
    displayConfigurations.emplace(key, PaletteDisplayConfiguration::withOverriddenAttributes(values, varyByDisplay));
}

void PaletteConfiguration::setDisplayIncluded(DisplayAssignment assignment, const Uuid& displayRecordID,
                                              const Uuid& source) {
    // The source is put into the set in both branches, so the set is not empty after either. With
    // {A} and source A, showing B gives {A, B} and hiding B gives {A} again, while hiding A itself
    // changes nothing. Hiding leaves the display's entry in place, and the display mode is not
    // touched here.
    if (assignment == DisplayAssignment::shown) {
        seedDisplayConfiguration(displayRecordID, source);
        multipleDisplayRecordIDs.insert(displayRecordID);
        multipleDisplayRecordIDs.insert(source);
    } else if (displayRecordID != source) {
        multipleDisplayRecordIDs.erase(displayRecordID);
        multipleDisplayRecordIDs.insert(source);
    }
}

// Takes effect only in multiple mode with at least two displays: the single mode yields one target
// and the every-display mode none, so both return early. The last display thus cannot be removed.
// With {A, B} and A as the single display, removing A makes B the single display.
void PaletteConfiguration::removeDisplay(const Uuid& displayRecordID) {
    const std::set<Uuid> targets = targetDisplayRecordIDs();
    if (!targets.contains(displayRecordID) || targets.size() < 2) {
        return;
    }
    multipleDisplayRecordIDs.erase(displayRecordID);
    if (singleDisplayRecordID == displayRecordID && !multipleDisplayRecordIDs.empty()) {
        // Identifiers order as their canonical texts do.
        singleDisplayRecordID = *multipleDisplayRecordIDs.begin();
    }
}

void PaletteConfiguration::setVaryByDisplay(DisplayVariation variation, PaletteDisplayAttribute attribute,
                                            const Uuid& source, const std::set<Uuid>& knownDisplayRecordIDs) {
    const bool varies = variation == DisplayVariation::variesByDisplay;
    // A call that changes nothing must return before the reset below, or it would wipe the
    // remembered shared positions.
    if (contains(varyByDisplay, attribute) == varies) {
        return;
    }
    if (attribute == PaletteDisplayAttribute::position) {
        // Remembered shared positions are dropped in either direction, since they describe a
        // sharing state that ends or begins anew here.
        for (auto& [key, entry] : displayConfigurations) {
            entry.sharedPosition.reset();
        }
    }
    if (varies) {
        varyByDisplay.insert(attribute);
        return;
    }

    // The source's values are resolved while the attribute still varies; after the erase at the
    // end, its own override would no longer be taken into account.
    const PaletteDisplaySettings sourceValues = resolvedForDisplay(source).displaySettings();
    const std::vector<PaletteDisplayField> fields = fieldsOf(attribute);

    // The displays to remember are gathered from the set of several, the existing entries, those
    // shown now, the single display and the source; being a set, it handles each only once.
    std::set<Uuid> displays = multipleDisplayRecordIDs;
    for (const auto& [key, entry] : displayConfigurations) {
        if (const auto display = Uuid::fromString(key)) {
            displays.insert(*display);
        }
    }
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
        // The entry is a copy, and displayConfigurations stays unchanged until the loop is done,
        // so each display is resolved from the same state.
        PaletteDisplayConfiguration entry =
            existing != displayConfigurations.end()
                ? existing->second
                : PaletteDisplayConfiguration::withOverriddenAttributes(own, varyByDisplay);
        for (const PaletteDisplayField field : fields) {
            // The insertion succeeds only for a field not yet overridden, so an existing override
            // keeps its value. Take a field worth 200 on A by its override and 500 on B from the
            // base, with A as source: A's entry keeps 200, B's entry gains 500, and the base
            // becomes 200 below.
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
        // The source's fixed placements must not become everyone's, so a newly shared position
        // keeps only its edge and relative placement.
        values.position.placements.clear();
    }
    applyDisplaySettings(values);
    varyByDisplay.erase(attribute);
}

// Changes the base and the value in each entry but not the override marks. A display that
// overrides visibility and one that follows the base therefore end up showing the same, whether or
// not visibility varies.
void PaletteConfiguration::setVisibilityOnAllDisplays(PaletteVisibility newVisibility) {
    visibility = newVisibility;
    for (auto& [key, entry] : displayConfigurations) {
        entry.overrides.visibility = newVisibility;
    }
}

// A three-way merge into this palette: only what differs between baseline and edited is taken, so
// changes this palette received in the meantime survive where the edit did not touch them. Which
// fields are shared is decided by this palette's varyByDisplay, not by that of the other two.
void PaletteConfiguration::mergingEdits(const PaletteConfiguration& baseline, const PaletteConfiguration& edited,
                                        const Uuid& displayRecordID) {
    if (baseline.name != edited.name) {
        name = truncatedPaletteName(edited.name);
    }
    if (baseline.items != edited.items) {
        items = edited.items;
        // The item list is replaced as a whole, so the sections must be fitted to its new length
        // at once.
        clampSectionsToItems();
    }
    mergeSharedEdits(baseline, edited);
    appearance.mergeSharedEdits(baseline.appearance, edited.appearance);

    const bool positionShared = !varyByDisplay.contains(PaletteDisplayAttribute::position);
    const PaletteDisplaySettings before = withoutPlacements(baseline.displaySettings(), positionShared);
    PaletteDisplaySettings after = withoutPlacements(edited.displaySettings(), positionShared);
    // Negative times are raised to 0 before comparing, so an edit from 0 to -5 counts as no
    // change.
    after.autoHideDelayMilliseconds = std::max<std::int64_t>(after.autoHideDelayMilliseconds, 0);
    after.autoHideAnimationMilliseconds = std::max<std::int64_t>(after.autoHideAnimationMilliseconds, 0);
    // Because own is written back at the end, clearing its placements here also empties the base's
    // fixed placements while the position is shared.
    PaletteDisplaySettings own = withoutPlacements(displaySettings(), positionShared);

    const std::string key = displayKey(displayRecordID);
    const auto existing = displayConfigurations.find(key);
    // This is a working copy that replaces the stored entry at the end, so changes meant for this
    // display must be made to it as well as to the map.
    PaletteDisplayConfiguration entry = existing != displayConfigurations.end()
                                            ? existing->second
                                            : PaletteDisplayConfiguration::withOverriddenAttributes(own, varyByDisplay);

    for (const auto& [field, text] : rawValueCases<PaletteDisplayField>()) {
        if (!before.differs(field, after)) {
            continue;
        }
        // A varying field goes to this display alone. If the edit takes a delay from 200 to 300,
        // only this entry gets 300 and the mark; were the field shared, the base and all entries
        // would take 300 and lose the mark.
        if (varyByDisplay.contains(attribute(field))) {
            entry.overrides.copyField(field, after);
            entry.overriddenFields.insert(field);
            continue;
        }
        // If the base already has the edited value there is nothing to spread, and the values
        // other displays remember for this field are left as they are.
        if (!own.differs(field, after)) {
            continue;
        }
        own.copyField(field, after);
        for (auto& [otherKey, other] : displayConfigurations) {
            takeSharedValue(other, field, own);
        }
        // The copy needs the same treatment as the entries in the map, or storing it below would
        // bring the old value and its mark back.
        takeSharedValue(entry, field, own);
    }
    applyDisplaySettings(own);
    // The entry is stored even if no field changed, so after a merge this display always has one.
    displayConfigurations.insert_or_assign(key, std::move(entry));
}

} // namespace zelmar
