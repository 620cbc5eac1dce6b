#include "model/templates/palette_template_settings.h"

#include <set>

#include "model/palettes/palette_settings_coding.h"

namespace zelmar {

namespace {

using Group = PaletteSettingsGroup;
using Settings = PaletteTemplateSettings;

// The minimized-window values are read last: the section is clamped to the sections of the items.
constexpr Group kReadingOrder[] = {
    Group::displayVariation,   Group::anchorAndVisibility, Group::dockConflicts, Group::layering,
    Group::menusAndAppearance, Group::runningApplications, Group::clickActions,  Group::items,
    Group::minimizedWindows};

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

PaletteTemplateSettings PaletteTemplateSettings::fromConfiguration(const PaletteConfiguration& configuration) {
    Settings settings;
    static_cast<PaletteSettings&>(settings) = configuration;
    std::set<std::string> positionedKeys;
    for (const auto& [key, position] : configuration.runningApplicationPositions) {
        positionedKeys.insert(ApplicationGroupingIdentifier::normalizedClaimKey(key));
    }
    settings.runningApplicationClaimMetadata =
        keptForClaimKeys(configuration.runningApplicationClaimMetadata, positionedKeys);
    settings.deferredRunningApplicationClaimExclusions =
        keptForClaimKeys(configuration.deferredRunningApplicationClaimExclusions, positionedKeys);
    return settings;
}

PaletteConfiguration PaletteTemplateSettings::makeConfiguration(std::string_view name,
                                                                const Uuid& displayRecordID) const {
    PaletteConfiguration palette = PaletteConfiguration::makeNew(name, displayRecordID);
    static_cast<PaletteSettings&>(palette) = *this;
    for (PaletteItem& item : palette.items.edit()) {
        item = PaletteItem::replacingIdentifier(item, Uuid::random());
    }
    bringSettingsIntoRange(palette);
    palette.clampSectionsToItems();
    return palette;
}

PaletteTemplateSettings PaletteTemplateSettings::preparedForImport(const std::optional<Url>& homeFolder) const {
    Settings prepared = *this;
    for (PaletteItem& item : prepared.items.edit()) {
        item = importedItem(std::move(item), homeFolder);
    }
    for (auto& [key, descriptor] : prepared.runningApplicationClaimMetadata) {
        descriptor = importedDescriptor(std::move(descriptor), homeFolder);
    }
    return prepared;
}

PaletteTemplateSettings PaletteTemplateSettings::decode(KeyedDecoder& decoder) {
    Settings settings;
    for (const Group group : kReadingOrder) {
        decodeTemplateSettings(group, decoder, settings);
    }
    settings.setMinimizedWindowSection(settings.minimizedWindowSection);
    return settings;
}

void PaletteTemplateSettings::encode(KeyedEncoder& encoder) const {
    for (const Group group : kPaletteSettingsGroupsInStoredOrder) {
        encodeSettings(group, *this, encoder);
    }
}

} // namespace zelmar
