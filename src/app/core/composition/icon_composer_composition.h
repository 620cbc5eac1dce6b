#pragma once

// The Icon Composer part of the composition: the custom icons of icon documents with their
// installation support (the exporter run as a real child process, only from the trusted folder)
// and their system icon appearance, and the icon appearance source each item icon cache observes.
// The trusted folder is the "IconComposerTrustedFolder" default of the application's domain, or the
// platform's application folder. Template exports ready the renderings of the icon documents they
// archive through the custom icons, and archive those of the running system's major version.

#include "icons/cache/state/icon_cache_state.h"
#include "items/customization/icons/composer/icon_composer_custom_icons.h"
#include "items/customization/palette_template_transfer.h"
#include "platform/host.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <memory>

namespace zelmar::app {

std::shared_ptr<IconComposerCustomIcons> composeIconComposerCustomIcons(const platform::Host& host, MainExecutor& main,
                                                                        Clock& clock, Executor& background,
                                                                        CustomIconAssetStore& store);

// What template exports ask of the custom icons (held weakly: once they are gone an export that
// needs renderings is cancelled) and of the system.
PaletteTemplateTransferServices paletteTemplateTransferServices(const platform::Host& host,
                                                                std::weak_ptr<IconComposerCustomIcons> icons);

// A new system icon appearance behind each call's source, observed while the source's handle lives.
IconAppearanceSource iconComposerAppearanceSource(const platform::Host& host, MainExecutor& main);

} // namespace zelmar::app
