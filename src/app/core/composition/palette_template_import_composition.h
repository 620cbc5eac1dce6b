#pragma once

// The template documents' windows and sheets: read off the main thread on the file queue through
// the capped loader, imported and exported through the controller's template transfer, written
// atomically with their extension hidden, and standing in the window registry.

#include "app/core/app_delegate.h"

#include "editor/templates/palette_template_services.h"

namespace zelmar::app {

// `host`, `main`, `queues` and `windows` outlive every window opened.
AppDelegate::ImportWindowOpener paletteTemplateImportWindowOpener(const platform::Host& host, MainExecutor& main,
                                                                  std::shared_ptr<AppQueues> queues,
                                                                  platform::qt::QtWindowStack* windows);

// What the editor's template sheets use; `host` outlives them.
std::shared_ptr<const editor::PaletteTemplateServices> paletteTemplateServices(const platform::Host& host,
                                                                               const std::shared_ptr<AppQueues>& queues,
                                                                               const ItemServiceSubgraph& items);

} // namespace zelmar::app
