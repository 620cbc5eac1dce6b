// An application with a Dock-tile plug-in in a palette, as the program composes it: the palette's
// root view draws the tile that the real Dock-tile service and worker render for it.

#include "support/app/app_core_fixture.h"
#include "support/docktile/dock_tile_fixture_bundles.h"
#include "support/foundation/run_for.h"
#include "support/palette/root_view/root_view_points.h"
#include "support/qt/qt_application.h"

#include "app/core/palette_views.h"
#include "central/zelmar_model.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "icons/cache/item_icon_cache.h"
#include "palette/root_view/palette_root_view.h"
#include "palette/window/frame/palette_window_frame_presentation.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zelmar::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramIdentifier = "co.orvento.ZelmarVek";

class DockTileCompositionTest : public AppCoreTest {
protected:
    void SetUp() override {
        ::setenv(kSandboxKeyEnvironment, (root.path() / "sandbox-key").c_str(), 1);
        ::unsetenv(kSandboxedEnvironment);
        // A green tile, drawn whenever the worker renders, for as long as the worker runs.
        ::setenv("ZELMAR_DOCK_TILE_FIXTURE_MODE", "steady", 1);
        const fs::path bundle = root.path() / "ZelmarVek.app";
        mainBundle = platform::BundleInfo::fromInfoDictionary(
            bundle, PlistValue::dictionary({{"CFBundleIdentifier", std::string(kProgramIdentifier)}}));
        test_support::installDockTileService(bundle / "Contents" / "XPCServices", kProgramIdentifier);
        AppCoreTest::SetUp();
        test_support::qtApplication();
        launch();
        record = settleOnTheWorldsDisplays().id();
    }

    void TearDown() override {
        view.reset();
        AppCoreTest::TearDown();
        ::unsetenv("ZELMAR_DOCK_TILE_FIXTURE_MODE");
        ::unsetenv(kSandboxKeyEnvironment);
    }

    // A palette of the one application, resolved as the background resolution would.
    void showApplication(const fs::path& bundle) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Tiles", record);
        PaletteItem application;
        application.id = Uuid::random();
        application.kind = PaletteItemKind::app;
        application.path = bundle.string();
        palette.items = {application};
        palette.clampSectionsToItems();
        palette.includesRunningApplications = false;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        ResolvedItem resolved{application, Url::fileURL(application.path, DirectoryHint::isDirectory)};
        resolved.displayName = "Tiles";
        components().central.zelmarModel->applyResolvedItems({resolved}, palette.id, false, true);
        executor.runUntilIdle();
        model = components().central.zelmarModel->paletteModel(palette.id, record);
        ASSERT_NE(model, nullptr);
        view = components().paletteViews().contentFactory()(model, presentation, [](std::uint64_t) {});
        view->resize(400, 120);
    }

    // The colour at the centre of the application's cell as the root view draws it now.
    QColor drawnCellCentre() {
        QCoreApplication::processEvents();
        executor.runUntilIdle();
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image);
        executor.runUntilIdle();
        const auto& root = dynamic_cast<const PaletteRootView&>(*view);
        if (!root.lastLayout() || root.lastLayout()->cells.empty()) {
            return {};
        }
        return image.pixelColor(test_support::cellCentreInView(root, 0).toPoint());
    }

    static bool isTileGreen(const QColor& colour) {
        return colour.green() > 200 && colour.red() < 60 && colour.blue() < 60;
    }

    Uuid record;
    std::shared_ptr<PaletteModel> model;
    std::shared_ptr<PaletteWindowFramePresentation> presentation = PaletteWindowFramePresentation::create(executor);
    std::unique_ptr<QWidget> view;
};

TEST_F(DockTileCompositionTest, ThePaletteCellOfAnApplicationWithADockTilePlugInShowsItsRenderedTile) {
    const auto application = test_support::makeDockTileFixtureApplication(world->hostPath("/Applications"), "Tiles");
    showApplication(application.bundle);

    const QColor before = drawnCellCentre();
    EXPECT_FALSE(isTileGreen(before)) << "no tile before the worker has drawn one";
    QColor drawn = before;
    // The service and the worker are real programs: their first frame arrives when it arrives.
    test_support::runUntil(executor, [&] { return isTileGreen(drawn = drawnCellCentre()); });
    EXPECT_TRUE(isTileGreen(drawn)) << "drawn " << drawn.name().toStdString();
}

TEST_F(DockTileCompositionTest, ATamperedPlugInNeverShowsItsTileAndTheApplicationKeepsItsIcon) {
    const auto application = test_support::makeDockTileFixtureApplication(world->hostPath("/Applications"), "Tampered");
    {
        std::ofstream tamper(application.plugInExecutable, std::ios::binary | std::ios::app);
        tamper << "tampered";
    }
    showApplication(application.bundle);
    (void)drawnCellCentre();

    // The worker refuses the plug-in before loading it, and the session ends with its exit.
    const auto workerStopped = [this] {
        const std::vector<std::string> messages = log.messages("DockTile");
        return std::any_of(messages.begin(), messages.end(), [](const std::string& line) {
            return line.find("worker exited: status 1, signalled false") != std::string::npos;
        });
    };
    test_support::runUntil(executor, workerStopped);
    ASSERT_TRUE(workerStopped());
    const QColor drawn = drawnCellCentre();
    EXPECT_GT(drawn.alpha(), 0) << "the application's own icon";
    EXPECT_FALSE(isTileGreen(drawn)) << "drawn " << drawn.name().toStdString();
}

} // namespace
} // namespace zelmar::app
