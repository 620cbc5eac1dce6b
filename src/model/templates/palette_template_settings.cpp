#include "model/templates/palette_template_settings.h"

#include <algorithm>
#include <set>

#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"
#include "model/placement/auto_hide_timing.h"

namespace zelmar {

namespace {

using Settings = PaletteTemplateSettings;

std::int64_t sectionWithin(std::int64_t section, const std::vector<PaletteItem>& items) {
    return std::min(paletteSectionCount(items), std::max<std::int64_t>(section, 1));
}

std::int64_t positiveOrZero(std::int64_t milliseconds) {
    return milliseconds >= 1 ? milliseconds : 0;
}

template <typename T> T decodeOr(const KeyedDecoder& decoder, std::string_view key, T fallback) {
    return decoder.decodeIfPresent<T>(key).value_or(std::move(fallback));
}

// The entries of `map` whose claim key is equivalent to one of `keys` (normalized claim keys).
template <typename Map> Map keptForClaimKeys(const Map& map, const std::set<std::string>& keys) {
    Map kept;
    for (const auto& [key, value] : map) {
        if (PaletteConfiguration::claimKeySetContains(keys, key)) {
            kept.emplace(key, value);
        }
    }
    return kept;
}

void decodeBehaviour(const KeyedDecoder& decoder, Settings& settings) {
    settings.varyByDisplay = decoder.decode<PaletteDisplayAttributes>("varyByDisplay");
    settings.anchor = decoder.decode<PaletteGrowthAnchor>("anchor");
    settings.visibility = decoder.decode<PaletteVisibility>("visibility");
    settings.autoHideDelayMilliseconds = decodeAutoHideTiming("autoHideDelayMilliseconds", decoder);
    settings.autoHideAnimationMilliseconds = decodeAutoHideTiming("autoHideAnimationMilliseconds", decoder);
    settings.dockConflictBehavior = decoder.decode<PaletteDockConflictBehavior>("dockConflictBehavior");
    settings.dockConflictTrigger = decoder.decode<PaletteDockConflictTrigger>("dockConflictTrigger");
    settings.ignorePaletteConflict = decoder.decode<bool>("ignorePaletteConflict");
    settings.layer = decoder.decode<PaletteLayer>("layer");
    settings.hideDuringGameMode = decoder.decode<bool>("hideDuringGameMode");
    settings.reserveSpaceInMacOS = decodeOr(decoder, "reserveSpaceInMacOS", false);
    settings.itemContextMenuIncludesPaletteSettings = decoder.decode<bool>("itemContextMenuIncludesPaletteSettings");
    settings.itemContextMenuIncludesRemoveOutsideEditMode =
        decoder.decode<bool>("itemContextMenuIncludesRemoveOutsideEditMode");
    settings.appearance = decoder.decode<PaletteAppearance>("appearance");
}

void decodeRunningApplications(const KeyedDecoder& decoder, Settings& settings) {
    settings.includesRunningApplications = decoder.decode<bool>("includesRunningApplications");
    settings.hideKeepInPaletteContextMenuItem = decoder.decode<bool>("hideKeepInPaletteContextMenuItem");
    settings.runningApplicationSection = decoder.decode<std::int64_t>("runningApplicationSection");
    settings.runningApplicationSortOrder = decoder.decode<RunningApplicationSortOrder>("runningApplicationSortOrder");
    settings.reversesRunningApplicationSortOrder = decoder.decode<bool>("reversesRunningApplicationSortOrder");
    settings.runningApplicationLayoutStartPosition =
        normalizedApplicationLayoutDirection(decoder.decode<std::int64_t>("runningApplicationLayoutStartPosition"));
    settings.collapsesGapsAroundCustomOrderedApplications =
        decoder.decode<bool>("collapsesGapsAroundCustomOrderedApplications");
    settings.runningApplicationPositions =
        normalizedFixedApplicationPositions(decoder.decode<ApplicationPositions>("runningApplicationPositions"));
    settings.runningApplicationClaimMetadata =
        decoder
            .decodeOptionalIgnoringErrors<ClaimMetadata>("runningApplicationClaimMetadata",
                                                         "PaletteTemplateSettings.runningApplicationClaimMetadata")
            .value_or(ClaimMetadata{});
    settings.deferredRunningApplicationClaimExclusions =
        decoder
            .decodeOptionalIgnoringErrors<ClaimExclusions>(
                "deferredRunningApplicationClaimExclusions",
                "PaletteTemplateSettings.deferredRunningApplicationClaimExclusions")
            .value_or(ClaimExclusions{});
    settings.showsRunningApplicationIndicators = decoder.decode<bool>("showsRunningApplicationIndicators");
    settings.showsRunningApplicationNotificationBadges =
        decoder.decode<bool>("showsRunningApplicationNotificationBadges");
    settings.hideNotificationBadgesForBundleIdentifiers =
        decoder.decode<std::vector<std::string>>("hideNotificationBadgesForBundleIdentifiers");
    settings.showsHandoffActivities = decoder.decode<bool>("showsHandoffActivities");
    settings.showAppsRunningInBackground = decoder.decode<bool>("showAppsRunningInBackground");
}

void decodeClickActions(const KeyedDecoder& decoder, Settings& settings) {
    settings.folderContentsStyle = decoder
                                       .decodeOptionalIgnoringErrors<FolderContentsStyle>(
                                           "folderContentsStyle", "PaletteTemplateSettings.folderContentsStyle")
                                       .value_or(FolderContentsStyle::list);
    settings.folderClickAction = decodeOr(decoder, "folderClickAction", FolderClickAction::showContents);
    settings.folderRightClickAction = decodeOr(decoder, "folderRightClickAction", FolderClickAction::contextMenu);
    settings.folderShiftClickAction = decodeOr(decoder, "folderShiftClickAction", FolderClickAction::doNothing);
    settings.folderOptionClickAction = decodeOr(decoder, "folderOptionClickAction", FolderClickAction::doNothing);
    settings.folderCommandClickAction =
        decodeOr(decoder, "folderCommandClickAction", FolderClickAction::revealInFinder);
    settings.folderCommandOptionClickAction =
        decodeOr(decoder, "folderCommandOptionClickAction", FolderClickAction::openInFinder);
    using Action = RunningApplicationClickAction;
    settings.runningApplicationDisplayScope =
        decoder.decode<RunningApplicationDisplayScope>("runningApplicationDisplayScope");
    settings.runningApplicationClickAction = decoder.decode<Action>("runningApplicationClickAction");
    settings.runningApplicationShiftClickAction = decoder.decode<Action>("runningApplicationShiftClickAction");
    settings.runningApplicationCommandClickAction = decoder.decode<Action>("runningApplicationCommandClickAction");
    settings.runningApplicationOptionModifierAction = decoder.decode<Action>("runningApplicationOptionModifierAction");
    settings.runningApplicationFilterMode =
        decoder.decode<RunningApplicationFilterMode>("runningApplicationFilterMode");
    settings.includedRunningApplicationBundleIdentifiers =
        decoder.decode<std::vector<std::string>>("includedRunningApplicationBundleIdentifiers");
    settings.excludedRunningApplicationBundleIdentifiers =
        decoder.decode<std::vector<std::string>>("excludedRunningApplicationBundleIdentifiers");
}

// The minimized-window values come last: the section is clamped to the sections of the items.
void decodeMinimizedWindows(const KeyedDecoder& decoder, Settings& settings) {
    settings.showsMinimizedWindows = decodeOr(decoder, "showsMinimizedWindows", false);
    settings.animatesMinimizedWindows = decodeOr(decoder, "animatesMinimizedWindows", true);
    settings.minimizedWindowAnimation = decoder.decodeIfPresent<MinimizedWindowAnimation>("minimizedWindowAnimation");
    if (const auto section = decoder.decodeIfPresent<std::int64_t>("minimizedWindowSection")) {
        settings.minimizedWindowSection = sectionWithin(*section, settings.items);
    }
}

// A template item as a palette item on this computer.
PaletteItem importedItem(PaletteItem item, const std::optional<Url>& homeFolder) {
    const PaletteItemKind& kind = item.kind;
    item.allowsTemplateImportFallbacks = kind == PaletteItemKind::file || kind == PaletteItemKind::folder ||
                                         kind == PaletteItemKind::app || kind == PaletteItemKind::volume;
    return item.applyingTemplateImportFallback(homeFolder);
}

SavedApplicationDescriptor importedDescriptor(SavedApplicationDescriptor descriptor,
                                              const std::optional<Url>& homeFolder) {
    if (!descriptor.bundleURL) {
        return descriptor;
    }
    const std::string path = descriptor.bundleURL->path();
    PaletteItem probe = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    probe.path = path;
    probe.allowsTemplateImportFallbacks = true;
    const PaletteItem moved = probe.applyingTemplateImportFallback(homeFolder);
    if (moved.path != path) {
        descriptor.bundleURL = Url::fileURL(moved.path);
    }
    return descriptor;
}

} // namespace

PaletteTemplateSettings PaletteTemplateSettings::fromConfiguration(const PaletteConfiguration& c) {
    Settings s;
    s.varyByDisplay = c.varyByDisplay;
    s.anchor = c.anchor;
    s.visibility = c.visibility;
    s.autoHideDelayMilliseconds = c.autoHideDelayMilliseconds;
    s.autoHideAnimationMilliseconds = c.autoHideAnimationMilliseconds;
    s.dockConflictBehavior = c.dockConflictBehavior;
    s.dockConflictTrigger = c.dockConflictTrigger;
    s.ignorePaletteConflict = c.ignorePaletteConflict;
    s.layer = c.layer;
    s.hideDuringGameMode = c.hideDuringGameMode;
    s.reserveSpaceInMacOS = c.reserveSpaceInMacOS;
    s.itemContextMenuIncludesPaletteSettings = c.itemContextMenuIncludesPaletteSettings;
    s.itemContextMenuIncludesRemoveOutsideEditMode = c.itemContextMenuIncludesRemoveOutsideEditMode;
    s.appearance = c.appearance;
    s.showsMinimizedWindows = c.showsMinimizedWindows;
    s.animatesMinimizedWindows = c.animatesMinimizedWindows;
    s.minimizedWindowAnimation = c.minimizedWindowAnimation;
    s.minimizedWindowSection = c.minimizedWindowSection;
    s.includesRunningApplications = c.includesRunningApplications;
    s.hideKeepInPaletteContextMenuItem = c.hideKeepInPaletteContextMenuItem;
    s.runningApplicationSection = c.runningApplicationSection;
    s.runningApplicationSortOrder = c.runningApplicationSortOrder;
    s.reversesRunningApplicationSortOrder = c.reversesRunningApplicationSortOrder;
    s.runningApplicationLayoutStartPosition = c.runningApplicationLayoutStartPosition;
    s.collapsesGapsAroundCustomOrderedApplications = c.collapsesGapsAroundCustomOrderedApplications;
    s.runningApplicationPositions = c.runningApplicationPositions;
    std::set<std::string> positionedKeys;
    for (const auto& [key, position] : c.runningApplicationPositions) {
        positionedKeys.insert(ApplicationGroupingIdentifier::normalizedClaimKey(key));
    }
    s.runningApplicationClaimMetadata = keptForClaimKeys(c.runningApplicationClaimMetadata, positionedKeys);
    s.deferredRunningApplicationClaimExclusions =
        keptForClaimKeys(c.deferredRunningApplicationClaimExclusions, positionedKeys);
    s.showsRunningApplicationIndicators = c.showsRunningApplicationIndicators;
    s.showsRunningApplicationNotificationBadges = c.showsRunningApplicationNotificationBadges;
    s.hideNotificationBadgesForBundleIdentifiers = c.hideNotificationBadgesForBundleIdentifiers;
    s.showsHandoffActivities = c.showsHandoffActivities;
    s.showAppsRunningInBackground = c.showAppsRunningInBackground;
    s.folderContentsStyle = c.folderContentsStyle;
    s.folderClickAction = c.folderClickAction;
    s.folderRightClickAction = c.folderRightClickAction;
    s.folderShiftClickAction = c.folderShiftClickAction;
    s.folderOptionClickAction = c.folderOptionClickAction;
    s.folderCommandClickAction = c.folderCommandClickAction;
    s.folderCommandOptionClickAction = c.folderCommandOptionClickAction;
    s.runningApplicationDisplayScope = c.runningApplicationDisplayScope;
    s.runningApplicationClickAction = c.runningApplicationClickAction;
    s.runningApplicationShiftClickAction = c.runningApplicationShiftClickAction;
    s.runningApplicationCommandClickAction = c.runningApplicationCommandClickAction;
    s.runningApplicationOptionModifierAction = c.runningApplicationOptionModifierAction;
    s.runningApplicationFilterMode = c.runningApplicationFilterMode;
    s.includedRunningApplicationBundleIdentifiers = c.includedRunningApplicationBundleIdentifiers;
    s.excludedRunningApplicationBundleIdentifiers = c.excludedRunningApplicationBundleIdentifiers;
    s.items = c.items;
    return s;
}

PaletteConfiguration PaletteTemplateSettings::makeConfiguration(std::string_view name,
                                                                const Uuid& displayRecordID) const {
    PaletteConfiguration c = PaletteConfiguration::makeNew(name, displayRecordID);
    c.items.clear();
    c.items.reserve(items.size());
    for (const PaletteItem& item : items) {
        c.items.push_back(PaletteItem::replacingIdentifier(item, Uuid::random()));
    }
    c.clampSectionsToItems();
    c.varyByDisplay = varyByDisplay;
    c.anchor = anchor;
    c.visibility = visibility;
    c.autoHideDelayMilliseconds = positiveOrZero(autoHideDelayMilliseconds);
    c.autoHideAnimationMilliseconds = positiveOrZero(autoHideAnimationMilliseconds);
    c.dockConflictBehavior = dockConflictBehavior;
    c.dockConflictTrigger = dockConflictTrigger;
    c.ignorePaletteConflict = ignorePaletteConflict;
    c.layer = layer;
    c.hideDuringGameMode = hideDuringGameMode;
    c.reserveSpaceInMacOS = reserveSpaceInMacOS;
    c.itemContextMenuIncludesPaletteSettings = itemContextMenuIncludesPaletteSettings;
    c.itemContextMenuIncludesRemoveOutsideEditMode = itemContextMenuIncludesRemoveOutsideEditMode;
    c.appearance = appearance;
    c.showsMinimizedWindows = showsMinimizedWindows;
    c.animatesMinimizedWindows = animatesMinimizedWindows;
    c.minimizedWindowAnimation = minimizedWindowAnimation;
    c.setMinimizedWindowSection(minimizedWindowSection);
    c.includesRunningApplications = includesRunningApplications;
    c.hideKeepInPaletteContextMenuItem = hideKeepInPaletteContextMenuItem;
    c.runningApplicationSection = sectionWithin(runningApplicationSection, c.items);
    c.runningApplicationSortOrder = runningApplicationSortOrder;
    c.reversesRunningApplicationSortOrder = reversesRunningApplicationSortOrder;
    c.runningApplicationLayoutStartPosition =
        normalizedApplicationLayoutDirection(runningApplicationLayoutStartPosition);
    c.collapsesGapsAroundCustomOrderedApplications = collapsesGapsAroundCustomOrderedApplications;
    c.runningApplicationPositions = normalizedFixedApplicationPositions(runningApplicationPositions);
    c.runningApplicationClaimMetadata = runningApplicationClaimMetadata;
    c.deferredRunningApplicationClaimExclusions = deferredRunningApplicationClaimExclusions;
    c.showsRunningApplicationIndicators = showsRunningApplicationIndicators;
    c.showsRunningApplicationNotificationBadges = showsRunningApplicationNotificationBadges;
    c.hideNotificationBadgesForBundleIdentifiers = hideNotificationBadgesForBundleIdentifiers;
    c.showsHandoffActivities = showsHandoffActivities;
    c.showAppsRunningInBackground = showAppsRunningInBackground;
    c.folderContentsStyle = folderContentsStyle;
    c.folderClickAction = folderClickAction;
    c.folderRightClickAction = folderRightClickAction;
    c.folderShiftClickAction = folderShiftClickAction;
    c.folderOptionClickAction = folderOptionClickAction;
    c.folderCommandClickAction = folderCommandClickAction;
    c.folderCommandOptionClickAction = folderCommandOptionClickAction;
    c.runningApplicationDisplayScope = runningApplicationDisplayScope;
    c.runningApplicationClickAction = runningApplicationClickAction;
    c.runningApplicationShiftClickAction = runningApplicationShiftClickAction;
    c.runningApplicationCommandClickAction = runningApplicationCommandClickAction;
    c.runningApplicationOptionModifierAction = runningApplicationOptionModifierAction;
    c.runningApplicationFilterMode = runningApplicationFilterMode;
    c.includedRunningApplicationBundleIdentifiers = includedRunningApplicationBundleIdentifiers;
    c.excludedRunningApplicationBundleIdentifiers = excludedRunningApplicationBundleIdentifiers;
    return c;
}

PaletteTemplateSettings PaletteTemplateSettings::preparedForImport(const std::optional<Url>& homeFolder) const {
    Settings prepared = *this;
    for (PaletteItem& item : prepared.items) {
        item = importedItem(std::move(item), homeFolder);
    }
    for (auto& [key, descriptor] : prepared.runningApplicationClaimMetadata) {
        descriptor = importedDescriptor(std::move(descriptor), homeFolder);
    }
    return prepared;
}

PaletteTemplateSettings PaletteTemplateSettings::decode(KeyedDecoder& decoder) {
    Settings settings;
    decodeBehaviour(decoder, settings);
    decodeRunningApplications(decoder, settings);
    decodeClickActions(decoder, settings);
    settings.items = decoder.decode<std::vector<PaletteItem>>("items");
    decodeMinimizedWindows(decoder, settings);
    return settings;
}

void PaletteTemplateSettings::encode(KeyedEncoder& encoder) const {
    encoder.encode("varyByDisplay", varyByDisplay);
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
    encoder.encode("runningApplicationPositions", runningApplicationPositions);
    encoder.encode("runningApplicationClaimMetadata", runningApplicationClaimMetadata);
    encoder.encode("deferredRunningApplicationClaimExclusions", deferredRunningApplicationClaimExclusions);
    encoder.encode("showsRunningApplicationIndicators", showsRunningApplicationIndicators);
    encoder.encode("showsRunningApplicationNotificationBadges", showsRunningApplicationNotificationBadges);
    encoder.encode("hideNotificationBadgesForBundleIdentifiers", hideNotificationBadgesForBundleIdentifiers);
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
    encoder.encode("includedRunningApplicationBundleIdentifiers", includedRunningApplicationBundleIdentifiers);
    encoder.encode("excludedRunningApplicationBundleIdentifiers", excludedRunningApplicationBundleIdentifiers);
    encoder.encode("items", items);
}

} // namespace zelmar
