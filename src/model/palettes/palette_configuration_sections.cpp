/*
 * Keeps the section numbers of a palette within the sections its item list forms, creates new
 * palettes and maintains the list of applications whose notification badges are hidden. The
 * section count is computed from the items on each call, so code that replaces the items has to
 * call clampSectionsToItems afterwards. Badge lookups ignore letter case, and the setter relies on
 * the same comparison to avoid duplicates.
 */
#include <algorithm>

#include "foundation/text/text.h"
#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

std::int64_t PaletteConfiguration::sectionCount() const {
    return paletteSectionCount(items);
}

// No value stays no value and is not turned into a number. With 3 sections, 7 becomes 3 and 0
// becomes 1. std::clamp needs an upper bound no lower than the lower one, so sectionCount() must
// be at least 1.
void PaletteConfiguration::setMinimizedWindowSection(std::optional<std::int64_t> section) {
    minimizedWindowSection =
        section ? std::optional(std::clamp<std::int64_t>(*section, 1, sectionCount())) : std::nullopt;
}

// An unset section means the last one, so it follows the palette as sections are added. With 3
// sections, unset gives 3, and a stored 5 also gives 3 without being rewritten.
std::int64_t PaletteConfiguration::effectiveMinimizedWindowSection() const {
    const std::int64_t count = sectionCount();
    return std::clamp<std::int64_t>(minimizedWindowSection.value_or(count), 1, count);
}

void PaletteConfiguration::setRunningApplicationSection(std::int64_t section) {
    runningApplicationSection = std::clamp<std::int64_t>(section, 1, sectionCount());
}

// Handoff activities follow the flag only when it flips; setting the value it already has leaves a
// separately chosen showsHandoffActivities alone.
void PaletteConfiguration::setIncludesRunningApplications(bool includes) {
    if (includes != includesRunningApplications) {
        showsHandoffActivities = includes;
    }
    includesRunningApplications = includes;
}

void PaletteConfiguration::setRunningApplicationLayoutStartPosition(std::int64_t position) {
    runningApplicationLayoutStartPosition = normalizedApplicationLayoutDirection(position);
}

void PaletteConfiguration::clampSectionsToItems() {
    // The list is cleaned before the setters run because they count sections from it. Passing each
    // field to its own setter re-applies the limit to the current value.
    items = uniquePaletteItems(std::move(items));
    setMinimizedWindowSection(minimizedWindowSection);
    setRunningApplicationSection(runningApplicationSection);
}

PaletteConfiguration PaletteConfiguration::makeNew(std::string_view name, const Uuid& displayRecordID) {
    PaletteConfiguration palette;
    palette.id = Uuid::random();
    palette.name = truncatedPaletteName(name);
    palette.singleDisplayRecordID = displayRecordID;
    palette.multipleDisplayRecordIDs = {displayRecordID};
    palette.appearance = PaletteAppearance::defaultPreset();
    return palette;
}

bool PaletteConfiguration::hidesNotificationBadges(std::string_view bundleIdentifier) const {
    const std::string lowered = lowercased(bundleIdentifier);
    // The exact comparison comes first and spares lowercasing an entry that already matches.
    return std::any_of(
        hideNotificationBadgesForBundleIdentifiers.begin(), hideNotificationBadgesForBundleIdentifiers.end(),
        [&](const std::string& hidden) { return hidden == bundleIdentifier || lowercased(hidden) == lowered; });
}

// Hiding adds nothing if an entry matches in any letter case, so the first spelling is kept.
// Showing again removes each matching spelling: "com.example.app" also erases "com.example.App".
// An empty identifier is ignored.
void PaletteConfiguration::setHidesNotificationBadges(bool hidden, std::string_view bundleIdentifier) {
    if (bundleIdentifier.empty()) {
        return;
    }
    if (hidden) {
        if (!hidesNotificationBadges(bundleIdentifier)) {
            hideNotificationBadgesForBundleIdentifiers.emplace_back(bundleIdentifier);
        }
        return;
    }
    const std::string lowered = lowercased(bundleIdentifier);
    std::erase_if(hideNotificationBadgesForBundleIdentifiers,
                  [&](const std::string& entry) { return entry == bundleIdentifier || lowercased(entry) == lowered; });
}

} // namespace zelmar
