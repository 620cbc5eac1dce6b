#include "store/core/stored_settings_migrations.h"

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

// Answers whether an item changed.
bool removeFolderContentsSort(StoredRoots& roots, const ItemListLocation& location) {
    std::optional<PlistValue>& root = roots.values[std::string(location.root)];
    PlistDictionary* entries = root ? root->asDictionary() : nullptr;
    if (!entries) {
        return false;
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
    return changed;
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

// Answers whether an entry changed.
bool migrateStoredEntries(StoredRoots& roots, std::string_view key, SettingsPlace place, LegacyKeys legacyKeys) {
    std::optional<PlistValue>& stored = roots.values[std::string(key)];
    PlistDictionary* entries = stored ? stored->asDictionary() : nullptr;
    if (!entries) {
        return false;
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
