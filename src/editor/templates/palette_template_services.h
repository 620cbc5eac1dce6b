#pragma once

// What the template sheets of the editor reach beyond themselves: the template transfer (export
// templates, archives, imports), the item customization controller (saving and deleting templates
// with their icons), the capped reader of template files, the file panels, and the writers of an
// exported file and of its hidden-extension flag. The composition root fills it; the sheets hold
// the services weakly where they can go first at termination. Main thread only.

#include "editor/templates/palette_template_exporter.h"
#include "items/customization/item_customization_controller.h"
#include "items/customization/palette_template_transfer.h"
#include "items/customization/templates/palette_template_document.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar::editor {

struct PaletteTemplateServices {
    std::weak_ptr<PaletteTemplateTransfer> transfer;
    std::weak_ptr<ItemCustomizationController> customizations;
    std::shared_ptr<const PaletteTemplateFile::Loader> loader;
    std::shared_ptr<platform::FilePanels> panels;
    // Writes the document's file atomically.
    std::function<Expected<void, Error>(const PaletteTemplateDocument&, const Url&)> write;
    // Marks the saved file's extension as hidden; it may fail, and the export still counts.
    std::function<Expected<void, Error>(const Url&)> hideExtension;
    // Where files are written, off the main thread.
    std::shared_ptr<Executor> files;
    // Where an export's failure shows once its sheet has closed.
    std::shared_ptr<platform::Alerts> alerts;

    // The exporter's services over these: templates made and archived by the transfer.
    PaletteTemplateExporter::Services exporterServices(Executor& main) const;
    // Reads a template document through the capped loader.
    Task<Expected<PaletteTemplateArchive, Error>> read(Url url) const;
    // Saves a template through the item customization controller; nothing when it refused or is gone.
    std::optional<PaletteTemplate> saveTemplate(std::string name, const PaletteConfiguration& palette,
                                                const std::optional<Uuid>& replacing) const;
    // saveTemplate as a function that holds these services.
    std::function<std::optional<PaletteTemplate>(std::string, const PaletteConfiguration&, const std::optional<Uuid>&)>
    templateSaver() const;
    // Deletes templates and the icons only they used.
    void deleteTemplates(const std::set<Uuid>& ids) const;
    // Imports an archive through the transfer; answers the templates as stored.
    Task<Expected<std::vector<PaletteTemplate>, Error>> import(PaletteTemplateArchive archive) const;
};

} // namespace zelmar::editor
