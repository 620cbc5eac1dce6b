#pragma once

// The Icon Composer part of the composition: the custom icons of icon documents with their
// installation support (the exporter run as a real child process, only from the trusted folder)
// and their system icon appearance, and the icon appearance source each item icon cache observes.
// The trusted folder is the "IconComposerTrustedFolder" default of the application's domain, or the
// platform's application folder.

#include "icons/cache/state/icon_cache_state.h"
#include "items/customization/icons/composer/icon_composer_custom_icons.h"
#include "platform/host.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <memory>

namespace zelmar::app {

std::shared_ptr<IconComposerCustomIcons> composeIconComposerCustomIcons(const platform::Host& host, MainExecutor& main,
                                                                        Clock& clock, Executor& background,
                                                                        CustomIconAssetStore& store);

// A new system icon appearance behind each call's source, observed while the source's handle lives.
IconAppearanceSource iconComposerAppearanceSource(const platform::Host& host, MainExecutor& main);

} // namespace zelmar::app
