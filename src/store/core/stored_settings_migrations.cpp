/*
 * Strips legacy keys out of in-memory copies of the stored domains and reports which domains
 * changed. `StoredRoots::read` fills the roots, both migrations edit them in place and answer the
 * changed keys, `writeChanged` stores the roots those keys name, and `take` moves a root out. That
 * order matters, because a root already taken is no longer there to be migrated or written. Both
 * migrations look through const access first and go down the mutating path for the entries where
 * that look found a key, so a load with nothing to remove leaves the shared nodes alone.
 */
#include "store/core/stored_settings_migrations.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace zelmar {

namespace {

constexpr std::string_view kFormatVersionKey = "formatVersion";
constexpr std::array<std::string_view, 2> kLegacyPaletteKeys{"itemContextMenuIncludesPaletteActions",
                                                             "runningApplicationFilterBundleIdentifiers"};

enum class SettingsPlace { entry, underSettings };
enum class LegacyKeys { remove, keep };

// This is also the order in which `writeChanged` stores the domains; a key missing here would be
// neither read nor written.
constexpr std::string_view kRootKeys[] = {"palettes", "paletteTemplates", "appearancePresets"};

struct ItemListLocation {
    std::string_view root;
    KeyPath itemsPath;
};

// The keys of a stored dictionary in ascending order.
std::vector<std::string> sortedKeys(const PlistDictionary& dictionary) {
    std::vector<std::string> keys = dictionary.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Stored values share their nodes with the preference domain's copy (plist_value.h), and writing
// through a value copies the nodes on its path. So each migration first looks through const
// access and takes the writing path only for the entries and items it changes.

// The value at `path` below `value`, when every step is a dictionary.
const PlistValue* nestedValue(const PlistValue& value, const KeyPath& path) {
    // An empty path takes no step and answers `value` itself, so palettes and presets, whose
    // settings are the entry, go through the same code as templates.
    const PlistValue* current = &value;
    for (const std::string& component : path) {
        current = current->find(component);
        if (!current) {
            return nullptr;
        }
    }
    return current;
}

// The same walk through mutable access. Callers come here after a const look has found something
// to change, and that look is also why they may dereference the result without a null check.
PlistValue* nestedValue(PlistValue& value, const KeyPath& path) {
    PlistValue* current = &value;
    for (const std::string& component : path) {
        current = current->find(component);
        if (!current) {
            return nullptr;
        }
    }
    return current;
}

bool holdsFolderContentsSort(const PlistValue& item) {
    return item.find("folderContentsSort") != nullptr;
}

// One stored entry's item list, as a const look finds it.
struct StoredItemList {
    std::optional<PlistValue>* root;
    const ItemListLocation* location;
    const std::string* entryKey;
    // Good for the look alone. Once an entry is edited, its array may be a fresh copy while this
    // pointer still names the old one, so the edit finds the list again from `root`, `entryKey`
    // and `location`.
    const PlistArray* items;
};

// The item lists of every entry under the locations, in the order the migration visits them.
std::vector<StoredItemList> storedItemLists(StoredRoots& roots, std::span<const ItemListLocation> locations,
                                            std::vector<std::vector<std::string>>& entryKeys) {
    std::vector<StoredItemList> lists;
    // The lists point at the strings in `entryKeys`, so the caller owns that vector and must keep
    // it alive and unchanged for as long as it uses the lists.
    entryKeys.reserve(locations.size());
    for (const ItemListLocation& location : locations) {
        std::optional<PlistValue>& root = roots.values[std::string(location.root)];
        const PlistDictionary* entries = root ? std::as_const(*root).asDictionary() : nullptr;
        // A root that is absent or not a dictionary still gets an empty key list, so that `back()`
        // below belongs to this location and not to the one before.
        entryKeys.push_back(entries ? sortedKeys(*entries) : std::vector<std::string>{});
        for (const std::string& entryKey : entryKeys.back()) {
            const PlistValue* items = nestedValue(*std::as_const(*root).find(entryKey), location.itemsPath);
            if (const PlistArray* array = items ? items->asArray() : nullptr) {
                lists.push_back({&root, &location, &entryKey, array});
            }
        }
    }
    return lists;
}

// Which lists hold the key in an item. A load has thousands of items to look through and nearly
// never finds one, so the helpers look with the caller.
std::vector<char> holdingFolderContentsSort(const std::vector<StoredItemList>& lists, const ParallelHelpers& helpers) {
    // One char per list rather than `std::vector<bool>`, whose packed bits would have helpers
    // writing neighbouring results to the same byte at the same time.
    std::vector<char> holding(lists.size(), 0);
    const auto look = [&](std::size_t index) {
        holding[index] = std::ranges::any_of(*lists[index].items, holdsFolderContentsSort) ? 1 : 0;
    };
    const bool looked = runInParts(lists.size(), helpers, [&]() -> PartWorker {
        return [&](std::size_t index) {
            look(index);
            return true;
        };
    });
    // When the parallel run does not succeed, every list is looked at again here. `look`
    // overwrites its own slot, so results left by a partial run do not matter.
    if (!looked) {
        for (std::size_t index = 0; index < lists.size(); ++index) {
            look(index);
        }
    }
    return holding;
}

// Must test the same keys as `removeLegacyKeys` clears. A key tested but not removed would report
// a change each time, and one removed but not tested would stay whenever it is the only one
// present.
bool holdsLegacyKeys(const PlistValue& settings, LegacyKeys legacyKeys) {
    if (legacyKeys == LegacyKeys::remove &&
        std::ranges::any_of(kLegacyPaletteKeys, [&](std::string_view key) { return settings.find(key) != nullptr; })) {
        return true;
    }
    const PlistValue* appearance = settings.find("appearance");
    return appearance && appearance->find("iconPaddingPercent") != nullptr;
}

// Removes the legacy keys from one entry's settings.
void removeLegacyKeys(PlistDictionary& settings, LegacyKeys legacyKeys) {
    if (legacyKeys == LegacyKeys::remove) {
        for (const std::string_view key : kLegacyPaletteKeys) {
            settings.erase(key);
        }
    }
    if (PlistValue* appearance = settings.find("appearance")) {
        if (PlistDictionary* dictionary = appearance->asDictionary()) {
            dictionary->erase("iconPaddingPercent");
        }
    }
}

// Answers whether an entry changed.
bool migrateStoredEntries(StoredRoots& roots, std::string_view key, SettingsPlace place, LegacyKeys legacyKeys) {
    std::optional<PlistValue>& stored = roots.values[std::string(key)];
    const PlistDictionary* entries = stored ? std::as_const(*stored).asDictionary() : nullptr;
    if (!entries) {
        return false;
    }
    const KeyPath settingsPath = place == SettingsPlace::underSettings ? KeyPath{"settings"} : KeyPath{};
    bool changed = false;
    // The keys are copied before the loop and each entry is looked up anew, since `entries` points
    // at the dictionary as it was before the first edit, which the writing path may have replaced
    // with a copy.
    for (const std::string& entryKey : sortedKeys(*entries)) {
        const PlistValue* settings = nestedValue(*std::as_const(*stored).find(entryKey), settingsPath);
        // The dictionary check is what allows the result of `asDictionary()` to be dereferenced
        // below.
        if (!settings || !settings->isDictionary() || !holdsLegacyKeys(*settings, legacyKeys)) {
            continue;
        }
        removeLegacyKeys(*nestedValue(*stored->find(entryKey), settingsPath)->asDictionary(), legacyKeys);
        changed = true;
    }
    return changed;
}

} // namespace

StoredRoots StoredRoots::read(const NestedDefaults& defaults) {
    StoredRoots roots;
    for (const std::string_view key : kRootKeys) {
        roots.values.emplace(std::string(key), defaults.value({std::string(key)}));
    }
    return roots;
}

void StoredRoots::writeChanged(const NestedDefaults& defaults, const std::set<std::string>& changed) const {
    // In the order the migrations visit the domains, whatever order `changed` keeps.
    for (const std::string_view key : kRootKeys) {
        const auto found = values.find(key);
        // A root that was taken or had no stored value is skipped even when `changed` names it.
        if (changed.contains(std::string(key)) && found != values.end() && found->second) {
            defaults.setValue(*found->second, {std::string(key)});
        }
    }
}

std::optional<PlistValue> StoredRoots::take(const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end()) {
        return std::nullopt;
    }
    std::optional<PlistValue> value = std::move(found->second);
    // Erasing the entry makes a second `take` of the same key answer nothing instead of a
    // moved-from value.
    values.erase(found);
    return value;
}

std::set<std::string> migrateFolderContentsSort(StoredRoots& roots, const ParallelHelpers& helpers) {
    static const ItemListLocation locations[] = {{"palettes", {"items"}}, {"paletteTemplates", {"settings", "items"}}};
    std::vector<std::vector<std::string>> entryKeys;
    const std::vector<StoredItemList> lists = storedItemLists(roots, locations, entryKeys);
    const std::vector<char> holding = holdingFolderContentsSort(lists, helpers);
    std::set<std::string> changed;
    for (std::size_t index = 0; index < lists.size(); ++index) {
        if (!holding[index]) {
            continue;
        }
        const StoredItemList& list = lists[index];
        PlistValue& entry = *(*list.root)->find(*list.entryKey);
        for (PlistValue& item : *nestedValue(entry, list.location->itemsPath)->asArray()) {
            // The test goes through const access so that an item without the key is not copied by
            // being looked at. A hit also proves the item is a dictionary, so the next line may
            // dereference it.
            if (holdsFolderContentsSort(std::as_const(item))) {
                item.asDictionary()->erase("folderContentsSort");
            }
        }
        changed.insert(std::string(list.location->root));
    }
    return changed;
}

std::set<std::string> migrateStoredSettings(const NestedDefaults& defaults, StoredRoots& roots) {
    // This key is not among the roots, so it is cleared in the defaults at once and does not
    // appear in the returned set. Asking first avoids a write when it is absent.
    if (defaults.value({std::string(kFormatVersionKey)})) {
        defaults.setValue(std::nullopt, {std::string(kFormatVersionKey)});
    }
    std::set<std::string> changed;
    const auto migrate = [&](std::string_view key, SettingsPlace place, LegacyKeys legacyKeys) {
        if (migrateStoredEntries(roots, key, place, legacyKeys)) {
            changed.insert(std::string(key));
        }
    };
    migrate("palettes", SettingsPlace::entry, LegacyKeys::remove);
    migrate("paletteTemplates", SettingsPlace::underSettings, LegacyKeys::remove);
    migrate("appearancePresets", SettingsPlace::entry, LegacyKeys::keep);
    return changed;
}

} // namespace zelmar
