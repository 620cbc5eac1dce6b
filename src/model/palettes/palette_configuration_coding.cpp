/*
 * Converts a PaletteConfiguration to and from its keyed stored form. Decoding reads the id, name
 * and display record first, then fills the remaining fields group by group, with a fallback for
 * each value that is absent. List elements and map entries that cannot be read go into
 * retainedStoredValues, and encoding hands them back for merging, so that loading and saving a
 * palette need not lose them. The items are decoded in the last step because section numbers read
 * earlier are clamped against them.
 */
#include <algorithm>

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/applications/bundle_identifiers.h"
#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"
#include "model/palettes/palette_configuration.h"
#include "model/placement/auto_hide_timing.h"
#include "model/placement/stored_field_reading.h"

namespace zelmar {

namespace {

using Strings = std::vector<std::string>;

// Reads one field with a logged fallback: absent takes `fallback` silently, an unreadable value
// takes it with a line naming the key and the palette.
template <typename T>
T decodePaletteField(const KeyedDecoder& decoder, std::string_view key, T fallback, const Uuid& paletteID) {
    // The result has two layers: the outer one holds an error when the stored value could not be
    // read, and the inner one is empty when the key is absent. Only the outer failure reaches the
    // log.
    auto read = readField<T>(decoder, key);
    if (!read) {
        Loggers::storage.error("Could not decode %{public}s for palette %{public}s: %{public}@", key,
                               paletteID.uuidString(), read.error());
        return fallback;
    }
    // The double dereference goes through the result and then the optional inside it. When T is
    // itself an optional, has_value still asks whether the key was present, not whether T holds
    // something. Both arms move, since `read` and `fallback` are local to this call.
    return read->has_value() ? std::move(**read) : std::move(fallback);
}

// The schema version picks the key that names the display: 2 reads singleDisplayRecordID and 1
// reads displayRecordID. Any other number, such as 0 or 3, throws. decode does not catch that, so
// the whole palette fails instead of being read under a layout that may not fit.
Uuid decodeDisplayRecordID(const KeyedDecoder& decoder) {
    // A record without a version counts as version 1, so its display is looked up under
    // displayRecordID.
    const std::int64_t version = decoder.decodeIfPresent<std::int64_t>("schemaVersion").value_or(1);
    if (version == 2) {
        return decoder.decode<Uuid>("singleDisplayRecordID");
    }
    if (version == 1) {
        return decoder.decode<Uuid>("displayRecordID");
    }
    throw DecodingError::dataCorrupted(CodingLocation(decoder.codingPath(), "schemaVersion").path(),
                                       "Unsupported palette schema version " + std::to_string(version));
}

// Reads the per-display overrides one entry at a time, so an unreadable entry costs only itself.
// An entry with a bad key or a bad value is logged and kept aside with its raw value, to be
// written back by encode. The palette's id must already be set, because the log lines name it.
void decodeDisplayConfigurations(const KeyedDecoder& decoder, PaletteConfiguration& palette) {
    const PlistValue* stored = decoder.rawValue("displayConfigurations");
    if (!stored) {
        return;
    }
    const std::string paletteID = palette.id.uuidString();
    const CodingPath path = CodingLocation(decoder.codingPath(), "displayConfigurations").path();
    const PlistDictionary* dictionary = stored->asDictionary();
    // A missing key returns silently above, but a value of another type is logged. It is not kept
    // aside, since there are no entries to keep, and the palette continues without overrides from
    // the record.
    if (!dictionary) {
        Loggers::storage.error("Could not decode display overrides for palette %{public}s: %{public}@", paletteID,
                               DecodingError::typeMismatch(path, "a dictionary", *stored));
        return;
    }
    for (const auto& [key, value] : *dictionary) {
        const auto display = Uuid::fromString(key);
        if (!display) {
            Loggers::storage.error("Ignoring invalid display override key %{public}s in palette %{public}s", key,
                                   paletteID);
            // The key is kept with its stored spelling, as it cannot be turned into a display
            // identifier.
            palette.retainedStoredValues.displayConfigurations.push_back({key, value});
            continue;
        }
        try {
            // The key is rebuilt with displayKey, so the map uses the same form that the lookups
            // by display build. If two stored keys parse to the same display, insert_or_assign
            // lets the one visited later win.
            palette.displayConfigurations.insert_or_assign(
                PaletteConfiguration::displayKey(*display),
                decodeValue<PaletteDisplayConfiguration>(value, CodingLocation(path, key)));
        } catch (const DecodingError& error) {
            Loggers::storage.error("Could not decode palette %{public}s overrides for display %{public}s: %{public}@",
                                   paletteID, display->uuidString(), error);
            // The stored key goes with the raw value here, not the rebuilt one.
            // retainedDisplayEntries parses it again when saving, to see whether a readable entry
            // has since taken over that display.
            palette.retainedStoredValues.displayConfigurations.push_back({key, value});
        }
    }
}

// Fields read with decodePaletteField are logged under the palette's id when unreadable; those
// read with readFieldOr pass only a key and a fallback. The fallbacks given here are the values a
// record takes when it lacks the key, so changing one changes how such records load.
void decodeDisplayValues(const KeyedDecoder& decoder, PaletteConfiguration& palette) {
    const Uuid& id = palette.id;
    palette.edge = readFieldOr(decoder, "edge", PaletteEdge::bottom);
    palette.anchor = readFieldOr(decoder, "anchor", PaletteGrowthAnchor::center);
    palette.visibility = readFieldOr(decoder, "visibility", PaletteVisibility::show);
    palette.autoHideDelayMilliseconds = decodeAutoHideTiming("autoHideDelayMilliseconds", decoder);
    palette.autoHideAnimationMilliseconds = decodeAutoHideTiming("autoHideAnimationMilliseconds", decoder);
    palette.layer = readFieldOr(decoder, "layer", PaletteLayer::floating);
    palette.hideDuringGameMode = decodePaletteField(decoder, "hideDuringGameMode", true, id);
    palette.reserveSpaceInMacOS = decodePaletteField(decoder, "reserveSpaceInMacOS", false, id);
    palette.dockConflictBehavior =
        decodePaletteField(decoder, "dockConflictBehavior", PaletteDockConflictBehavior::none, id);
    palette.dockConflictTrigger =
        decodePaletteField(decoder, "dockConflictTrigger", PaletteDockConflictTrigger::sameDisplayEdge, id);
    palette.ignorePaletteConflict = decodePaletteField(decoder, "ignorePaletteConflict", false, id);
    palette.itemContextMenuIncludesPaletteSettings =
        readFieldOr(decoder, "itemContextMenuIncludesPaletteSettings", true);
    palette.itemContextMenuIncludesRemoveOutsideEditMode =
        readFieldOr(decoder, "itemContextMenuIncludesRemoveOutsideEditMode", true);
    palette.appearance = readFieldOr(decoder, "appearance", PaletteAppearance{});
    palette.showsMinimizedWindows = decodePaletteField(decoder, "showsMinimizedWindows", false, id);
    palette.animatesMinimizedWindows = decodePaletteField(decoder, "animatesMinimizedWindows", true, id);
    // The template argument is spelled out because an empty brace fallback gives the compiler
    // nothing to deduce T from. An absent key and an unreadable value both end as an empty
    // optional, though only the latter is logged.
    palette.minimizedWindowAnimation =
        decodePaletteField<std::optional<MinimizedWindowAnimation>>(decoder, "minimizedWindowAnimation", {}, id);
    // Taken as stored for now. decodeItemsAndPlacements brings it into range once the items tell
    // how many sections there are.
    palette.minimizedWindowSection =
        decodePaletteField<std::optional<std::int64_t>>(decoder, "minimizedWindowSection", {}, id);
}

// A bundle-identifier list read element by element, then normalized.
std::vector<std::string> decodeBundleIdentifiers(const KeyedDecoder& decoder, std::string_view key,
                                                 RetainedElements& retained) {
    // Elements are read singly, so one entry that is not a string does not cost the rest of the
    // list.
    auto read = decodeElementsSkippingUnreadable<std::string>(decoder, key, "String");
    // The unreadable elements leave through `retained`, replacing what it held, before
    // normalizing. Normalizing therefore sees only real strings, and encodeList can later put the
    // others back.
    retained = std::move(read.unreadable);
    return normalizedBundleIdentifiers(read.elements);
}

// The positions and the badge list are split in two: the readable part is normalized and used, and
// the unreadable part is held in retainedStoredValues for the next save. The section number is not
// final when this returns, because the number of sections is still unknown.
void decodeRunningApplicationValues(const KeyedDecoder& decoder, PaletteConfiguration& palette) {
    const Uuid& id = palette.id;
    auto& retained = palette.retainedStoredValues;
    palette.includesRunningApplications = readFieldOr(decoder, "includesRunningApplications", false);
    palette.hideKeepInPaletteContextMenuItem = readFieldOr(decoder, "hideKeepInPaletteContextMenuItem", false);
    // Sections count from 1, so the fallback is the first one. The type is given explicitly
    // because the literal 1 would otherwise be an int, not the 64-bit integer that is stored.
    palette.runningApplicationSection = readFieldOr<std::int64_t>(decoder, "runningApplicationSection", 1);
    palette.runningApplicationSortOrder =
        readFieldOr(decoder, "runningApplicationSortOrder", RunningApplicationSortOrder::name);
    palette.reversesRunningApplicationSortOrder = readFieldOr(decoder, "reversesRunningApplicationSortOrder", false);
    // Any integer can be stored under this key, so the value is normalized at once and the rest of
    // the program sees only the result.
    palette.runningApplicationLayoutStartPosition = normalizedApplicationLayoutDirection(
        readFieldOr<std::int64_t>(decoder, "runningApplicationLayoutStartPosition", 1));
    palette.collapsesGapsAroundCustomOrderedApplications =
        readFieldOr(decoder, "collapsesGapsAroundCustomOrderedApplications", false);
    // The converter accepts each key as it stands, since the optional it returns is always filled.
    // Keys of placements differ: they have to pass through ResolutionKey::make.
    auto positions = decodeEntriesSkippingUnreadable<std::string, std::int64_t>(
        decoder, "runningApplicationPositions", "Int", [](const std::string& key) { return std::optional(key); });
    retained.runningApplicationPositions = std::move(positions.unreadable);
    // Normalizing works on the readable entries alone; the unreadable ones were moved out in the
    // line before and stay as stored.
    palette.runningApplicationPositions = normalizedFixedApplicationPositions(positions.entries);
    palette.runningApplicationClaimMetadata =
        decodePaletteField(decoder, "runningApplicationClaimMetadata", ClaimMetadata{}, id);
    palette.deferredRunningApplicationClaimExclusions =
        decodePaletteField(decoder, "deferredRunningApplicationClaimExclusions", ClaimExclusions{}, id);
    palette.showsRunningApplicationIndicators = readFieldOr(decoder, "showsRunningApplicationIndicators", true);
    palette.showsRunningApplicationNotificationBadges =
        readFieldOr(decoder, "showsRunningApplicationNotificationBadges", true);
    palette.hideNotificationBadgesForBundleIdentifiers = decodeBundleIdentifiers(
        decoder, "hideNotificationBadgesForBundleIdentifiers", retained.hideNotificationBadgesForBundleIdentifiers);
    palette.showsHandoffActivities = readFieldOr(decoder, "showsHandoffActivities", false);
}

// Covers what clicks on folders and running applications do, and which applications are listed.
// Unreadable folder actions are logged with the palette's id, while the running-application
// actions use readFieldOr without it.
void decodeClickActions(const KeyedDecoder& decoder, PaletteConfiguration& palette) {
    const Uuid& id = palette.id;
    palette.showAppsRunningInBackground = decodePaletteField(decoder, "showAppsRunningInBackground", true, id);
    palette.folderContentsStyle = decodePaletteField(decoder, "folderContentsStyle", FolderContentsStyle::list, id);
    palette.folderClickAction = decodePaletteField(decoder, "folderClickAction", FolderClickAction::showContents, id);
    palette.folderRightClickAction =
        decodePaletteField(decoder, "folderRightClickAction", FolderClickAction::contextMenu, id);
    palette.folderShiftClickAction =
        decodePaletteField(decoder, "folderShiftClickAction", FolderClickAction::doNothing, id);
    palette.folderOptionClickAction =
        decodePaletteField(decoder, "folderOptionClickAction", FolderClickAction::doNothing, id);
    palette.folderCommandClickAction =
        decodePaletteField(decoder, "folderCommandClickAction", FolderClickAction::revealInFinder, id);
    palette.folderCommandOptionClickAction =
        decodePaletteField(decoder, "folderCommandOptionClickAction", FolderClickAction::openInFinder, id);
    using Action = RunningApplicationClickAction;
    palette.runningApplicationDisplayScope =
        readFieldOr(decoder, "runningApplicationDisplayScope", RunningApplicationDisplayScope::all);
    palette.runningApplicationClickAction =
        readFieldOr(decoder, "runningApplicationClickAction", Action::showAllWindows);
    palette.runningApplicationShiftClickAction =
        readFieldOr(decoder, "runningApplicationShiftClickAction", Action::activate);
    palette.runningApplicationCommandClickAction =
        readFieldOr(decoder, "runningApplicationCommandClickAction", Action::revealInFinder);
    const Action option = readFieldOr(decoder, "runningApplicationOptionModifierAction", Action::hidePrevious);
    // Just two actions are accepted for this modifier. A stored hideOthers is kept, while a
    // perfectly readable value such as activate still becomes hidePrevious, and no line is logged
    // for that change.
    palette.runningApplicationOptionModifierAction = option == Action::hideOthers ? option : Action::hidePrevious;
    palette.runningApplicationFilterMode =
        readFieldOr(decoder, "runningApplicationFilterMode", RunningApplicationFilterMode::exclude);
    auto& retained = palette.retainedStoredValues;
    // Both lists are read whatever the filter mode says, so the list not in use survives a load
    // and is there again when the mode is switched.
    palette.includedRunningApplicationBundleIdentifiers = decodeBundleIdentifiers(
        decoder, "includedRunningApplicationBundleIdentifiers", retained.includedRunningApplicationBundleIdentifiers);
    palette.excludedRunningApplicationBundleIdentifiers = decodeBundleIdentifiers(
        decoder, "excludedRunningApplicationBundleIdentifiers", retained.excludedRunningApplicationBundleIdentifiers);
}

// Has to run after decodeDisplayValues and decodeRunningApplicationValues, because it corrects
// section numbers that they read. Run earlier, its clamped values would be overwritten by the raw
// stored ones.
void decodeItemsAndPlacements(const KeyedDecoder& decoder, PaletteConfiguration& palette) {
    auto items = decodeElementsSkippingUnreadable<PaletteItem>(decoder, "items", "PaletteItem");
    palette.retainedStoredValues.items = std::move(items.unreadable);
    // The sections are counted from this final list, after uniquePaletteItems and without the
    // elements kept aside, so the count fits the items the palette really holds.
    palette.items = uniquePaletteItems(std::move(items.elements));
    const std::int64_t sections = paletteSectionCount(palette.items);
    // An empty section stays empty instead of being forced to a number. With 3 sections, a stored
    // 7 becomes 3 and a stored 0 becomes 1.
    if (palette.minimizedWindowSection) {
        palette.minimizedWindowSection = std::clamp<std::int64_t>(*palette.minimizedWindowSection, 1, sections);
    }
    // This field is not optional, so it is clamped in every case. std::clamp requires its upper
    // bound not to lie below the lower one, so both calls rely on paletteSectionCount giving at
    // least 1.
    palette.runningApplicationSection = std::clamp<std::int64_t>(palette.runningApplicationSection, 1, sections);

    // Placements are stored under resolution keys. Entries that cannot be read are kept aside in
    // the same way as the items.
    auto placements = decodeEntriesSkippingUnreadable<ResolutionKey, PalettePlacement>(
        decoder, "placements", "PalettePlacement", [](const std::string& key) { return ResolutionKey::make(key); });
    palette.retainedStoredValues.placements = std::move(placements.unreadable);
    palette.placements = std::move(placements.entries);
}

// The stored entries kept aside whose display a readable entry does not hold now.
RetainedEntries retainedDisplayEntries(const PaletteConfiguration& palette) {
    RetainedEntries entries;
    for (const RetainedEntry& entry : palette.retainedStoredValues.displayConfigurations) {
        const auto display = Uuid::fromString(entry.key);
        // A key that does not parse cannot clash with a display, so it is always kept. A key that
        // parses is left out once displayConfigurations holds that display, for instance because
        // seedDisplayConfiguration has added an entry since loading; the newer entry then stands
        // alone in the record.
        if (!display || !palette.displayConfigurations.contains(PaletteConfiguration::displayKey(*display))) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// Writes a list with the elements kept aside at reading put back in place. The list is encoded
// straight into the record unless something was kept, which saves copying it.
template <typename T>
void encodeList(KeyedEncoder& encoder, std::string_view key, const std::vector<T>& values,
                const RetainedElements& retained) {
    if (retained.empty()) {
        encoder.encode(key, values);
    } else {
        // The retained elements are raw stored values, so the list is first turned into a stored
        // array that can hold both kinds. Moving the array out is fine because it belongs to a
        // temporary, and the dereference relies on a vector being encoded as an array.
        encoder.encode(key, PlistValue(restoringRetainedElements(std::move(*encodePlist(values).asArray()), retained)));
    }
}

// The counterpart of encodeList for maps. With nothing retained the map is encoded directly;
// otherwise it becomes a stored value first, so that entries which never decoded can be merged in
// under their own keys.
template <typename Map>
void encodeMap(KeyedEncoder& encoder, std::string_view key, const Map& values, const RetainedEntries& retained) {
    if (retained.empty()) {
        encoder.encode(key, values);
    } else {
        encoder.encode(key, restoringRetainedEntries(encodePlist(values), retained));
    }
}

} // namespace

// The limit counts graphemes, not bytes. A letter written as a base character plus a combining
// accent counts once and is not cut in half.
std::string truncatedPaletteName(std::string_view name) {
    return graphemePrefix(name, kPaletteNameLimit);
}

// The id, the name and the display record have no fallback here, so an exception from reading them
// ends the decode. Problems in the optional fields are dealt with in the helpers and leave a
// usable palette.
PaletteConfiguration PaletteConfiguration::decode(KeyedDecoder& decoder) {
    PaletteConfiguration palette;
    palette.id = decoder.decode<Uuid>("id");
    palette.name = truncatedPaletteName(decoder.decode<std::string>("name"));
    palette.singleDisplayRecordID = decodeDisplayRecordID(decoder);
    const Uuid& id = palette.id;
    // The fallback is a set with just the single display, which is why singleDisplayRecordID has
    // to be read before this line. An empty stored set is not replaced here;
    // targetDisplayRecordIDs handles that case.
    palette.multipleDisplayRecordIDs =
        decodePaletteField(decoder, "multipleDisplayRecordIDs", std::set<Uuid>{palette.singleDisplayRecordID}, id);
    palette.displayMode = decodePaletteField(decoder, "displayMode", PaletteDisplayMode::thisDisplay, id);
    palette.varyByDisplay = decodePaletteField(decoder, "varyByDisplay", defaultVaryingAttributes(), id);
    palette.relativePlacement =
        decodePaletteField<std::optional<PaletteRelativePlacement>>(decoder, "relativePlacement", {}, id);
    // The helpers log with palette.id, so it must be set before the first of them runs. Their
    // order among themselves matters only for the last one, which needs the section numbers
    // already read.
    decodeDisplayConfigurations(decoder, palette);
    decodeDisplayValues(decoder, palette);
    decodeRunningApplicationValues(decoder, palette);
    decodeClickActions(decoder, palette);
    decodeItemsAndPlacements(decoder, palette);
    return palette;
}

// The keys must match those the decode helpers use. A new field needs a line here and one there;
// with either missing, its value is lost between a save and the next load.
void PaletteConfiguration::encode(KeyedEncoder& encoder) const {
    const RetainedStoredValues& retained = retainedStoredValues;
    encoder.encode("id", id);
    encoder.encode("name", name);
    // The constant is written, not a version carried over from the record. It has to agree with
    // the key used for the display in the next line, because decodeDisplayRecordID looks under
    // singleDisplayRecordID for version 2 alone.
    encoder.encode("schemaVersion", kPaletteSchemaVersion);
    encoder.encode("singleDisplayRecordID", singleDisplayRecordID);
    encoder.encode("displayMode", displayMode);
    encoder.encode("multipleDisplayRecordIDs", multipleDisplayRecordIDs);
    encoder.encode("varyByDisplay", varyByDisplay);
    // The retained entries are filtered at saving and not at loading, because overrides for the
    // same displays may have been added in between.
    encodeMap(encoder, "displayConfigurations", displayConfigurations, retainedDisplayEntries(*this));
    encoder.encodeIfPresent("relativePlacement", relativePlacement);
    encoder.encode("edge", edge);
    encoder.encode("anchor", anchor);
    encoder.encode("visibility", visibility);
    encoder.encode("autoHideDelayMilliseconds", autoHideDelayMilliseconds);
    encoder.encode("autoHideAnimationMilliseconds", autoHideAnimationMilliseconds);
    encoder.encode("dockConflictBehavior", dockConflictBehavior);
    encoder.encode("dockConflictTrigger", dockConflictTrigger);
    encoder.encode("ignorePaletteConflict", ignorePaletteConflict);
    encoder.encode("layer", layer);
    encoder.encode("hideDuringGameMode", hideDuringGameMode);
    encoder.encode("reserveSpaceInMacOS", reserveSpaceInMacOS);
    encoder.encode("itemContextMenuIncludesPaletteSettings", itemContextMenuIncludesPaletteSettings);
    encoder.encode("itemContextMenuIncludesRemoveOutsideEditMode", itemContextMenuIncludesRemoveOutsideEditMode);
    encoder.encode("appearance", appearance);
    encoder.encode("showsMinimizedWindows", showsMinimizedWindows);
    encoder.encode("animatesMinimizedWindows", animatesMinimizedWindows);
    encoder.encodeIfPresent("minimizedWindowAnimation", minimizedWindowAnimation);
    encoder.encodeIfPresent("minimizedWindowSection", minimizedWindowSection);
    encoder.encode("includesRunningApplications", includesRunningApplications);
    encoder.encode("hideKeepInPaletteContextMenuItem", hideKeepInPaletteContextMenuItem);
    encoder.encode("runningApplicationSection", runningApplicationSection);
    encoder.encode("runningApplicationSortOrder", runningApplicationSortOrder);
    encoder.encode("reversesRunningApplicationSortOrder", reversesRunningApplicationSortOrder);
    encoder.encode("runningApplicationLayoutStartPosition", runningApplicationLayoutStartPosition);
    encoder.encode("collapsesGapsAroundCustomOrderedApplications", collapsesGapsAroundCustomOrderedApplications);
    encodeMap(encoder, "runningApplicationPositions", runningApplicationPositions,
              retained.runningApplicationPositions);
    encoder.encode("runningApplicationClaimMetadata", runningApplicationClaimMetadata);
    encoder.encode("deferredRunningApplicationClaimExclusions", deferredRunningApplicationClaimExclusions);
    encoder.encode("showsRunningApplicationIndicators", showsRunningApplicationIndicators);
    encoder.encode("showsRunningApplicationNotificationBadges", showsRunningApplicationNotificationBadges);
    encodeList(encoder, "hideNotificationBadgesForBundleIdentifiers", hideNotificationBadgesForBundleIdentifiers,
               retained.hideNotificationBadgesForBundleIdentifiers);
    encoder.encode("showsHandoffActivities", showsHandoffActivities);
    encoder.encode("showAppsRunningInBackground", showAppsRunningInBackground);
    encoder.encode("folderContentsStyle", folderContentsStyle);
    encoder.encode("folderClickAction", folderClickAction);
    encoder.encode("folderRightClickAction", folderRightClickAction);
    encoder.encode("folderShiftClickAction", folderShiftClickAction);
    encoder.encode("folderOptionClickAction", folderOptionClickAction);
    encoder.encode("folderCommandClickAction", folderCommandClickAction);
    encoder.encode("folderCommandOptionClickAction", folderCommandOptionClickAction);
    encoder.encode("runningApplicationDisplayScope", runningApplicationDisplayScope);
    encoder.encode("runningApplicationClickAction", runningApplicationClickAction);
    encoder.encode("runningApplicationShiftClickAction", runningApplicationShiftClickAction);
    encoder.encode("runningApplicationCommandClickAction", runningApplicationCommandClickAction);
    encoder.encode("runningApplicationOptionModifierAction", runningApplicationOptionModifierAction);
    encoder.encode("runningApplicationFilterMode", runningApplicationFilterMode);
    encodeList(encoder, "includedRunningApplicationBundleIdentifiers", includedRunningApplicationBundleIdentifiers,
               retained.includedRunningApplicationBundleIdentifiers);
    encodeList(encoder, "excludedRunningApplicationBundleIdentifiers", excludedRunningApplicationBundleIdentifiers,
               retained.excludedRunningApplicationBundleIdentifiers);
    // At loading, an element is either decoded into `items` or kept in `retained`, so merging the
    // two does not repeat one.
    encodeList(encoder, "items", items, retained.items);
    encodeMap(encoder, "placements", placements, retained.placements);
}

} // namespace zelmar
