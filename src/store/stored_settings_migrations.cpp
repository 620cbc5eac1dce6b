#include "store/stored_settings_migrations.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zelmar {

namespace {

constexpr std::string_view kFormatVersionKey = "formatVersion";
constexpr std::array<std::string_view, 2> kLegacyPaletteKeys{"itemContextMenuIncludesPaletteActions",
                                                             "runningApplicationFilterBundleIdentifiers"};

enum class SettingsPlace { entry, underSettings };
enum class LegacyKeys { remove, keep };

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

// The dictionary at `path` below `dictionary`, when every step is one.
PlistDictionary* nestedDictionary(PlistDictionary& dictionary, const KeyPath& path) {
    PlistDictionary* current = &dictionary;
    for (const std::string& component : path) {
        PlistValue* next = current->find(component);
        current = next ? next->asDictionary() : nullptr;
        if (!current) {
            return nullptr;
        }
    }
    return current;
}

// The whole root is read once and written back once when an item changed: reading every item list
// through its own key path would copy the root for each entry.
void removeFolderContentsSort(const NestedDefaults& defaults, const ItemListLocation& location) {
    const KeyPath rootPath{std::string(location.root)};
    std::optional<PlistValue> root = defaults.value(rootPath);
    PlistDictionary* entries = root ? root->asDictionary() : nullptr;
    if (!entries) {
        return;
    }
    const KeyPath containerPath(location.itemsPath.begin(), location.itemsPath.end() - 1);
    const std::string& itemsKey = location.itemsPath.back();
    bool changed = false;
    for (const std::string& entryKey : sortedKeys(*entries)) {
        PlistDictionary* entry = entries->find(entryKey)->asDictionary();
        PlistDictionary* container = entry ? nestedDictionary(*entry, containerPath) : nullptr;
        PlistValue* items = container ? container->find(itemsKey) : nullptr;
        PlistArray* array = items ? items->asArray() : nullptr;
        if (!array) {
            continue;
        }
        for (PlistValue& item : *array) {
            if (PlistDictionary* dictionary = item.asDictionary()) {
                changed = dictionary->erase("folderContentsSort") || changed;
            }
        }
    }
    if (changed) {
        defaults.setValue(std::move(*root), rootPath);
    }
}

// Removes the legacy keys from one entry's settings; answers whether anything was removed.
bool removeLegacyKeys(PlistDictionary& settings, LegacyKeys legacyKeys) {
    bool changed = false;
    if (legacyKeys == LegacyKeys::remove) {
        for (const std::string_view key : kLegacyPaletteKeys) {
            changed = settings.erase(key) || changed;
        }
    }
    if (PlistValue* appearance = settings.find("appearance")) {
        if (PlistDictionary* dictionary = appearance->asDictionary()) {
            changed = dictionary->erase("iconPaddingPercent") || changed;
        }
    }
    return changed;
}

void migrateStoredEntries(const NestedDefaults& defaults, std::string_view key, SettingsPlace place,
                          LegacyKeys legacyKeys) {
    const KeyPath path{std::string(key)};
    std::optional<PlistValue> stored = defaults.value(path);
    PlistDictionary* entries = stored ? stored->asDictionary() : nullptr;
    if (!entries) {
        return;
    }
    bool changed = false;
    for (const std::string& entryKey : sortedKeys(*entries)) {
        PlistDictionary* entry = entries->find(entryKey)->asDictionary();
        PlistDictionary* settings = entry;
        if (entry && place == SettingsPlace::underSettings) {
            PlistValue* nested = entry->find("settings");
            settings = nested ? nested->asDictionary() : nullptr;
        }
        if (settings) {
            changed = removeLegacyKeys(*settings, legacyKeys) || changed;
        }
    }
    if (changed) {
        defaults.setValue(std::move(*stored), path);
    }
}

} // namespace

void migrateFolderContentsSort(const NestedDefaults& defaults) {
    removeFolderContentsSort(defaults, {"palettes", {"items"}});
    removeFolderContentsSort(defaults, {"paletteTemplates", {"settings", "items"}});
}

void migrateStoredSettings(const NestedDefaults& defaults) {
    if (defaults.value({std::string(kFormatVersionKey)})) {
        defaults.setValue(std::nullopt, {std::string(kFormatVersionKey)});
    }
    migrateStoredEntries(defaults, "palettes", SettingsPlace::entry, LegacyKeys::remove);
    migrateStoredEntries(defaults, "paletteTemplates", SettingsPlace::underSettings, LegacyKeys::remove);
    migrateStoredEntries(defaults, "appearancePresets", SettingsPlace::entry, LegacyKeys::keep);
}

} // namespace zelmar
