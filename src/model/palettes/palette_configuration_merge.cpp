/*
 * Performs a three-way merge of an edited palette into the stored one: a value is taken over only
 * where the edited copy differs from the baseline the edit started from, so changes made to the
 * stored palette in the meantime survive. mergingEdits drives the merge on the stored object
 * itself, in a fixed order: name, items, palette fields, appearance, then display settings. Items
 * go before the palette fields because the section setters clamp against the item list. Display
 * settings are compared field by field and land either in one display's overrides or in the shared
 * values that each display entry also carries.
 */
#include <algorithm>

#include "model/applications/fixed_application_positions.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

namespace {

// Copies `member` from `edited` into `stored` when the edit changed it.
template <typename Record, typename T>
bool copyIfChanged(T Record::*member, const Record& baseline, const Record& edited, Record& stored) {
    // The test is edited against baseline, not against stored. With baseline 1, edited 1 and
    // stored 2 the stored 2 stays; with baseline 1, edited 3 and stored 2 it becomes 3. The result
    // tells whether the edit changed the member, even if stored already held the new value.
    if (baseline.*member == edited.*member) {
        return false;
    }
    stored.*member = edited.*member;
    return true;
}

// Expects stored.items to be merged already, since the section setters used here limit their
// argument by the section count of those items. Members with a setter go through it, so that an
// edited value meets the same limits and side effects as a direct change; the others are plain
// copies.
void mergePaletteFields(const PaletteConfiguration& baseline, const PaletteConfiguration& edited,
                        PaletteConfiguration& stored) {
    using P = PaletteConfiguration;
    const auto copy = [&](auto member) { copyIfChanged(member, baseline, edited, stored); };
    // A braced list in a range-based for must deduce to a single type, so each such loop can hold
    // only member pointers of one and the same field type.
    for (const auto member :
         {&P::ignorePaletteConflict, &P::hideDuringGameMode, &P::reserveSpaceInMacOS,
          &P::itemContextMenuIncludesPaletteSettings, &P::itemContextMenuIncludesRemoveOutsideEditMode,
          &P::showsMinimizedWindows, &P::animatesMinimizedWindows}) {
        copy(member);
    }
    copy(&P::dockConflictBehavior);
    copy(&P::dockConflictTrigger);
    copy(&P::minimizedWindowAnimation);
    if (baseline.minimizedWindowSection != edited.minimizedWindowSection) {
        stored.setMinimizedWindowSection(edited.minimizedWindowSection);
    }
    // This setter also overwrites showsHandoffActivities when the stored flag really flips, so it
    // has to run before that field is copied below.
    if (baseline.includesRunningApplications != edited.includesRunningApplications) {
        stored.setIncludesRunningApplications(edited.includesRunningApplications);
    }
    copy(&P::hideKeepInPaletteContextMenuItem);
    if (baseline.runningApplicationSection != edited.runningApplicationSection) {
        stored.setRunningApplicationSection(edited.runningApplicationSection);
    }
    copy(&P::runningApplicationSortOrder);
    copy(&P::reversesRunningApplicationSortOrder);
    if (baseline.runningApplicationLayoutStartPosition != edited.runningApplicationLayoutStartPosition) {
        stored.setRunningApplicationLayoutStartPosition(edited.runningApplicationLayoutStartPosition);
    }
    copy(&P::collapsesGapsAroundCustomOrderedApplications);
    copy(&P::runningApplicationPositions);
    copy(&P::runningApplicationClaimMetadata);
    copy(&P::deferredRunningApplicationClaimExclusions);
    copy(&P::showsRunningApplicationIndicators);
    copy(&P::showsRunningApplicationNotificationBadges);
    copy(&P::hideNotificationBadgesForBundleIdentifiers);
    // Copied after setIncludesRunningApplications so that an explicit edit of this field has the
    // last word. If the edit left it alone, the value set by that call remains.
    copy(&P::showsHandoffActivities);
    copy(&P::showAppsRunningInBackground);
    copy(&P::folderContentsStyle);
    for (const auto member :
         {&P::folderClickAction, &P::folderRightClickAction, &P::folderShiftClickAction, &P::folderOptionClickAction,
          &P::folderCommandClickAction, &P::folderCommandOptionClickAction}) {
        copy(member);
    }
    copy(&P::runningApplicationDisplayScope);
    for (const auto member : {&P::runningApplicationClickAction, &P::runningApplicationShiftClickAction,
                              &P::runningApplicationCommandClickAction, &P::runningApplicationOptionModifierAction}) {
        copy(member);
    }
    copy(&P::runningApplicationFilterMode);
    copy(&P::includedRunningApplicationBundleIdentifiers);
    copy(&P::excludedRunningApplicationBundleIdentifiers);
}

// Copies a real-valued appearance field that the edit changed, brought into its range.
void copyClampedIfChanged(double PaletteAppearance::*member, const ClampedReal& range,
                          const PaletteAppearance& baseline, const PaletteAppearance& edited,
                          PaletteAppearance& stored) {
    // Only a value the edit brought in is put through the range; a stored value the edit did not
    // touch is left exactly as it is.
    if (copyIfChanged(member, baseline, edited, stored)) {
        stored.*member = range(stored.*member);
    }
}

void mergeSharedAppearance(const PaletteAppearance& baseline, const PaletteAppearance& edited,
                           PaletteAppearance& stored) {
    using A = PaletteAppearance;
    const auto copy = [&](auto member) { copyIfChanged(member, baseline, edited, stored); };
    copy(&A::accentColorMatchSystem);
    copy(&A::accentColor);
    copy(&A::showToolTips);
    copy(&A::magnificationEnabled);
    copyClampedIfChanged(&A::magnificationAmount, A::magnificationAmountRange, baseline, edited, stored);
    copy(&A::showNames);
    // The limit comes from a function of its own rather than a ClampedReal, so this field cannot
    // use copyClampedIfChanged and repeats its copy-then-clamp pattern.
    if (copyIfChanged(&A::nameLineLimit, baseline, edited, stored)) {
        stored.nameLineLimit = A::clampedNameLineLimit(stored.nameLineLimit);
    }
    copy(&A::animateTransitions);
    copy(&A::animateOpeningApplications);
    copy(&A::allowNamesToOverlap);
    copyClampedIfChanged(&A::nameTextSize, A::nameTextSizeRange, baseline, edited, stored);
    copy(&A::nameTextColorMode);
    copy(&A::nameTextCustomColor);
    copy(&A::nameTextWeight);
    copy(&A::cornerStyle);
    copy(&A::cornerRadiusMode);
    copyClampedIfChanged(&A::cornerRadius, A::cornerRadiusRange, baseline, edited, stored);
    copyClampedIfChanged(&A::cornerRadiusPercent, A::cornerRadiusPercentRange, baseline, edited, stored);
    copy(&A::roundCornersOnScreenEdges);
    copyClampedIfChanged(&A::margin, A::marginRange, baseline, edited, stored);
}

// Works on its by-value copy, so the caller's settings keep their placements. The merge passes all
// three of its snapshots through here with the same flag, which keeps them comparable: with a
// shared position, placements cannot make two of them differ.
PaletteDisplaySettings withoutPlacements(PaletteDisplaySettings settings, bool positionShared) {
    if (positionShared) {
        settings.position.placements.clear();
    }
    return settings;
}

// Takes `field` of `values` into `entry` as a shared value: no longer overridden there.
void takeSharedValue(PaletteDisplayConfiguration& entry, PaletteDisplayField field,
                     const PaletteDisplaySettings& values) {
    entry.overriddenFields.erase(field);
    entry.overrides.copyField(field, values);
    // The position has a second place in the entry, sharedPosition, which must be dropped together
    // with the override or the entry would keep a position from before the shared one was taken.
    if (field == PaletteDisplayField::position) {
        entry.sharedPosition.reset();
    }
}

} // namespace

// The object it is called on is the stored palette and is changed in place; baseline and edited
// are only read. displayRecordID names the display on which the edit was made, and thus the entry
// that receives values that vary by display.
void PaletteConfiguration::mergingEdits(const PaletteConfiguration& baseline, const PaletteConfiguration& edited,
                                        const Uuid& displayRecordID) {
    if (baseline.name != edited.name) {
        name = truncatedPaletteName(edited.name);
    }
    if (baseline.items != edited.items) {
        items = edited.items;
        // A new item list can have fewer sections than the stored section numbers assume. If it
        // has 2 sections, a stored running-application section of 4 becomes 2 here, and an edited
        // section of 3 is limited to 2 in the next step.
        clampSectionsToItems();
    }
    mergePaletteFields(baseline, edited, *this);
    mergeSharedAppearance(baseline.appearance, edited.appearance, appearance);

    // The stored palette's varyByDisplay decides what is shared, here and in the loop below, not
    // that of the baseline or the edited copy.
    const bool positionShared = !varyByDisplay.contains(PaletteDisplayAttribute::position);
    const PaletteDisplaySettings before = withoutPlacements(baseline.displaySettings(), positionShared);
    PaletteDisplaySettings after = withoutPlacements(edited.displaySettings(), positionShared);
    // Clamped before the comparison, so a negative entry counts as 0: with a baseline of 0 and an
    // edited value of -50 there is no change to merge, while a baseline of 200 gives a change to
    // 0.
    after.autoHideDelayMilliseconds = std::max<std::int64_t>(after.autoHideDelayMilliseconds, 0);
    after.autoHideAnimationMilliseconds = std::max<std::int64_t>(after.autoHideAnimationMilliseconds, 0);
    PaletteDisplaySettings own = withoutPlacements(displaySettings(), positionShared);

    const std::string key = displayKey(displayRecordID);
    const auto existing = displayConfigurations.find(key);
    // The entry is a local copy, either of the display's existing entry or of a new one built from
    // the stored settings as they were before this merge. It replaces the map's entry only at the
    // end.
    PaletteDisplayConfiguration entry = existing != displayConfigurations.end()
                                            ? existing->second
                                            : PaletteDisplayConfiguration::withOverriddenAttributes(own, varyByDisplay);

    // Say the baseline has 200 for a field, the edit 500 and the stored palette 300. If the field
    // varies by display, only this display's entry gets 500; if it is shared, the shared settings
    // and the entries of all displays get 500.
    for (const auto& [field, text] : rawValueCases<PaletteDisplayField>()) {
        if (!before.differs(field, after)) {
            continue;
        }
        if (varyByDisplay.contains(attribute(field))) {
            entry.overrides.copyField(field, after);
            entry.overriddenFields.insert(field);
            continue;
        }
        // The shared value already equals the edited one, so the entries are left alone, including
        // any override they hold for this field.
        if (!own.differs(field, after)) {
            continue;
        }
        own.copyField(field, after);
        for (auto& [otherKey, other] : displayConfigurations) {
            takeSharedValue(other, field, own);
        }
        // The loop above reached only entries in the map. The local copy needs the same change, or
        // storing it below would bring the old value back for this display.
        takeSharedValue(entry, field, own);
    }
    // Fields that vary by display skip the copy into own, so the edited value of such a field does
    // not leak into the shared settings here.
    applyDisplaySettings(own);
    // Runs even when no display field changed, so after a merge the display has an entry of its
    // own.
    displayConfigurations.insert_or_assign(key, std::move(entry));
}

} // namespace zelmar
