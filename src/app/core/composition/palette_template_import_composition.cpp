#include "app/core/composition/palette_template_import_composition.h"

namespace zelmar::app {

AppDelegate::ImportWindowOpener paletteTemplateImportWindowOpener(const platform::Host& host, MainExecutor& main,
                                                                  std::shared_ptr<AppQueues> queues,
                                                                  platform::qt::QtWindowStack* windows) {
    auto loader = std::make_shared<const PaletteTemplateFile::Loader>(
        SecurityScopedResourceAccess::system(host.securityScopedAccess), host.fileSystem, host.imageCodec,
        std::shared_ptr<Executor>(queues, &queues->fileWork));
    return [&main, loader, windows](const Url& document, AppComponents& components, std::function<void()> onClose) {
        return editor::PaletteTemplateImportWindowController::create(
            document, {&main, loader, components.paletteTemplateTransfer, windows}, std::move(onClose));
    };
}

} // namespace zelmar::app
