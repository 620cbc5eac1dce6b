// The decoders of stored model records under arbitrary property lists. Besides "never crash", it
// checks properties of whatever reads:
// - a record that decodes writes a form that decodes again, and writing that gives the same form;
// - a record that fails throws DecodingError with a one-line description;
// - the order of folder entries is a permutation of its input and is stable under sorting again.
//
// The top-level value is tried as every record; its array elements (or those under "items") are
// tried as palette items, the way the palette record reads its list. A palette that reads also goes
// through the display and merge operations, and the appearance rules run on whatever reals it holds.

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "model/items/application_customization_identity.h"
#include "model/items/folder_contents_settings.h"
#include "model/items/palette_item.h"
#include "model/items/shortcut_reference.h"
#include "model/items/volume_reference.h"
#include "model/palettes/appearance_preset.h"
#include "model/palettes/display_record.h"
#include "model/palettes/global_settings.h"
#include "model/palettes/palette_configuration.h"

namespace {

using namespace zelmar;
using fuzz::require;

template <typename T> void checkRecord(const PlistValue& value) {
    try {
        const PlistValue encoded = encodePlist(decodePlist<T>(value));
        require(encodePlist(decodePlist<T>(encoded)) == encoded);
    } catch (const DecodingError& error) {
        const std::string description = error.description();
        require(!description.empty() && description.find('\n') == std::string::npos);
    }
}

// The path operations of an item, on whatever path it holds.
void checkItemOperations(const PlistValue& value) {
    try {
        const PaletteItem item = decodePlist<PaletteItem>(value);
        static const std::optional<Url> home = Url::fileURL("/Users/me", DirectoryHint::isDirectory);
        const PaletteItem relocated = item.applyingTemplateImportFallback(home);
        require(relocated.id == item.id && relocated.kind == item.kind);
        (void)item.homeRelocatedURL(std::nullopt);
    } catch (const DecodingError&) {
    }
}

void checkItems(const PlistValue& value) {
    const PlistArray* list = value.asArray();
    if (const PlistValue* items = value.find("items")) {
        list = items->asArray();
    }
    if (!list) {
        return;
    }
    for (const PlistValue& element : *list) {
        checkRecord<PaletteItem>(element);
        checkItemOperations(element);
    }
}

// Display targeting, per-display resolution, merging and variation on a palette as it was read:
// every result must still write and read back.
void checkPaletteOperations(const PlistValue& value) {
    PaletteConfiguration palette;
    try {
        palette = decodePlist<PaletteConfiguration>(value);
    } catch (const DecodingError&) {
        return;
    }
    std::set<Uuid> displays = palette.targetDisplayRecordIDs();
    displays.insert(palette.singleDisplayRecordID);
    for (const auto& [key, entry] : palette.displayConfigurations) {
        displays.insert(*Uuid::fromString(key));
    }
    for (const Uuid& display : displays) {
        const PaletteConfiguration baseline = palette.resolvedForDisplay(display);
        PaletteConfiguration edited = baseline;
        edited.appearance.setIconSize(edited.appearance.iconSize * 1.5,
                                      PaletteAppearance::IconSizeProportions::captured(edited.appearance, true));
        edited.edge = PaletteEdge::left;
        edited.runningApplicationSection += 1;
        palette.mergingEdits(baseline, edited, display);
    }
    for (const auto& entry : rawValueCases<PaletteDisplayAttribute>()) {
        const DisplayVariation flipped =
            palette.varyByDisplay.contains(entry.value) ? DisplayVariation::shared : DisplayVariation::variesByDisplay;
        palette.setVaryByDisplay(flipped, entry.value, palette.singleDisplayRecordID, displays);
    }
    palette.removeDisplay(palette.singleDisplayRecordID);
    palette.clampSectionsToItems();
    const PlistValue encoded = encodePlist(palette);
    require(encodePlist(decodePlist<PaletteConfiguration>(encoded)) == encoded);
}

// The appearance rules on the reals of an appearance as read.
void checkAppearanceRules(const PlistValue& value) {
    const PaletteAppearance appearance = decodePlist<PaletteAppearance>(PlistValue::dictionary());
    const PlistArray* reals = value.asArray();
    if (!reals) {
        return;
    }
    for (const PlistValue& element : *reals) {
        const double number = element.asNumber().value_or(0);
        PaletteAppearance changed = PaletteAppearance::dockPreset(number);
        changed.setIconSize(number, PaletteAppearance::IconSizeProportions{number, -number, std::nullopt});
        changed.setIconPadding(number);
        changed.setIconSpacing(-number);
        require(changed.iconSpacing >= -64 && changed.iconSpacing <= 64 && changed.iconPadding >= 0);
        (void)PaletteAppearance::iconSizeForDockThickness(number);
        (void)PaletteAppearance::spacingWithSign(SpacingSign::negative, number, number);
        (void)appearance.effectiveCornerRadius(number);
        (void)changed.backgroundIsDark(false, number, Color{number, number, number, number});
        (void)changed.liquidGlassOverridePercent();
    }
}

std::vector<std::string> order(const std::vector<FolderContentsEntry>& entries) {
    std::vector<std::string> paths;
    for (const FolderContentsEntry& entry : entries) {
        paths.push_back(entry.url.absoluteString());
    }
    return paths;
}

// Folder entries made from the strings, numbers and dates of an array, sorted every way.
void checkFolderOrder(const PlistValue& value) {
    const PlistArray* list = value.asArray();
    if (!list) {
        return;
    }
    std::vector<FolderContentsEntry> entries;
    for (std::size_t index = 0; index < list->size() && index < 64; ++index) {
        const PlistValue& element = (*list)[index];
        const std::string name = element.asString() ? *element.asString() : element.summary();
        FolderContentsEntry entry{Url::fileURL("/f/" + std::to_string(index) + "/" + name), name};
        entry.isDirectory = index % 3 == 0;
        entry.size = element.asInt64();
        entry.dateAdded = element.asDate();
        if (index % 2 == 0) {
            entry.kind = name;
        }
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> unsorted = order(entries);
    std::sort(unsorted.begin(), unsorted.end());
    for (const auto& field : rawValueCases<FolderContentsSortField>()) {
        for (const bool reversed : {false, true}) {
            const FolderContentsSortSettings settings{field.value, reversed};
            const auto sorted = settings.sortedEntries(entries, true);
            std::vector<std::string> permutation = order(sorted);
            require(order(settings.sortedEntries(sorted, true)) == permutation);
            std::sort(permutation.begin(), permutation.end());
            require(permutation == unsorted);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::error));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = readPlist(std::span(data, size));
    if (!value) {
        return 0;
    }
    checkRecord<PaletteItem>(*value);
    checkItemOperations(*value);
    checkRecord<ShortcutReference>(*value);
    checkRecord<VolumeReference>(*value);
    checkRecord<FolderContentsSettings>(*value);
    checkRecord<ApplicationCustomizationIdentifier>(*value);
    checkRecord<ApplicationCustomizationMigrationSource>(*value);
    checkItems(*value);
    checkFolderOrder(*value);
    checkRecord<PaletteConfiguration>(*value);
    checkPaletteOperations(*value);
    checkRecord<PaletteAppearance>(*value);
    checkAppearanceRules(*value);
    checkRecord<GlobalSettings>(*value);
    checkRecord<AppearancePreset>(*value);
    checkRecord<DisplayRecord>(*value);
    checkRecord<PaletteDisplayConfiguration>(*value);
    checkRecord<PalettePlacements>(*value);
    checkRecord<SavedApplicationDescriptor>(*value);
    return 0;
}
