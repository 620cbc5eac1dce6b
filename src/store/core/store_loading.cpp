#include "store/core/store_loading.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/placement/normalized_name.h"
#include "model/templates/palette_template_free_names.h"
#include "store/core/application_customization_normalization.h"
#include "store/core/palette_load_bound.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>

namespace zelmar {

namespace {

constexpr std::string_view kFirstLaunchKey = "firstLaunch";
constexpr std::string_view kDefaultPresetName = "My Appearance Preset";

// Test runs must never record a completed first launch in the defaults they happen to use.
bool runsUnderTestHarness() {
    return std::getenv("XCTestConfigurationFilePath") != nullptr;
}

// Identifier bytes in order are the order of the upper-case identifier texts, so records decoded
// in entry-key order nearly always are in order already: a stable sort would still move every
// (large) record several times.
template <typename R> void sortByIdentifier(std::vector<R>& records) {
    const auto precedes = [](const R& a, const R& b) { return a.id < b.id; };
    if (!std::is_sorted(records.begin(), records.end(), precedes)) {
        std::stable_sort(records.begin(), records.end(), precedes);
    }
}

const PlistValue* storedField(const PlistValue& entry, std::string_view key) {
    const PlistDictionary* dictionary = entry.asDictionary();
    return dictionary ? dictionary->find(key) : nullptr;
}

// Which palettes hold each item; a palette lists an item once for every time it holds it. Sorted
// lists, as thousands of items go in and a few hundred customizations look up.
class PaletteItemIndex {
public:
    void add(const Uuid& paletteID, const Uuid& itemID) {
        targets_.emplace_back(paletteID, itemID);
        holders_.emplace_back(itemID, paletteID);
    }
    // Takes the other index's targets as targets of this one (not as holders).
    void addTargets(const PaletteItemIndex& other) {
        targets_.insert(targets_.end(), other.targets_.begin(), other.targets_.end());
    }
    // Ends the adding; holders keep the order in which they were added.
    void sort() {
        std::sort(targets_.begin(), targets_.end());
        std::stable_sort(holders_.begin(), holders_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    bool holds(const Uuid& paletteID, const Uuid& itemID) const {
        return std::binary_search(targets_.begin(), targets_.end(), std::pair(paletteID, itemID));
    }
    bool knows(const Uuid& itemID) const { return !holdersOf(itemID).empty(); }
    // The palette that alone holds the item, if exactly one does.
    std::optional<Uuid> soleHolder(const Uuid& itemID) const {
        const auto holders = holdersOf(itemID);
        return holders.size() == 1 ? std::optional(holders.front().second) : std::nullopt;
    }

private:
    std::span<const std::pair<Uuid, Uuid>> holdersOf(const Uuid& itemID) const {
        const auto [first, last] = std::equal_range(holders_.begin(), holders_.end(), std::pair(itemID, Uuid()),
                                                    [](const auto& a, const auto& b) { return a.first < b.first; });
        return {first, last};
    }

    std::vector<std::pair<Uuid, Uuid>> targets_;
    std::vector<std::pair<Uuid, Uuid>> holders_;
};

// The ids of a palette entry that could not be read as a whole: its own id and the ids of its item
// dictionaries, whatever else is wrong with it.
void indexUnreadablePalette(const PlistValue& entry, PaletteItemIndex& index) {
    const std::optional<Uuid> paletteID = stored_entries_detail::storedRecordID(entry);
    const PlistValue* items = paletteID ? storedField(entry, "items") : nullptr;
    const PlistArray* array = items ? items->asArray() : nullptr;
    if (!array) {
        return;
    }
    for (const PlistValue& item : *array) {
        if (const std::optional<Uuid> itemID = stored_entries_detail::storedRecordID(item)) {
            index.add(*paletteID, *itemID);
        }
    }
}

// The name of the first candidate that is not blank and that validation accepts among `accepted`:
// the base itself, else the base cut to make room for " 2", " 3", ….
std::string availablePresetName(const std::string& base, const std::vector<AppearancePreset>& accepted) {
    const auto isAvailable = [&](const std::string& candidate) {
        return !normalizedName(candidate, kAppearancePresetNameLimit).empty() &&
               !AppearancePreset::nameValidationMessage(candidate, accepted);
    };
    if (isAvailable(base)) {
        return base;
    }
    for (std::size_t number = 2;; ++number) {
        const std::string suffix = " " + std::to_string(number);
        std::string candidate = normalizedName(base, kAppearancePresetNameLimit - suffix.size()) + suffix;
        if (isAvailable(candidate)) {
            return candidate;
        }
    }
}

// Where the items of the stored palettes are, the palettes and items kept for write-back (unread
// or beyond the load's bound) included: their customizations stay as long as they are stored.
PaletteItemIndex paletteItemIndex(const StoreCore& core, PaletteItemIndex& unreadable) {
    PaletteItemIndex index;
    for (const PaletteConfiguration& palette : core.domains().palettes.get()) {
        for (const PaletteItem& item : palette.items) {
            index.add(palette.id, item.id);
        }
    }
    // The items a load left out still belong to their palettes.
    for (const auto& [paletteID, items] : core.retainedPaletteItems()) {
        for (const PlistValue& item : items) {
            if (const std::optional<Uuid> itemID = stored_entries_detail::storedRecordID(item)) {
                index.add(paletteID, *itemID);
            }
        }
    }
    for (const RetainedEntry& entry : core.unreadableEntries(StoreDomain::palettes)) {
        indexUnreadablePalette(entry.rawValue, unreadable);
    }
    index.addTargets(unreadable);
    index.sort();
    unreadable.sort();
    return index;
}

// Moves a customization whose palette no longer holds its item to the one palette that does;
// false when none or several do.
bool recoverTarget(ItemCustomization& customization, const PaletteItemIndex& readable,
                   const PaletteItemIndex& unreadable) {
    const Uuid itemID = customization.target.itemID();
    std::optional<Uuid> holder = readable.knows(itemID) ? readable.soleHolder(itemID) : unreadable.soleHolder(itemID);
    if (!holder) {
        Loggers::storage.error("Removing item customization for missing target %{public}s",
                               customization.target.description());
        return false;
    }
    customization.target = ItemCustomizationTarget::paletteItem(*holder, itemID);
    Loggers::storage.error("Recovered item customization from interrupted palette transfer at %{public}s",
                           customization.target.description());
    return true;
}

// In the order of StoreLoading::appearancePresetPrecedes, judging each name once.
void sortInPresetPrecedence(std::vector<AppearancePreset>& presets) {
    std::vector<std::pair<bool, AppearancePreset>> judged;
    judged.reserve(presets.size());
    for (AppearancePreset& preset : presets) {
        const bool valid = AppearancePreset::isValidlyNamed(preset);
        judged.emplace_back(valid, std::move(preset));
    }
    std::stable_sort(judged.begin(), judged.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first : a.second.id < b.second.id;
    });
    for (std::size_t index = 0; index < presets.size(); ++index) {
        presets[index] = std::move(judged[index].second);
    }
}

PaletteMaterial allowedMaterial(PaletteMaterial material, DockMaterials dockMaterials) {
    return dockMaterials == DockMaterials::allowed || !isDockKind(material) ? material : PaletteMaterial::glassClear;
}

} // namespace

StoreLoading::StoreLoading(StoreCore& core, PaletteRepairs paletteRepairs, ParallelHelpers helpers)
    : core_(core), paletteRepairs_(std::move(paletteRepairs)), helpers_(helpers),
      roots_(StoredRoots::read(core.defaults())) {}

FirstLaunchState StoreLoading::run(DockMaterials dockMaterials, std::optional<bool> persistsFirstLaunchCompletion) {
    DefaultsBackend& backend = core_.backend();
    const NestedDefaults& defaults = core_.defaults();
    backend.performBatch([&] { roots_.writeChanged(defaults, migrateFolderContentsSort(roots_, helpers_)); });
    backend.performBatch([&] { roots_.writeChanged(defaults, migrateStoredSettings(defaults, roots_)); });
    FirstLaunchState firstLaunch;
    firstLaunch.isFirstLaunch = core_.decodedValue<bool>({std::string(kFirstLaunchKey)}, "Bool").value_or(true);
    firstLaunch.persistsCompletion = persistsFirstLaunchCompletion.value_or(!runsUnderTestHarness());
    firstLaunch.isPending = firstLaunch.isFirstLaunch;
    core_.beginLoading();

    // No palette is stored yet, so setting the global settings re-applies no palette.
    GlobalSettings global =
        core_.decodedValue<GlobalSettings>({std::string(storeDomainKey(StoreDomain::global))}, "GlobalSettings")
            .value_or(GlobalSettings{});
    noteReadLoss(StoreDomain::global, core_.losesStoredGlobal(global));
    core_.domains().global.set(std::move(global));
    loadDisplayRecords();
    const bool palettesUnchanged = loadPalettes();
    const bool templatesRenamed = loadPaletteTemplates();
    const bool presetsRenamed = loadAppearancePresets();
    const bool customizationsRepaired = loadItemCustomizations();
    const StoreDomainSet materialsReplaced = applyDockStyleMaterials(core_, dockMaterials);
    // Before anything is written back: what the writes replace is kept first.
    const StoredLosses losses = keepWhatTheReadCannot();

    backend.performBatch([&] {
        StoreDomainSet written;
        const auto write = [&](StoreDomain domain) {
            core_.writeDomain(domain);
            written.insert(domain);
        };
        if (customizationsRepaired) {
            write(StoreDomain::itemCustomizations);
        }
        if (presetsRenamed) {
            write(StoreDomain::appearancePresets);
        }
        if (templatesRenamed) {
            write(StoreDomain::paletteTemplates);
        }
        for (const StoreDomain domain : {StoreDomain::palettes, StoreDomain::appearancePresets}) {
            if (materialsReplaced.contains(domain)) {
                write(domain);
            }
        }
        if (!palettesUnchanged) {
            write(StoreDomain::palettes);
        }
        // Once kept, what the reading replaced is stored as read, so that no later start finds the
        // same loss again in a file other writes have changed meanwhile.
        if (!keptStoredForm_ || keptStoredForm_->wasUnreadable) {
            return;
        }
        for (const StoreDomain domain : storeWriteOrder) {
            if (losses.domains.contains(domain) && !written.contains(domain)) {
                write(domain);
            }
        }
        if (losses.firstLaunch) {
            core_.writeValue(std::nullopt, {std::string(kFirstLaunchKey)});
        }
    });
    core_.endLoading();
    return firstLaunch;
}

StoreLoading::StoredLosses StoreLoading::keepWhatTheReadCannot() {
    StoredLosses losses{readLosses_, false};
    std::string lost;
    for (const StoreDomain domain : losses.domains) {
        lost += (lost.empty() ? "" : ", ") + std::string(storeDomainKey(domain));
    }
    // Anything but a Boolean reads as a first launch, which it stays as no value.
    if (const std::optional<PlistValue> stored = core_.defaults().value({std::string(kFirstLaunchKey)});
        stored && !stored->asBool()) {
        losses.firstLaunch = true;
        lost += (lost.empty() ? "" : ", ") + std::string(kFirstLaunchKey);
    }
    Expected<std::optional<platform::StoredFormCopy>, Error> kept = core_.backend().keepStoredForm(!lost.empty());
    if (!kept) {
        Loggers::storage.error("Could not keep the settings as stored before replacing what reading them could not "
                               "keep of %{public}s: %{public}@",
                               lost, kept.error());
        return losses;
    }
    keptStoredForm_ = std::move(*kept);
    if (!keptStoredForm_ || !keptStoredForm_->isNew) {
        return losses;
    }
    if (keptStoredForm_->wasUnreadable) {
        Loggers::storage.error("The settings could not be read and start anew; they are kept as %{public}s",
                               keptStoredForm_->path);
    } else {
        Loggers::storage.error("Kept the settings as stored as %{public}s before writing back what reading them "
                               "replaced or dropped of %{public}s",
                               keptStoredForm_->path, lost);
    }
    return losses;
}

// The stored value of a domain: the migrated one when the migrations read it, else as stored.
std::optional<PlistValue> StoreLoading::storedRoot(StoreDomain domain) {
    const std::string key(storeDomainKey(domain));
    return roots_.values.contains(key) ? roots_.take(key) : core_.defaults().value({key});
}

template <typename R> DecodedEntries<R> StoreLoading::decode(StoreDomain domain, std::string_view typeName) {
    DecodedEntries<R> decoded = core_.decodeEntries<R>(domain, typeName, storedRoot(domain), helpers_);
    noteReadLoss(domain, core_.losesStoredEntries(domain, decoded.records, typeName));
    return decoded;
}

void StoreLoading::noteReadLoss(StoreDomain domain, bool lost) {
    if (lost) {
        readLosses_.insert(domain);
    }
}

void StoreLoading::loadDisplayRecords() {
    std::vector<DisplayRecord> records = decode<DisplayRecord>(StoreDomain::displays, "DisplayRecord").records;
    sortByIdentifier(records);
    core_.domains().displayRecords.set(std::move(records));
}

// Answers whether normalization left every palette as it was read.
bool StoreLoading::loadPalettes() {
    PaletteLoadBound bound(storedRoot(StoreDomain::palettes));
    DecodedEntries<PaletteConfiguration> entries = decodeStoredEntries<PaletteConfiguration>(
        bound.shown(), {std::string(storeDomainKey(StoreDomain::palettes))}, "PaletteConfiguration", helpers_);
    // An unreadable entry goes back whole, the items beyond the bound among them.
    bound.restoreWholeEntries(entries.unreadable);
    core_.retainEntries(StoreDomain::palettes, std::move(entries.unreadable));
    core_.retainEntries(StoreDomain::palettes, bound.takePalettesBeyond());
    if (std::map<std::string, PlistArray> items = bound.takeItemsBeyond(); !items.empty()) {
        std::map<std::string, Uuid> readFrom;
        for (std::size_t index = 0; index < entries.records.size(); ++index) {
            readFrom.emplace(entries.keys[index], entries.records[index].id);
        }
        core_.retainPaletteItems(std::move(items), readFrom);
    }
    // Once what lies beyond the bound is retained: the write puts it back, so it is no loss.
    noteReadLoss(StoreDomain::palettes,
                 core_.losesStoredEntries(StoreDomain::palettes, entries.records, "PaletteConfiguration"));
    std::vector<PaletteConfiguration> decoded = std::move(entries.records);
    sortByIdentifier(decoded);
    Observed<std::vector<PaletteConfiguration>>& palettes = core_.domains().palettes;
    // Normalization may read the store, so it holds the decoded list until every palette is done.
    palettes.set(std::move(decoded));
    std::vector<std::pair<std::size_t, PaletteConfiguration>> changed;
    const std::vector<PaletteConfiguration>& loaded = palettes.get();
    for (std::size_t index = 0; index < loaded.size(); ++index) {
        if (std::optional<PaletteConfiguration> normalized = paletteRepairs_.normalizePalette(loaded[index])) {
            changed.emplace_back(index, std::move(*normalized));
        }
    }
    const bool unchanged = changed.empty();
    if (!unchanged) {
        std::vector<PaletteConfiguration> normalized = loaded;
        for (auto& [index, palette] : changed) {
            normalized[index] = std::move(palette);
        }
        // Nothing stored palettes since they were read, and one of them differs.
        palettes.setAlwaysNotify(std::move(normalized));
    }
    for (const PaletteConfiguration& palette : palettes.get()) {
        paletteRepairs_.reportClaimMetadataIssues(palette);
    }
    return unchanged;
}

// Gives every template a name no other template has, keeping the first of a shared name in
// template order; answers whether any stored name changed.
bool StoreLoading::loadPaletteTemplates() {
    const std::optional<PlistValue> stored = storedRoot(StoreDomain::paletteTemplates);
    DecodedEntries<PaletteTemplate> decoded =
        core_.decodeEntries<PaletteTemplate>(StoreDomain::paletteTemplates, "PaletteTemplate", stored, helpers_);
    noteReadLoss(StoreDomain::paletteTemplates,
                 core_.losesStoredEntries(StoreDomain::paletteTemplates, decoded.records, "PaletteTemplate"));
    // Reading normalizes names, so a name is compared with its stored text to notice the repair.
    std::map<Uuid, std::string> storedNames;
    const PlistDictionary* entries = stored ? stored->asDictionary() : nullptr;
    for (std::size_t index = 0; entries && index < decoded.records.size(); ++index) {
        const PlistValue* entry = entries->find(decoded.keys[index]);
        const PlistValue* name = entry ? storedField(*entry, "name") : nullptr;
        if (const std::string* text = name ? name->asString() : nullptr) {
            storedNames.emplace(decoded.records[index].id, *text);
        }
    }
    std::vector<PaletteTemplate> templates = std::move(decoded.records);
    PaletteTemplate::sortByName(templates);

    // Only names take part in finding a free name, and names match by their keys: each key is
    // made once. A template's name is free when no template named before it took it and no other
    // template is stored under it. Asked of two sets, that stays linear in the templates.
    std::vector<std::string> storedKeys;
    storedKeys.reserve(templates.size());
    std::unordered_set<std::string> storedKeySet;
    for (const PaletteTemplate& paletteTemplate : templates) {
        storedKeys.push_back(PaletteTemplate::nameKey(paletteTemplate.name));
        storedKeySet.insert(storedKeys.back());
    }
    std::unordered_set<std::string> acceptedKeys;
    const std::string* ownKey = nullptr;
    PaletteTemplateFreeNames freeNames([&](const std::string& key) {
        return acceptedKeys.contains(key) || (key != *ownKey && storedKeySet.contains(key));
    });
    bool renamed = false;
    for (std::size_t index = 0; index < templates.size(); ++index) {
        PaletteTemplate& paletteTemplate = templates[index];
        ownKey = &storedKeys[index];
        std::string name = freeNames.uniqueName(paletteTemplate.name);
        const auto storedName = storedNames.find(paletteTemplate.id);
        const std::string& previous = storedName != storedNames.end() ? storedName->second : paletteTemplate.name;
        if (name != previous) {
            Loggers::storage.log(
                "Renamed palette template %{public}s from %{public}s to %{public}s while preserving its saved "
                "settings",
                paletteTemplate.id.uuidString(), previous, name);
            renamed = true;
        }
        paletteTemplate.name = std::move(name);
        acceptedKeys.insert(PaletteTemplate::nameKey(paletteTemplate.name));
    }
    PaletteTemplate::sortByName(templates);
    core_.domains().paletteTemplates.set(std::move(templates));
    return renamed;
}

// Gives every preset a usable name of its own, validly named presets choosing first; answers
// whether any stored name changed.
bool StoreLoading::loadAppearancePresets() {
    std::vector<AppearancePreset> presets =
        decode<AppearancePreset>(StoreDomain::appearancePresets, "AppearancePreset").records;
    sortInPresetPrecedence(presets);
    std::vector<AppearancePreset> accepted;
    accepted.reserve(presets.size());
    bool renamed = false;
    for (AppearancePreset& preset : presets) {
        std::string base = normalizedName(preset.name, kAppearancePresetNameLimit);
        if (base.empty()) {
            base = kDefaultPresetName;
        }
        const std::string name = availablePresetName(base, accepted);
        if (name != preset.name) {
            Loggers::storage.log(
                "Renamed appearance preset %{public}s from %{public}s to %{public}s while preserving its saved "
                "appearance",
                preset.id.uuidString(), preset.name, name);
            renamed = true;
        }
        accepted.push_back({preset.id, normalizedName(name, kAppearancePresetNameLimit), std::move(preset.appearance)});
    }
    core_.domains().appearancePresets.set(std::move(accepted));
    return renamed;
}

// Drops customizations that point nowhere, are empty or repeat a target; answers whether the
// stored customizations need writing.
bool StoreLoading::loadItemCustomizations() {
    std::vector<ItemCustomization> decoded =
        decode<ItemCustomization>(StoreDomain::itemCustomizations, "ItemCustomization").records;
    PaletteItemIndex unreadable;
    const PaletteItemIndex index = paletteItemIndex(core_, unreadable);
    sortByIdentifier(decoded);

    bool repaired = false;
    std::vector<ItemCustomization> accepted;
    std::vector<ItemCustomization> applications;
    std::set<std::string> acceptedTargets;
    for (ItemCustomization& customization : decoded) {
        const ItemCustomizationTarget& target = customization.target;
        if (target.kind() == ItemCustomizationTarget::Kind::paletteItem &&
            !index.holds(target.paletteID(), target.itemID())) {
            repaired = true;
            if (!recoverTarget(customization, index, unreadable)) {
                continue;
            }
        }
        if (customization.isEmpty()) {
            Loggers::storage.error("Skipping empty item customization %{public}s", customization.id.uuidString());
            repaired = true;
            continue;
        }
        if (customization.target.kind() == ItemCustomizationTarget::Kind::application) {
            applications.push_back(std::move(customization));
            continue;
        }
        // Palette-item and custom-application targets are equal exactly when their texts are.
        std::string targetText = customization.target.description();
        if (!acceptedTargets.insert(targetText).second) {
            Loggers::storage.error("Skipping duplicate item customization target %{public}s", targetText);
            repaired = true;
            continue;
        }
        accepted.push_back(std::move(customization));
    }
    NormalizedApplicationCustomizations normalized = normalizeApplicationCustomizations(std::move(applications));
    accepted.insert(accepted.end(), std::make_move_iterator(normalized.customizations.begin()),
                    std::make_move_iterator(normalized.customizations.end()));
    sortByIdentifier(accepted);
    core_.domains().itemCustomizations.set(std::move(accepted));
    return repaired || normalized.changed;
}

void StoreLoading::normalizeDockStyleMaterials(StoreCore& core, DockMaterials dockMaterials) {
    const StoreDomainSet replaced = applyDockStyleMaterials(core, dockMaterials);
    for (const StoreDomain domain : {StoreDomain::palettes, StoreDomain::appearancePresets}) {
        if (replaced.contains(domain)) {
            core.writeDomain(domain);
        }
    }
}

StoreDomainSet StoreLoading::applyDockStyleMaterials(StoreCore& core, DockMaterials dockMaterials) {
    StoreDomainSet replaced;
    ObservedDomains& domains = core.domains();
    // Only the materials can change, so the palettes are copied only when one of them must.
    const auto keepsMaterials = [&](const PaletteConfiguration& palette) {
        return allowedMaterial(palette.appearance.material, dockMaterials) == palette.appearance.material &&
               std::ranges::all_of(palette.displayConfigurations, [&](const auto& entry) {
                   const PaletteMaterial material = entry.second.overrides.material;
                   return allowedMaterial(material, dockMaterials) == material;
               });
    };
    if (!std::ranges::all_of(domains.palettes.get(), keepsMaterials)) {
        std::vector<PaletteConfiguration> palettes = domains.palettes.get();
        for (PaletteConfiguration& palette : palettes) {
            palette.appearance.material = allowedMaterial(palette.appearance.material, dockMaterials);
            for (auto& [displayKey, configuration] : palette.displayConfigurations) {
                configuration.overrides.material = allowedMaterial(configuration.overrides.material, dockMaterials);
            }
        }
        domains.palettes.set(std::move(palettes));
        replaced.insert(StoreDomain::palettes);
    }

    std::vector<AppearancePreset> presets = domains.appearancePresets.get();
    for (AppearancePreset& preset : presets) {
        preset.name = normalizedName(preset.name, kAppearancePresetNameLimit);
        preset.appearance.material = allowedMaterial(preset.appearance.material, dockMaterials);
    }
    if (presets != domains.appearancePresets.get()) {
        domains.appearancePresets.set(std::move(presets));
        replaced.insert(StoreDomain::appearancePresets);
    }
    return replaced;
}

bool StoreLoading::appearancePresetPrecedes(const AppearancePreset& a, const AppearancePreset& b) {
    const bool aValid = AppearancePreset::isValidlyNamed(a);
    if (aValid != AppearancePreset::isValidlyNamed(b)) {
        return aValid;
    }
    return a.id < b.id;
}

} // namespace zelmar
