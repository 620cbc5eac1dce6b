#include "store/templates/palette_template_library.h"

#include "foundation/async/parallel_parts.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/text.h"
#include "model/placement/normalized_name.h"
#include "model/templates/palette_template_free_names.h"

#include <algorithm>
#include <fmt/format.h>
#include <unordered_set>

namespace zelmar {
namespace {

// The name as kept, or none when it is blank or longer than the limit once trimmed.
std::optional<std::string> acceptableName(std::string_view name) {
    std::string normalized = normalizedName(name, kPaletteTemplateNameLimit);
    if (normalized.empty() || graphemeCount(trimmingWhitespaceAndNewlines(name)) > kPaletteTemplateNameLimit) {
        return std::nullopt;
    }
    return normalized;
}

} // namespace

PaletteTemplateLibrary::PaletteTemplateLibrary(StoreCore& core, HomeFolder homeFolder)
    : core_(core), domains_(core.domains()), homeFolder_(std::move(homeFolder)) {}

std::optional<PaletteTemplate>
PaletteTemplateLibrary::savePaletteTemplate(std::string_view name, const PaletteConfiguration& palette,
                                            const std::optional<Uuid>& replacedTemplateID) {
    const std::optional<std::string> accepted = acceptableName(name);
    const auto conflict =
        accepted ? PaletteTemplate::existingTemplate(*accepted, domains_.paletteTemplates.get()) : std::nullopt;
    const std::optional<Uuid> conflictID = conflict ? std::optional(conflict->id) : std::nullopt;
    if (!accepted || conflictID != replacedTemplateID) {
        Loggers::storage.error("Could not save palette template %{public}s with replacement %{public}s", name,
                               replacedTemplateID ? replacedTemplateID->uuidString() : std::string("none"));
        return std::nullopt;
    }
    PaletteTemplate saved;
    saved.id = replacedTemplateID.value_or(Uuid::random());
    saved.name = normalizedName(*accepted, kPaletteTemplateNameLimit);
    saved.settings = PaletteTemplateSettings::fromConfiguration(palette);
    for (const ItemCustomization& customization : domains_.itemCustomizations.get()) {
        const ItemCustomizationTarget& target = customization.target;
        if (target.kind() == ItemCustomizationTarget::Kind::paletteItem && target.paletteID() == palette.id &&
            std::ranges::any_of(palette.items, [&](const PaletteItem& item) { return item.id == target.itemID(); })) {
            saved.itemCustomizations.push_back(customization);
        }
    }
    // A replacement takes the place of what it replaces; only a new template adds to the settings.
    if (std::optional<Error> full = replacedTemplateID ? std::nullopt : keepsSettingsReadable({saved})) {
        Loggers::storage.error("Could not save palette template %{public}s: %{public}@", name, *full);
        return std::nullopt;
    }
    auto templates = domains_.paletteTemplates.get();
    std::erase_if(templates, [&](const PaletteTemplate& stored) { return stored.id == saved.id; });
    domains_.paletteTemplates.setAlwaysNotify(templates);
    templates.push_back(saved);
    domains_.paletteTemplates.setAlwaysNotify(std::move(templates));
    writeTemplatesNow();
    return saved;
}

bool PaletteTemplateLibrary::renamePaletteTemplate(const Uuid& templateID, std::string_view name) {
    const std::optional<std::string> accepted = acceptableName(name);
    auto templates = domains_.paletteTemplates.get();
    const auto found = std::ranges::find(templates, templateID, &PaletteTemplate::id);
    if (!accepted || PaletteTemplate::existingTemplate(*accepted, templates, templateID) || found == templates.end()) {
        Loggers::storage.error("Could not rename palette template %{public}s to %{public}s", templateID.uuidString(),
                               name);
        return false;
    }
    found->name = *accepted;
    domains_.paletteTemplates.setAlwaysNotify(std::move(templates));
    writeTemplatesNow();
    return true;
}

void PaletteTemplateLibrary::removePaletteTemplates(const std::set<Uuid>& templateIDs) {
    auto templates = domains_.paletteTemplates.get();
    std::erase_if(templates, [&](const PaletteTemplate& stored) { return templateIDs.contains(stored.id); });
    domains_.paletteTemplates.setAlwaysNotify(std::move(templates));
    writeTemplatesNow();
}

Expected<std::vector<PaletteTemplate>, Error>
PaletteTemplateLibrary::importPaletteTemplates(const std::vector<PaletteTemplate>& templates) {
    // One list, one set of name keys and one change for the whole import, so that importing n
    // templates into a store of m costs time linear in n + m. Each name is still made free among
    // the stored templates and those imported before it.
    auto stored = domains_.paletteTemplates.get();
    std::unordered_set<std::string> takenKeys;
    takenKeys.reserve(stored.size() + templates.size());
    for (const PaletteTemplate& existing : stored) {
        takenKeys.insert(PaletteTemplate::nameKey(existing.name));
    }
    PaletteTemplateFreeNames freeNames([&](const std::string& key) { return takenKeys.contains(key); });
    // The settings of many templates are prepared at the same time; the names stay in order.
    const std::optional<Url> homeFolder = homeFolder_ ? homeFolder_() : std::nullopt;
    const auto prepare = [&](const PaletteTemplate& source) {
        return source.settings.decoded()->preparedForImport(homeFolder);
    };
    std::vector<std::optional<PaletteTemplateSettings>> prepared;
    if (core_.helpers().any() && templates.size() >= kFewestRecordsWorthHelpers) {
        prepared = quietValuesInParts<PaletteTemplateSettings>(
            templates.size(), core_.helpers(), [&](std::size_t index) { return prepare(templates[index]); });
    }
    std::vector<PaletteTemplate> imported;
    imported.reserve(templates.size());
    for (std::size_t index = 0; index < templates.size(); ++index) {
        const PaletteTemplate& source = templates[index];
        PaletteTemplate copy;
        copy.id = Uuid::random();
        copy.name = normalizedName(freeNames.uniqueName(source.name), kPaletteTemplateNameLimit);
        const bool isPrepared = index < prepared.size() && prepared[index];
        copy.settings = isPrepared ? std::move(*prepared[index]) : prepare(source);
        copy.itemCustomizations = source.itemCustomizations;
        takenKeys.insert(PaletteTemplate::nameKey(copy.name));
        imported.push_back(std::move(copy));
    }
    if (std::optional<Error> full = keepsSettingsReadable(imported)) {
        Loggers::storage.error("Could not import %{public}ld palette templates: %{public}@",
                               static_cast<long>(imported.size()), *full);
        return unexpected(std::move(*full));
    }
    if (!imported.empty()) {
        stored.insert(stored.end(), imported.begin(), imported.end());
        domains_.paletteTemplates.setAlwaysNotify(std::move(stored));
    }
    writeTemplatesNow();
    return imported;
}

std::optional<Error> PaletteTemplateLibrary::keepsSettingsReadable(const std::vector<PaletteTemplate>& added) {
    const std::optional<platform::StoredSize> size = core_.storedSize();
    if (!size || added.empty()) {
        return std::nullopt;
    }
    // What their entries add to the settings file at most, measured in parts beside the main thread
    // for many of them (each part then counts the strings it shares with others as its own).
    const std::vector<std::optional<PlistValue>> forms =
        core_.encodeAhead(StoreDomain::paletteTemplates, added, "PaletteTemplate");
    const std::size_t parts =
        core_.helpers().any() && added.size() >= kFewestRecordsWorthHelpers ? 4 * (core_.helpers().count + 1) : 1;
    std::uint64_t growth = 0;
    for (const std::optional<std::uint64_t>& part :
         quietValuesInParts<std::uint64_t>(parts, core_.helpers(), [&](std::size_t part) {
             PlistDictionary entries;
             for (std::size_t index = part; index < added.size(); index += parts) {
                 if (forms[index]) {
                     entries.set(added[index].id.uuidString(), *forms[index]);
                 }
             }
             return binaryPlistGrowth(PlistValue(std::move(entries)));
         })) {
        growth += part.value_or(0);
    }
    if (size->bytes + growth <= size->limit) {
        core_.rememberEncoded(added, forms);
        return std::nullopt;
    }
    const std::string what =
        added.size() == 1 ? "this palette template" : "these " + std::to_string(added.size()) + " palette templates";
    return Error::cocoa(CocoaError::fileWriteOutOfSpace,
                        fmt::format("With {}, the settings would be larger than the {} MB Zelmar Vek can read back. "
                                    "Delete palette templates you no longer need, or import fewer at a time.",
                                    what, size->limit >> 20));
}

std::set<CustomIconAssetReference> PaletteTemplateLibrary::referencedCustomIconAssets() const {
    std::set<CustomIconAssetReference> references;
    for (const ItemCustomization& customization : domains_.itemCustomizations.get()) {
        for (const auto* icon : {&customization.allIcon, &customization.lightIcon, &customization.darkIcon}) {
            if (*icon) {
                references.insert(**icon);
            }
        }
    }
    for (const PaletteTemplate& stored : domains_.paletteTemplates.get()) {
        references.merge(stored.customIconAssetReferences());
    }
    return references;
}

void PaletteTemplateLibrary::writeTemplatesNow() {
    // Handed to the settings at once, stored by the backend's writer: thousands of templates take
    // it longer to store than the main thread may wait.
    core_.markDirty({StoreDomain::paletteTemplates});
    core_.writePendingNow();
}

} // namespace zelmar
