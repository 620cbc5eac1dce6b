#pragma once

// The import windows of template documents: read off the main thread on the file queue, imported
// through the controller's template transfer, standing in the window registry.

#include "app/core/app_delegate.h"

namespace zelmar::app {

// `host`, `main`, `queues` and `windows` outlive every window opened.
AppDelegate::ImportWindowOpener paletteTemplateImportWindowOpener(const platform::Host& host, MainExecutor& main,
                                                                  std::shared_ptr<AppQueues> queues,
                                                                  platform::qt::QtWindowStack* windows);

} // namespace zelmar::app
