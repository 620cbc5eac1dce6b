#pragma once

// Root views as the content of palette windows on Qt surfaces, made as the program's palette views
// make them: a frame clock on the test's clock and executor, the view environment over a fake
// system appearance, pinned text measurement, the symbols and an icon cache of the bundled artwork.
// Each view asks its window for item transitions through the request the surfaces hand it.

#include "palette/root_view/palette_root_view.h"
#include "palette/window/views/qt_palette_window_surfaces.h"

#include "icons/cache/composition/item_icon_cache_services.h"
#include "icons/cache/item_icon_cache.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"
#include "platform/qt/qt_text_measurement.h"
#include "platform/sim/dock/sim_core_animation_filters.h"
#include "ui/animation/animator.h"
#include "ui/environment/environment.h"
#include "ui/symbols/symbol_catalog.h"

#include "support/qt/fake_system_appearance.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar::test_support {

class PaletteWindowRootViews {
public:
    using ArtworkReader = std::function<std::optional<Bytes>(const std::string&)>;

    // Icons are read on `iconQueue` (else on `executor`), so the test's turns decide when they arrive.
    PaletteWindowRootViews(Clock& clock, MainExecutor& executor, ArtworkReader readArtwork,
                           Executor* iconQueue = nullptr)
        : executor_(executor), animator_(clock, executor),
          icons_(ItemIconCache::create(itemIconCacheEnvironment(ItemIconCacheServices::local(
              files_, std::make_shared<platform::linux_host::LinuxBundles>(files_),
              std::make_shared<platform::linux_host::LinuxImageCodec>(), std::move(readArtwork),
              *(iconQueue ? iconQueue : &executor), executor, clock)))) {}

    views::QtPaletteWindowSurfaces::ContentFactory factory() {
        return [this](const std::shared_ptr<PaletteModel>& model,
                      const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                      ItemTransitionRequest requestItemTransition) -> std::unique_ptr<QWidget> {
            PaletteRootViewServices services;
            services.items.animator = &animator_;
            services.items.mainExecutor = &executor_;
            services.items.iconCache = icons_.get();
            services.items.measurement = &measurement_;
            services.items.symbols = &symbols_;
            services.coreAnimation = &coreAnimation_;
            PaletteRootViewInputs inputs;
            inputs.model = model;
            inputs.dropState = std::make_shared<PaletteDropState>();
            inputs.presentation = presentation;
            inputs.transitions.requestItemTransition = std::move(requestItemTransition);
            auto view = std::make_unique<PaletteRootView>(std::move(services), std::move(inputs));
            view->setEnvironment(environment_);
            return view;
        };
    }

private:
    Executor& executor_;
    ui::Animator animator_;
    FakeSystemAppearance appearance_;
    std::shared_ptr<ui::Environment> environment_ = std::make_shared<ui::Environment>(appearance_, 1);
    platform::qt::QtTextMeasurement measurement_;
    ui::SymbolCatalog symbols_;
    platform::sim::SimCoreAnimationFilters coreAnimation_;
    std::shared_ptr<platform::linux_host::LinuxFileSystem> files_ =
        std::make_shared<platform::linux_host::LinuxFileSystem>();
    std::shared_ptr<ItemIconCache> icons_;
};

} // namespace zelmar::test_support
