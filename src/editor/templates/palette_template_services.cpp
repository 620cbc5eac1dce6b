/*
 * Binds the sheets' operations to the objects that carry them out, as functions and tasks that can
 * outlive the calling sheet. The transfer and the customization controller are held weakly and
 * locked at the moment of use, so a call after they are gone yields a cancelled error, an empty
 * answer or no action. exporterServices packs the same members into the form the exporter takes.
 */
#include "editor/templates/palette_template_services.h"

namespace zelmar::editor {

namespace {

// The strong pointer lives in the coroutine, so the transfer stays alive until the archive is
// made. If it is already gone, the cancelled error lets the exporter's prepare end the request
// without showing a failure.
Task<Expected<PaletteTemplateDocument, Error>> documentOf(std::weak_ptr<PaletteTemplateTransfer> weak,
                                                          std::vector<PaletteTemplate> templates) {
    const std::shared_ptr<PaletteTemplateTransfer> transfer = weak.lock();
    if (!transfer) {
        co_return unexpected(Error::cancelled());
    }
    Expected<PaletteTemplateArchive, Error> archive = co_await transfer->makeTemplateArchive(std::move(templates));
    if (!archive) {
        co_return unexpected(std::move(archive).error());
    }
    co_return PaletteTemplateDocument{std::move(*archive)};
}

Task<Expected<std::vector<PaletteTemplate>, Error>> importWith(std::weak_ptr<PaletteTemplateTransfer> weak,
                                                               PaletteTemplateArchive archive) {
    const std::shared_ptr<PaletteTemplateTransfer> transfer = weak.lock();
    if (!transfer) {
        co_return unexpected(Error::cancelled());
    }
    // Awaited here rather than handed on as a task: returning the inner task would release the
    // strong pointer while the import was still running.
    co_return co_await transfer->importPaletteTemplates(std::move(archive));
}

Task<Expected<PaletteTemplateArchive, Error>> unreadable() {
    co_return unexpected(Error::cancelled());
}

} // namespace

PaletteTemplateExporter::Services PaletteTemplateServices::exporterServices(Executor& main) const {
    PaletteTemplateExporter::Services services;
    services.main = &main;
    services.makeTemplate = [weak = transfer](const PaletteConfiguration& palette) {
        const std::shared_ptr<PaletteTemplateTransfer> alive = weak.lock();
        // The blank template never reaches a file: an expired weak pointer stays expired, so
        // makeDocument, called next with the same one, ends as cancelled.
        return alive ? alive->makeExportTemplate(palette) : PaletteTemplate{};
    };
    services.makeDocument = [weak = transfer](std::vector<PaletteTemplate> templates) {
        return documentOf(weak, std::move(templates));
    };
    services.panels = panels;
    services.write = write;
    services.hideExtension = hideExtension;
    // A plain pointer, as with main: the exporter does not own either executor, so both must
    // outlive its last write. panels and alerts are shared instead.
    services.files = files.get();
    services.alerts = alerts;
    return services;
}

Task<Expected<PaletteTemplateArchive, Error>> PaletteTemplateServices::read(Url url) const {
    return loader ? loader->load(std::move(url)) : unreadable();
}

Task<Expected<std::vector<PaletteTemplate>, Error>>
PaletteTemplateServices::import(PaletteTemplateArchive archive) const {
    return importWith(transfer, std::move(archive));
}

std::optional<PaletteTemplate> PaletteTemplateServices::saveTemplate(std::string name,
                                                                     const PaletteConfiguration& palette,
                                                                     const std::optional<Uuid>& replacing) const {
    const std::shared_ptr<ItemCustomizationController> alive = customizations.lock();
    return alive ? alive->saveTemplate(std::move(name), palette, replacing) : std::nullopt;
}

std::function<std::optional<PaletteTemplate>(std::string, const PaletteConfiguration&, const std::optional<Uuid>&)>
PaletteTemplateServices::templateSaver() const {
    // Captures a copy of the whole struct, so the function stays usable after this object is gone.
    // The copied weak pointers still do not keep the controller alive.
    return [services = *this](std::string name, const PaletteConfiguration& palette,
                              const std::optional<Uuid>& replacing) {
        return services.saveTemplate(std::move(name), palette, replacing);
    };
}

void PaletteTemplateServices::deleteTemplates(const std::set<Uuid>& ids) const {
    if (const std::shared_ptr<ItemCustomizationController> alive = customizations.lock()) {
        alive->deleteTemplates(ids);
    }
}

} // namespace zelmar::editor
