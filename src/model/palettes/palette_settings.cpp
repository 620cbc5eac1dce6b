/*
 * Holds the rules for changing palette settings: section numbers stay within the sections formed
 * by the items, Handoff follows the running-applications flag, and hidden-badge entries are
 * matched without regard to letter case. mergeSharedEdits applies the difference between a
 * baseline and an edited copy to this object and uses the same setters, so merged values obey the
 * same rules. The items are the state behind the section limits and must be in place before a
 * section is set.
 */
#include "model/palettes/palette_settings.h"

#include <algorithm>

#include "foundation/text/text.h"
#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"
#include "model/palettes/edit_merging.h"
#include "model/palettes/palette_settings_coding.h"

namespace zelmar {

// Starting values come from assignDefaultSettings, so a default is changed there and not in this
// constructor.
PaletteSettings::PaletteSettings() {
    assignDefaultSettings(*this);
}

std::int64_t PaletteSettings::sectionCount() const {
    return paletteSectionCount(items);
}

// An unset section is kept as unset, which effectiveMinimizedWindowSection reads as the last
// section. A number is limited to the current items: with 4 sections, 9 is stored as 4 and -1 as
// 1.
void PaletteSettings::setMinimizedWindowSection(std::optional<std::int64_t> section) {
    minimizedWindowSection =
        section ? std::optional(std::clamp<std::int64_t>(*section, 1, sectionCount())) : std::nullopt;
}

// Limits the value again on reading, which covers items that changed since the section was set.
// With 2 sections left, a stored 4 reads as 2 while the field itself keeps 4.
std::int64_t PaletteSettings::effectiveMinimizedWindowSection() const {
    const std::int64_t count = sectionCount();
    return std::clamp<std::int64_t>(minimizedWindowSection.value_or(count), 1, count);
}

void PaletteSettings::setRunningApplicationSection(std::int64_t section) {
    runningApplicationSection = std::clamp<std::int64_t>(section, 1, sectionCount());
}

void PaletteSettings::setIncludesRunningApplications(bool includes) {
    // The comparison uses the old flag, so it has to come before the assignment below; afterwards
    // the two would be equal and Handoff would not follow.
    if (includes != includesRunningApplications) {
        showsHandoffActivities = includes;
    }
    includesRunningApplications = includes;
}

void PaletteSettings::setRunningApplicationLayoutStartPosition(std::int64_t position) {
    runningApplicationLayoutStartPosition = normalizedApplicationLayoutDirection(position);
}

// To be called after the items change. Repeated items are dropped from the list in place first,
// since the section count used by both setters is taken from what remains.
void PaletteSettings::clampSectionsToItems() {
    dropRepeatedPaletteItems(items);
    setMinimizedWindowSection(minimizedWindowSection);
    setRunningApplicationSection(runningApplicationSection);
}

// Lowercases the argument once and each entry as needed, so a list holding "com.example.Mail"
// matches "com.example.mail".
bool PaletteSettings::hidesNotificationBadges(std::string_view bundleIdentifier) const {
    const std::string lowered = lowercased(bundleIdentifier);
    return std::any_of(
        hideNotificationBadgesForBundleIdentifiers.begin(), hideNotificationBadgesForBundleIdentifiers.end(),
        [&](const std::string& hidden) { return hidden == bundleIdentifier || lowercased(hidden) == lowered; });
}

void PaletteSettings::setHidesNotificationBadges(bool hidden, std::string_view bundleIdentifier) {
    if (bundleIdentifier.empty()) {
        return;
    }
    if (hidden) {
        // Uses the case-insensitive lookup, so a second spelling of an identifier already listed
        // is not added.
        if (!hidesNotificationBadges(bundleIdentifier)) {
            hideNotificationBadgesForBundleIdentifiers.emplace_back(bundleIdentifier);
        }
        return;
    }
    const std::string lowered = lowercased(bundleIdentifier);
    // Erases all spellings that differ only in letter case; removing just the exact one could
    // leave an entry that still hides the badges.
    std::erase_if(hideNotificationBadgesForBundleIdentifiers,
                  [&](const std::string& entry) { return entry == bundleIdentifier || lowercased(entry) == lowered; });
}

// Neither the items nor any display-dependent value is merged here. The section setters therefore
// clamp against the items this object holds at the time of the call, and a caller that also takes
// over an edited item list has to do so first.
void PaletteSettings::mergeSharedEdits(const PaletteSettings& baseline, const PaletteSettings& edited) {
    using P = PaletteSettings;
    const auto copy = [&](auto member) { copyIfChanged(member, baseline, edited, *this); };
    for (const auto member :
         {&P::ignorePaletteConflict, &P::hideDuringGameMode, &P::reserveSpaceInMacOS,
          &P::itemContextMenuIncludesPaletteSettings, &P::itemContextMenuIncludesRemoveOutsideEditMode,
          &P::showsMinimizedWindows, &P::animatesMinimizedWindows}) {
        copy(member);
    }
    copy(&P::dockConflictBehavior);
    copy(&P::dockConflictTrigger);
    copy(&P::minimizedWindowAnimation);
    // Tests for an edit by hand because the value must pass through the setter: an edited section
    // of 5 becomes 3 if this object's items form only 3 sections.
    if (baseline.minimizedWindowSection != edited.minimizedWindowSection) {
        setMinimizedWindowSection(edited.minimizedWindowSection);
    }
    // May switch showsHandoffActivities as well, so it stays ahead of the copy of that field.
    if (baseline.includesRunningApplications != edited.includesRunningApplications) {
        setIncludesRunningApplications(edited.includesRunningApplications);
    }
    copy(&P::hideKeepInPaletteContextMenuItem);
    if (baseline.runningApplicationSection != edited.runningApplicationSection) {
        setRunningApplicationSection(edited.runningApplicationSection);
    }
    copy(&P::runningApplicationSortOrder);
    copy(&P::reversesRunningApplicationSortOrder);
    if (baseline.runningApplicationLayoutStartPosition != edited.runningApplicationLayoutStartPosition) {
        setRunningApplicationLayoutStartPosition(edited.runningApplicationLayoutStartPosition);
    }
    copy(&P::collapsesGapsAroundCustomOrderedApplications);
    copy(&P::runningApplicationPositions);
    copy(&P::runningApplicationClaimMetadata);
    copy(&P::deferredRunningApplicationClaimExclusions);
    copy(&P::showsRunningApplicationIndicators);
    copy(&P::showsRunningApplicationNotificationBadges);
    copy(&P::hideNotificationBadgesForBundleIdentifiers);
    // Placed after the running-applications setter so that a Handoff value changed by the edit
    // replaces the one the setter derived.
    copy(&P::showsHandoffActivities);
    copy(&P::showAppsRunningInBackground);
    copy(&P::folderContentsStyle);
    for (const auto member :
         {&P::folderClickAction, &P::folderRightClickAction, &P::folderShiftClickAction, &P::folderOptionClickAction,
          &P::folderCommandClickAction, &P::folderCommandOptionClickAction}) {
        copy(member);
    }
    copy(&P::runningApplicationDisplayScope);
    // These members are listed apart from the folder actions above; a braced list like this one
    // needs a single member-pointer type.
    for (const auto member : {&P::runningApplicationClickAction, &P::runningApplicationShiftClickAction,
                              &P::runningApplicationCommandClickAction, &P::runningApplicationOptionModifierAction}) {
        copy(member);
    }
    copy(&P::runningApplicationFilterMode);
    copy(&P::includedRunningApplicationBundleIdentifiers);
    copy(&P::excludedRunningApplicationBundleIdentifiers);
}

} // namespace zelmar
