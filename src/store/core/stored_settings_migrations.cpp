#include "store/core/stored_settings_migrations.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace zelmar {

namespace {

constexpr std::string_view kFormatVersionKey = "formatVersion";
constexpr std::array<std::string_view, 2> kLegacyPaletteKeys{"itemContextMenuIncludesPaletteActions",
                                                             "runningApplicationFilterBundleIdentifiers"};

enum class SettingsPlace { entry, underSettings };
enum class LegacyKeys { remove, keep };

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
    const PlistValue* current = &value;
    for (const std::string& component : path) {
        current = current->find(component);
        if (!current) {
            return nullptr;
        }
    }
    return current;
}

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

// Answers whether an item changed.
bool removeFolderContentsSort(StoredRoots& roots, const ItemListLocation& location) {
    std::optional<PlistValue>& root = roots.values[std::string(location.root)];
    const PlistDictionary* entries = root ? std::as_const(*root).asDictionary() : nullptr;
    if (!entries) {
        return false;
    }
    bool changed = false;
    for (const std::string& entryKey : sortedKeys(*entries)) {
        const PlistValue* items = nestedValue(*std::as_const(*root).find(entryKey), location.itemsPath);
        const PlistArray* array = items ? items->asArray() : nullptr;
        if (!array || std::none_of(array->begin(), array->end(), holdsFolderContentsSort)) {
            continue;
        }
        for (PlistValue& item : *nestedValue(*root->find(entryKey), location.itemsPath)->asArray()) {
            if (holdsFolderContentsSort(std::as_const(item))) {
                item.asDictionary()->erase("folderContentsSort");
            }
        }
        changed = true;
    }
    return changed;
}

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
    for (const std::string& entryKey : sortedKeys(*entries)) {
        const PlistValue* settings = nestedValue(*std::as_const(*stored).find(entryKey), settingsPath);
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
    values.erase(found);
    return value;
}

std::set<std::string> migrateFolderContentsSort(StoredRoots& roots) {
    std::set<std::string> changed;
    for (const ItemListLocation& location :
         {ItemListLocation{"palettes", {"items"}}, ItemListLocation{"paletteTemplates", {"settings", "items"}}}) {
        if (removeFolderContentsSort(roots, location)) {
            changed.insert(std::string(location.root));
        }
    }
    return changed;
}

std::set<std::string> migrateStoredSettings(const NestedDefaults& defaults, StoredRoots& roots) {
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
