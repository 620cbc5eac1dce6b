// Palette templates and appearance presets: saving, renaming, removing and importing them, and the
// custom icon assets that stored records still use.

#include "store/zelmar_store.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/placement/normalized_name.h"

#include <algorithm>

namespace zelmar {
namespace {

// Shared by template and preset names; acceptableName measures it in graphemes, not bytes.
constexpr std::size_t kNameLimit = 80;

// The name as kept, or none when it is blank or longer than the limit once trimmed.
std::optional<std::string> acceptableName(std::string_view name) {
    // The length is measured on the trimmed original, not on the normalized result. A name of 80
    // graphemes with spaces around it passes, one of 81 is refused rather than shortened.
    std::string normalized = normalizedName(name, kNameLimit);
    if (normalized.empty() || graphemeCount(trimmingWhitespaceAndNewlines(name)) > kNameLimit) {
        return std::nullopt;
    }
    return normalized;
}

} // namespace

// Saves the palette's settings and item customizations as a template. The caller must state which
// template the name replaces, if any; on a refusal nothing is stored and the result is empty.
std::optional<PaletteTemplate> ZelmarStore::savePaletteTemplate(std::string_view name,
                                                                const PaletteConfiguration& palette,
                                                                const std::optional<Uuid>& replacedTemplateID) {
    const std::optional<std::string> accepted = acceptableName(name);
    const auto conflict =
        accepted ? PaletteTemplate::existingTemplate(*accepted, paletteTemplates_.get()) : std::nullopt;
    const std::optional<Uuid> conflictID = conflict ? std::optional(conflict->id) : std::nullopt;
    // The template found under the name must be exactly the one the caller agreed to replace. No
    // match and no replacement makes a new template, and a match on T1 with T1 given overwrites
    // it. A match on T1 with none given, or T1 given while the name matches none, is refused.
    if (!accepted || conflictID != replacedTemplateID) {
        Loggers::storage.error("Could not save palette template %{public}s with replacement %{public}s", name,
                               replacedTemplateID ? replacedTemplateID->uuidString() : std::string("none"));
        return std::nullopt;
    }
    PaletteTemplate saved;
    // A replacement keeps the old ID, so whatever refers to the template by ID still finds it.
    saved.id = replacedTemplateID.value_or(Uuid::random());
    saved.name = normalizedName(*accepted, kNameLimit);
    saved.settings = PaletteTemplateSettings::fromConfiguration(palette);
    for (const ItemCustomization& customization : itemCustomizations_.get()) {
        const ItemCustomizationTarget& target = customization.target;
        // The kind is tested first, before the palette and item IDs are read. Customizations of
        // items no longer in the given palette are left out.
        if (target.kind() == ItemCustomizationTarget::Kind::paletteItem && target.paletteID() == palette.id &&
            std::ranges::any_of(palette.items, [&](const PaletteItem& item) { return item.id == target.itemID(); })) {
            saved.itemCustomizations.push_back(customization);
        }
    }
    auto templates = paletteTemplates_.get();
    // The old version is removed and that list published before the new one is appended, so
    // observers are notified twice and a replaced template moves to the end. For a new template
    // the erase removes nothing.
    std::erase_if(templates, [&](const PaletteTemplate& stored) { return stored.id == saved.id; });
    paletteTemplates_.setAlwaysNotify(templates);
    templates.push_back(saved);
    paletteTemplates_.setAlwaysNotify(std::move(templates));
    markDirty({Domain::paletteTemplates});
    flushPendingWrites();
    return saved;
}

// A blank or overlong name, a name conflict and an unknown ID all end in the same refusal. The
// rename is made in a local copy, so the stored list is untouched until it succeeds.
bool ZelmarStore::renamePaletteTemplate(const Uuid& templateID, std::string_view name) {
    const std::optional<std::string> accepted = acceptableName(name);
    auto templates = paletteTemplates_.get();
    const auto found = std::ranges::find(templates, templateID, &PaletteTemplate::id);
    if (!accepted || PaletteTemplate::existingTemplate(*accepted, templates, templateID) || found == templates.end()) {
        Loggers::storage.error("Could not rename palette template %{public}s to %{public}s", templateID.uuidString(),
                               name);
        return false;
    }
    found->name = *accepted;
    paletteTemplates_.setAlwaysNotify(std::move(templates));
    markDirty({Domain::paletteTemplates});
    flushPendingWrites();
    return true;
}

// IDs that match no template are ignored. Observers are notified and the domain is flushed even
// when nothing was removed.
void ZelmarStore::removePaletteTemplates(const std::set<Uuid>& templateIDs) {
    auto templates = paletteTemplates_.get();
    std::erase_if(templates, [&](const PaletteTemplate& stored) { return templateIDs.contains(stored.id); });
    paletteTemplates_.setAlwaysNotify(std::move(templates));
    markDirty({Domain::paletteTemplates});
    flushPendingWrites();
}

std::vector<PaletteTemplate> ZelmarStore::importPaletteTemplates(const std::vector<PaletteTemplate>& templates) {
    std::vector<PaletteTemplate> imported;
    for (const PaletteTemplate& source : templates) {
        // Read again on each pass so that uniqueName also sees the copies stored earlier in this
        // import.
        auto stored = paletteTemplates_.get();
        PaletteTemplate copy;
        // A fresh ID keeps an import from colliding with a stored template, even when the same one
        // is imported twice.
        copy.id = Uuid::random();
        copy.name = normalizedName(PaletteTemplate::uniqueName(source.name, stored), kNameLimit);
        // The home folder callback may be unset; the settings are then prepared without a folder.
        copy.settings = source.settings.preparedForImport(homeFolder_ ? homeFolder_() : std::nullopt);
        copy.itemCustomizations = source.itemCustomizations;
        stored.push_back(copy);
        paletteTemplates_.setAlwaysNotify(std::move(stored));
        imported.push_back(std::move(copy));
    }
    markDirty({Domain::paletteTemplates});
    flushPendingWrites();
    return imported;
}

// Collects the icons in use by customizations and by templates. A template's icons count by
// themselves, so they stay listed after the customization they were saved from is gone. Being a
// set, the result names a shared icon once.
std::set<CustomIconAssetReference> ZelmarStore::referencedCustomIconAssets() const {
    std::set<CustomIconAssetReference> references;
    for (const ItemCustomization& customization : itemCustomizations_.get()) {
        for (const auto* icon : {&customization.allIcon, &customization.lightIcon, &customization.darkIcon}) {
            if (*icon) {
                references.insert(**icon);
            }
        }
    }
    for (const PaletteTemplate& stored : paletteTemplates_.get()) {
        references.merge(stored.customIconAssetReferences());
    }
    return references;
}

// Always adds a new preset and never replaces one: a blank name, or one that validation objects
// to, is refused. Unlike the template methods it only marks the domain dirty and does not flush.
std::optional<AppearancePreset> ZelmarStore::saveAppearancePreset(std::string_view name,
                                                                  const PaletteAppearance& appearance) {
    auto presets = appearancePresets_.get();
    const std::string normalized = normalizedName(name, kNameLimit);
    if (normalized.empty() || AppearancePreset::nameValidationMessage(name, presets)) {
        Loggers::storage.error("Could not save appearance preset with invalid or conflicting name %{public}s", name);
        return std::nullopt;
    }
    AppearancePreset preset{Uuid::random(), normalized, appearance};
    presets.push_back(preset);
    appearancePresets_.setAlwaysNotify(std::move(presets));
    markDirty({Domain::appearancePresets});
    return preset;
}

// An unknown ID returns false without notifying observers or marking the domain.
bool ZelmarStore::removeAppearancePreset(const Uuid& presetID) {
    auto presets = appearancePresets_.get();
    const auto found = std::ranges::find(presets, presetID, &AppearancePreset::id);
    if (found == presets.end()) {
        return false;
    }
    presets.erase(found);
    appearancePresets_.setAlwaysNotify(std::move(presets));
    markDirty({Domain::appearancePresets});
    return true;
}

} // namespace zelmar
