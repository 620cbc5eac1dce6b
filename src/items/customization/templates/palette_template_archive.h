#pragma once

// PaletteTemplateArchive: the content of one palette template file: the format version, the
// templates and the custom icon assets their customizations use. A plain value; equality compares
// every field.
//
// `validate` is the one set of rules every template file meets, whether it is written, read or
// imported: there is a template, every name is non-empty once normalized, the icon assets have
// distinct ids, a safe file layout and renderings exactly where the format needs them, every
// customization targets a distinct item of its own template, and every icon a template uses is
// among the assets with the same format. Assets no template uses are allowed. It stops at the first
// rule broken, checks the calling task's cancellation before each asset, and logs nothing.

#include "foundation/error.h"
#include "foundation/expected.h"
#include "items/customization/icons/custom_icon_archive_asset.h"
#include "model/templates/palette_template.h"
#include "platform/system/image_codec.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zelmar {

struct PaletteTemplateArchive {
    static constexpr std::int64_t kCurrentVersion = 1;

    std::int64_t version = kCurrentVersion;
    std::vector<PaletteTemplate> templates;
    std::vector<CustomIconArchiveAsset> iconAssets;

    // Fails with a PaletteTemplateDocumentError, or with the cancellation when `isCancelled`
    // answers true before an asset is looked at.
    static Expected<void, Error> validate(const std::vector<PaletteTemplate>& templates,
                                          const std::vector<CustomIconArchiveAsset>& iconAssets,
                                          const platform::ImageCodec& codec, const std::function<bool()>& isCancelled);
    // The same, cancelled by the calling task.
    static Expected<void, Error> validate(const std::vector<PaletteTemplate>& templates,
                                          const std::vector<CustomIconArchiveAsset>& iconAssets,
                                          const platform::ImageCodec& codec);

    // Version 1 with the templates and, in their given order, only the assets a template uses.
    static PaletteTemplateArchive withReferencedAssets(std::vector<PaletteTemplate> templates,
                                                       const std::vector<CustomIconArchiveAsset>& iconAssets);

    bool operator==(const PaletteTemplateArchive&) const = default;
};

} // namespace zelmar
