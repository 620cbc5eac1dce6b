#pragma once

// A palette root view over a palette model on a loaded store, drawn offscreen: the frame clock on
// the store fixture's manual executor and clock, the view toolkit's environment over a fake
// system appearance, icons of the simulated applications' bundles and the bundled artwork (read
// from the source tree with the real file facilities), pinned text measurement, and a wallpaper
// that is the same on every run.

#include "dragdrop/state/palette_drop_state.h"
#include "icons/cache/composition/item_icon_cache_services.h"
#include "icons/cache/item_icon_cache.h"
#include "layout/geometry/presentation/presentation_fitting.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_text_measurement.h"
#include "platform/sim/dock/sim_core_animation_filters.h"
#include "ui/environment/environment.h"
#include "ui/symbols/symbol_catalog.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/palette/palette_model_fixture.h"
#include "support/qt/fake_system_appearance.h"
#include "support/qt/qt_application.h"
#include "support/test_paths.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace zelmar::test_support {

inline std::optional<Bytes> readSourceArtwork(const std::string& name) {
    std::ifstream file(std::string(zelmar::test_paths::iconArtwork()) + "/" + name, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// A diagonal wash from a light sky to a dusky rose, as the simulated desktop paints its own.
inline ImageRepresentation fixedWallpaper() {
    QImage image(256, 160, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(0x4f, 0x8e, 0xe8));
    gradient.setColorAt(0.55, QColor(0x8a, 0x6f, 0xe0));
    gradient.setColorAt(1, QColor(0xe8, 0x8c, 0xb4));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return platform::qt::imageFromQImage(image)->representations().front();
}

class PaletteViewTest : public PaletteModelTest {
protected:
    static constexpr double kDisplayWidth = 1440;
    static constexpr double kDisplayHeight = 900;

    PaletteViewTest() {
        qtApplication();
        auto files = std::make_shared<platform::linux_host::LinuxFileSystem>();
        // Icons load on the main executor here, so they arrive in the turns the tests run.
        icons_ = ItemIconCache::create(itemIconCacheEnvironment(ItemIconCacheServices::local(
            files, std::make_shared<platform::linux_host::LinuxBundles>(files),
            std::make_shared<platform::linux_host::LinuxImageCodec>(), readSourceArtwork, main_, main_, clock_)));
        wallpaper_ = fixedWallpaperSampler(main_, clock_, Rect(0, 0, kDisplayWidth, kDisplayHeight), fixedWallpaper());
        environment_ = std::make_shared<ui::Environment>(appearance_, 2);
    }

    // A fixture application's bundle path.
    static std::string fixtureApplication(const std::string& name) {
        return std::string(zelmar::test_paths::simFixtures()) + "/" + name + ".app";
    }

    PaletteItem applicationItem(int number, const std::string& name) {
        PaletteItem item = pinnedItem(number, PaletteItemKind::app, name);
        item.path = fixtureApplication(name);
        return item;
    }

    // The model of `palette` with every pinned item resolved; applications get their bundle
    // identifier, "com.example.<name>".
    std::shared_ptr<PaletteModel> makeViewModel(const PaletteConfiguration& palette) {
        auto model = makeModel(palette);
        model->setAvailableRunningApplications(ownership_->runningApplications);
        model->setResolvedItems(resolvedViewItems(palette));
        return model;
    }

    // Every pinned item of `palette` resolved as `makeViewModel` resolves them.
    static std::vector<ResolvedItem> resolvedViewItems(const PaletteConfiguration& palette) {
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : palette.items) {
            std::optional<std::string> bundle;
            if (item.kind == PaletteItemKind::app) {
                bundle = "com.example." + Url::fileURL(item.path).deletingPathExtension().lastPathComponent();
            }
            ResolvedItem entry = resolvedItem(item, bundle);
            entry.url = Url::fileURL(item.path, item.kind == PaletteItemKind::app ? DirectoryHint::isDirectory
                                                                                  : DirectoryHint::inferFromPath);
            resolved.push_back(std::move(entry));
        }
        return resolved;
    }

    // Runs the fixture application `name` as process `process`.
    void runFixtureApplication(const std::string& name, std::int32_t process) {
        RunningApplicationDescriptor application = runningApplication("com.example." + name, process, 1, name);
        application.bundleURL = Url::fileURL(fixtureApplication(name), DirectoryHint::isDirectory);
        ownership_->runningApplications.push_back(application);
    }

    PaletteRootViewServices services() {
        PaletteRootViewServices services;
        services.items.animator = &animator_;
        services.items.mainExecutor = &main_;
        services.items.iconCache = icons_.get();
        services.items.iconRenderings = iconRenderings_;
        services.items.measurement = &measurement_;
        services.items.symbols = &symbols_;
        services.items.wallpaper = wallpaper_.get();
        services.dragSessions = &drags_;
        services.coreAnimation = &coreAnimation_;
        services.currentVersion = TamberlinVersion::macOS26;
        return services;
    }

    // The palette's presentation size at rest, centred at `centre` on the screen, and a window that
    // reaches `reach` points further on every side.
    void placeWindow(const PaletteModel& model, Point centre, double reach) {
        const PaletteMetrics metrics = model.layoutMetrics();
        const std::vector<PaletteLayoutItemKind> kinds = metrics.effectiveLayoutItemKinds();
        const Size size = animatedPresentationSize(metrics, std::vector<double>(kinds.size(), 1.0), kinds, 0);
        const Rect target(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
        presentation_->publishTargetFrame(target.insetBy(-reach, -reach), target, std::nullopt);
    }

    std::unique_ptr<PaletteRootView> makeRootView(std::shared_ptr<PaletteModel> model,
                                                  PaletteRootActions actions = {}) {
        PaletteRootViewInputs inputs;
        inputs.model = std::move(model);
        inputs.dropState = dropState_;
        inputs.presentation = presentation_;
        inputs.actions = std::move(actions);
        auto view = std::make_unique<PaletteRootView>(services(), std::move(inputs));
        view->setEnvironment(environment_);
        return view;
    }

    // Runs the frames of `seconds` and what they post.
    void advance(double seconds) {
        const auto frames = static_cast<int>(seconds / std::chrono::duration<double>(ui::kFrameInterval).count()) + 1;
        for (int frame = 0; frame < frames; ++frame) {
            clock_.advance(ui::kFrameInterval);
            main_.runUntilIdle();
            QCoreApplication::processEvents();
        }
    }

    // The view drawn offscreen at the envelope's size, `scale` pixels a point.
    QImage render(PaletteRootView& view, double scale = 2) {
        const Rect envelope = presentation_->viewport()->envelopeFrame;
        view.resize(static_cast<int>(envelope.width()), static_cast<int>(envelope.height()));
        QCoreApplication::processEvents();
        main_.runUntilIdle();
        QImage image((QSizeF(view.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    }

    ui::Animator animator_{clock_, main_};
    FakeSystemAppearance appearance_;
    std::shared_ptr<ui::Environment> environment_;
    platform::qt::QtTextMeasurement measurement_;
    ui::SymbolCatalog symbols_;
    platform::sim::SimCoreAnimationFilters coreAnimation_;
    std::shared_ptr<ItemIconCache> icons_;
    std::shared_ptr<WallpaperSampler> wallpaper_;
    // Shared by the palettes a test makes, as the program's are.
    std::shared_ptr<IconRenderings> iconRenderings_ = std::make_shared<IconRenderings>();
    DragSessionRegistry drags_;
    std::shared_ptr<PaletteDropState> dropState_ = std::make_shared<PaletteDropState>();
    std::shared_ptr<PaletteWindowFramePresentation> presentation_ = PaletteWindowFramePresentation::create(main_);
};

} // namespace zelmar::test_support
