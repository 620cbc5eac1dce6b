/*
 * Checks palette templates and their icon assets against the rules for template files, and builds
 * archives that carry just the assets the templates refer to. Validation goes through the template
 * count, the names, each asset by itself and then each template against the whole asset list,
 * returning the first failure. Building an archive runs none of these checks.
 */
#include "items/customization/templates/palette_template_archive.h"

#include "foundation/async/cancellation.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "model/placement/normalized_name.h"

#include <algorithm>
#include <memory>
#include <set>

namespace zelmar {

namespace {

Error documentError(const PaletteTemplateDocumentError& error) {
    return error.toError();
}

Expected<void, Error> validateAsset(const CustomIconArchiveAsset& asset, const platform::ImageCodec& codec) {
    if (!asset.hasValidFileLayout()) {
        return unexpected(documentError(PaletteTemplateDocumentError::invalidCustomizations()));
    }
    // Renderings belong to the icon format alone: another format that carries them is refused
    // here, and an icon that lacks them fails below with its own error.
    if (asset.format != CustomIconAssetFormat::icon) {
        if (asset.renderings) {
            return unexpected(documentError(PaletteTemplateDocumentError::invalidCustomizations()));
        }
        return {};
    }
    if (!asset.renderings) {
        return unexpected(documentError(PaletteTemplateDocumentError::invalidRenderings()));
    }
    return asset.renderings->validate(codec);
}

// Every customization targets a distinct item of the template, and every icon it uses is archived
// in its format.
bool hasValidCustomizations(const PaletteTemplate& paletteTemplate,
                            const std::vector<CustomIconArchiveAsset>& iconAssets) {
    std::set<Uuid> itemIDs;
    const std::shared_ptr<const PaletteTemplateSettings> settings = paletteTemplate.settings.decoded();
    for (const auto& item : settings->items) {
        itemIDs.insert(item.id);
    }
    std::set<Uuid> customized;
    for (const auto& customization : paletteTemplate.itemCustomizations) {
        const auto& target = customization.target;
        // The insertion comes last in the condition, so an id is recorded only once its kind and
        // membership are proven. Two customizations of the same item fail at the second, because
        // insert then reports that the id was already there.
        if (target.kind() != ItemCustomizationTarget::Kind::paletteItem || !itemIDs.contains(target.itemID()) ||
            !customized.insert(target.itemID()).second) {
            return false;
        }
    }
    const auto references = paletteTemplate.customIconAssetReferences();
    return std::all_of(references.begin(), references.end(), [&](const CustomIconAssetReference& reference) {
        // An asset with the right id but another format fails just like a missing one. The first
        // match is enough because validate has refused duplicate ids by the time this runs.
        const auto asset = std::find_if(iconAssets.begin(), iconAssets.end(),
                                        [&](const auto& candidate) { return candidate.id == reference.id; });
        return asset != iconAssets.end() && asset->format == reference.format;
    });
}

} // namespace

Expected<void, Error> PaletteTemplateArchive::validate(const std::vector<PaletteTemplate>& templates,
                                                       const std::vector<CustomIconArchiveAsset>& iconAssets,
                                                       const platform::ImageCodec& codec,
                                                       const std::function<bool()>& isCancelled) {
    if (templates.empty()) {
        return unexpected(documentError(PaletteTemplateDocumentError::emptyTemplates()));
    }
    for (const auto& paletteTemplate : templates) {
        if (normalizedName(paletteTemplate.name, kPaletteTemplateNameLimit).empty()) {
            return unexpected(documentError(PaletteTemplateDocumentError::emptyName()));
        }
    }
    std::set<Uuid> assetIDs;
    for (const auto& asset : iconAssets) {
        // Asked inside the loop, so an empty asset list is validated without consulting it.
        if (isCancelled()) {
            return unexpected(Error::cancelled());
        }
        if (!assetIDs.insert(asset.id).second) {
            return unexpected(documentError(PaletteTemplateDocumentError::invalidCustomizations()));
        }
        if (auto valid = validateAsset(asset, codec); !valid) {
            return valid;
        }
    }
    for (const auto& paletteTemplate : templates) {
        if (!hasValidCustomizations(paletteTemplate, iconAssets)) {
            return unexpected(documentError(PaletteTemplateDocumentError::invalidCustomizations()));
        }
    }
    return {};
}

Expected<void, Error> PaletteTemplateArchive::validate(const std::vector<PaletteTemplate>& templates,
                                                       const std::vector<CustomIconArchiveAsset>& iconAssets,
                                                       const platform::ImageCodec& codec) {
    // The lambda asks the task again at each asset; a value read once here would miss a
    // cancellation that arrives midway.
    return validate(templates, iconAssets, codec, [] { return currentTaskIsCancelled(); });
}

PaletteTemplateArchive
PaletteTemplateArchive::withReferencedAssets(std::vector<PaletteTemplate> templates,
                                             const std::vector<CustomIconArchiveAsset>& iconAssets) {
    // References are matched by id alone, and an id without an asset is passed over silently;
    // validate is where a missing asset or a differing format is reported.
    std::set<Uuid> referenced;
    for (const auto& paletteTemplate : templates) {
        for (const auto& reference : paletteTemplate.customIconAssetReferences()) {
            referenced.insert(reference.id);
        }
    }
    std::vector<CustomIconArchiveAsset> kept;
    std::copy_if(iconAssets.begin(), iconAssets.end(), std::back_inserter(kept),
                 [&](const auto& asset) { return referenced.contains(asset.id); });
    // The templates are moved only now, after the loop above has read their references.
    return PaletteTemplateArchive{kCurrentVersion, std::move(templates), std::move(kept)};
}

} // namespace zelmar
