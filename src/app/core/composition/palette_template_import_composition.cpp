/*
 * Wires the host's file system, image codec, alerts and extended attributes into what template
 * documents need for loading, importing and exporting. Both public functions get their loader from
 * the same helper, so template reads go to the file-work executor either way. Nothing is read or
 * written while composing: the stored closures do that when called, and they capture single
 * services, not the whole host.
 */
#include "app/core/composition/palette_template_import_composition.h"

#include "platform/files/hidden_extension.h"

namespace zelmar::app {

namespace {

std::shared_ptr<const PaletteTemplateFile::Loader> templateLoader(const platform::Host& host,
                                                                  const std::shared_ptr<AppQueues>& queues) {
    // The executor pointer aliases `queues`: it points at fileWork but shares ownership of the
    // whole AppQueues, so the executor lives as long as the loader holds it. `queues` must not be
    // null, since the address of its member is taken.
    return std::make_shared<const PaletteTemplateFile::Loader>(
        SecurityScopedResourceAccess::system(host.securityScopedAccess), host.fileSystem, host.imageCodec,
        std::shared_ptr<Executor>(queues, &queues->fileWork));
}

} // namespace

AppDelegate::ImportWindowOpener paletteTemplateImportWindowOpener(const platform::Host& host, MainExecutor& main,
                                                                  std::shared_ptr<AppQueues> queues,
                                                                  platform::qt::QtWindowStack* windows) {
    auto loader = templateLoader(host, queues);
    // `main` is captured by reference and `windows` as a bare pointer, so neither is kept alive
    // here; the one loader is shared by the windows this opener makes.
    return [&main, loader, windows](const Url& document, const std::shared_ptr<PaletteTemplateTransfer>& transfer,
                                    std::function<void()> onClose) {
        return editor::PaletteTemplateImportWindowController::create(document, {&main, loader, transfer, windows},
                                                                     std::move(onClose));
    };
}

std::shared_ptr<const editor::PaletteTemplateServices> paletteTemplateServices(const platform::Host& host,
                                                                               const std::shared_ptr<AppQueues>& queues,
                                                                               const ItemServiceSubgraph& items) {
    auto services = std::make_shared<editor::PaletteTemplateServices>();
    services->transfer = items.paletteTemplateTransfer;
    services->customizations = items.itemCustomizationController;
    services->loader = templateLoader(host, queues);
    services->panels = host.filePanels;
    services->alerts = host.alerts;
    services->files = std::shared_ptr<Executor>(queues, &queues->fileWork);
    services->write = [files = host.fileSystem, codec = host.imageCodec](const PaletteTemplateDocument& document,
                                                                         const Url& url) -> Expected<void, Error> {
        return document.write(*files, url.path(), *codec);
    };
    services->hideExtension = [attributes = host.extendedAttributes](const Url& url) -> Expected<void, Error> {
        // Without an attribute service the call fails with ENOTSUP, so the caller can tell that
        // the extension was not hidden.
        if (!attributes) {
            return unexpected(Error::posix(ENOTSUP, "Extended attributes are not available."));
        }
        return platform::setHasHiddenExtension(*attributes, url.path());
    };
    return services;
}

} // namespace zelmar::app
