#pragma once

// PaletteTemplateTransfer: palettes out to template files and template files back in. It turns
// palettes into templates for export, in sections by the displays they show on, packs templates
// with their icons into an archive, and imports archives again, restoring their icons under new
// ids before the templates that use them are stored.
//
// - Main thread only; the asynchronous operations suspend on the main executor while the asset
//   store or a callback works.
// - Packing and importing hold the AssetMutationGate that ItemCustomizationController also holds,
//   so no sweep removes an icon an archive is being made from or restored to.
// - An import restores the archive's icons all or nothing; a failure is logged and leaves nothing
//   behind.
// - Lifetimes: made by `create`, owned through a shared_ptr. Its tasks hold it weakly and look again
//   after every suspension, and work on their own copy of the asset store. A task that finds it
//   gone removes the icons it restored, touches nothing else and ends with a cancellation error.
//   The settings store must outlive it.

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "items/customization/asset_mutation_gate.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "items/customization/templates/palette_template_archive.h"
#include "model/templates/palette_template.h"
#include "store/zelmar_store.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace zelmar {

// What exports ask of the Icon Composer custom icons and the system.
struct PaletteTemplateTransferServices {
    using References = std::set<CustomIconAssetReference>;
    // Readies the renderings of every reference an export will archive.
    std::function<Task<Expected<void, Error>>(References references)> prepareForTemplateExport;
    // The major version of the running OS, which picks the Icon Composer renderings to archive.
    std::function<int()> operatingSystemMajorVersion;
};

class PaletteTemplateTransfer : public std::enable_shared_from_this<PaletteTemplateTransfer> {
public:
    using References = std::set<CustomIconAssetReference>;

    static std::shared_ptr<PaletteTemplateTransfer> create(CustomIconAssetStore& assetStore, ZelmarStore& store,
                                                           std::shared_ptr<AssetMutationGate> gate,
                                                           PaletteTemplateTransferServices services);
    PaletteTemplateTransfer(const PaletteTemplateTransfer&) = delete;
    PaletteTemplateTransfer& operator=(const PaletteTemplateTransfer&) = delete;

    // A palette as a template to export, with the stored customizations of its own items as they are.
    PaletteTemplate makeExportTemplate(const PaletteConfiguration& palette) const;
    // Every stored palette as an export template, in sections by the displays it shows on: per-display
    // sections by display name, then every display, then multiple displays; empty sections left out.
    std::vector<PaletteTemplateExportSection> templateExportSections(const Uuid& editorDisplayRecordID) const;
    static PaletteTemplateExportSection::ID exportSectionID(const PaletteConfiguration& palette);
    // Whether `candidate` would export as the same template as `listed`, apart from where it is
    // placed and how large its icons are.
    bool exportsAsSameTemplate(const PaletteConfiguration& listed, const PaletteConfiguration& candidate) const;
    // The templates with only the icon assets they use, renderings readied first. Takes the gate.
    Task<Expected<PaletteTemplateArchive, Error>> makeTemplateArchive(std::vector<PaletteTemplate> templates);
    // Restores the archive's icons under new ids, all or nothing, and stores its templates pointing
    // at them; answers the templates as stored. A failure is logged and leaves nothing behind.
    Task<Expected<std::vector<PaletteTemplate>, Error>> importPaletteTemplates(PaletteTemplateArchive archive);

private:
    using Weak = std::weak_ptr<PaletteTemplateTransfer>;

    PaletteTemplateTransfer(CustomIconAssetStore& assetStore, ZelmarStore& store,
                            std::shared_ptr<AssetMutationGate> gate, PaletteTemplateTransferServices services);

    static Task<Expected<PaletteTemplateArchive, Error>> makeArchiveWith(Weak weak,
                                                                         std::weak_ptr<AssetMutationGate> gate,
                                                                         CustomIconAssetStore assets,
                                                                         std::vector<PaletteTemplate> templates);
    static Task<Expected<std::vector<PaletteTemplate>, Error>> importWith(Weak weak,
                                                                          std::weak_ptr<AssetMutationGate> gate,
                                                                          CustomIconAssetStore assets,
                                                                          PaletteTemplateArchive archive);
    static Task<Expected<std::vector<PaletteTemplate>, Error>> importHoldingGate(Weak weak, CustomIconAssetStore assets,
                                                                                 PaletteTemplateArchive archive);

    CustomIconAssetStore& assetStore_;
    ZelmarStore& store_;
    std::shared_ptr<AssetMutationGate> gate_;
    PaletteTemplateTransferServices services_;
};

} // namespace zelmar
