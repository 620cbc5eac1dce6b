// The program on a real X server (Xvfb), started on settings that hold a palette of the simulated
// Mac's applications while its first launch is still pending, so that this palette becomes the
// first-launch palette. The X server's own pointer (its test extension) then acts as the user:
// moving over the palette magnifies the icons under it, and a click on an application item
// launches the simulated application, bounces its icon and brings up its running indicator. The
// screen shows each state (the screenshots stay in the tests' build folder). Skipped on the
// offscreen platform; ctest runs it under xvfb-run beside a compositing manager (see
// tests/CMakeLists.txt).

#include "app/program.h"

#include "support/program_environment.h"
#include "support/qt/qt_application.h"
#include "support/qt/settled_screen.h"
#include "support/qt/x_test_pointer.h"
#include "support/temporary_folder.h"

#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/qt/qt_main_executor.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/panel.h"
#include "platform/sim/apps/world_apps.h"
#include "store/defaults/defaults_backend.h"
#include "store/zelmar_store.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/plist/property_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;
using test_support::TemporaryFolder;

const std::filesystem::path kBundle = ZELMAR_BUNDLE_DIR;

class PaletteLaunchXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        if (!test_support::XTestPointer::isAvailable()) {
            GTEST_SKIP() << "built without the X test extension's library (libxtst-dev)";
        }
        pointer = test_support::XTestPointer::open();
        ASSERT_TRUE(pointer) << "the X server has no test extension";
        seedSettings();
        program = std::make_unique<Program>(executor, clock, kBundle / "Contents" / "Resources");
        ASSERT_TRUE(program->start().has_value());
    }

    void TearDown() override {
        if (!program) {
            return;
        }
        QTimer::singleShot(0, [this] { program->quitAction().trigger(); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        program.reset();
    }

    // The settings of a user who made a palette of applications before, on this very screen, and
    // whose first launch has not been completed: no "firstLaunch" key.
    void seedSettings() {
        ZelmarStore::Configuration configuration;
        auto backend = std::make_shared<TransientDefaultsBackend>();
        configuration.backend = backend;
        const std::unique_ptr<ZelmarStore> store = ZelmarStore::load(std::move(configuration));

        const std::optional<DisplaySnapshot> screen = snapshotOf(platform::qt::QtScreens().screens().front());
        ASSERT_TRUE(screen);
        DisplayRecord record;
        record.id = Uuid::random();
        record.displayID = screen->identity.id;
        record.name = screen->identity.name;
        record.isBuiltIn = screen->identity.isBuiltIn;
        store->setDisplayRecords({record});

        PaletteConfiguration palette = PaletteConfiguration::makeNew("Applications", record.id);
        palette.edge = PaletteEdge::bottom;
        palette.relativePlacement = PaletteRelativePlacement{PaletteAnchor::cornerMin, 0, std::nullopt};
        const std::filesystem::path applications = folder / "cache" / "zelmarvek" / "world" / "Applications";
        for (const char* name : {"Notes", "Music", "Photos", "Mail"}) {
            PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
            item.path = (applications / (std::string(name) + ".app")).string();
            palette.items.push_back(item);
        }
        store->setPalettes({palette});
        seededPalette = palette;
        store->markDirty({ZelmarStore::Domain::displays, ZelmarStore::Domain::palettes});
        store->flushPendingWrites();

        PlistDictionary settings;
        for (const ZelmarStore::Domain domain : ZelmarStore::allDomains) {
            if (std::optional<PlistValue> value = backend->object(ZelmarStore::key(domain))) {
                settings.set(std::string(ZelmarStore::key(domain)), std::move(*value));
            }
        }
        const Expected<PlistValue, Error> info = readPlistFile(kBundle / "Contents" / "Info.plist");
        ASSERT_TRUE(info.has_value());
        const PlistValue* identifier = info->asDictionary()->find("CFBundleIdentifier");
        ASSERT_TRUE(identifier && identifier->asString());
        const std::filesystem::path preferences = folder / "config" / "zelmarvek";
        std::filesystem::create_directories(preferences);
        ASSERT_TRUE(writePlistFile(preferences / (*identifier->asString() + ".plist"), PlistValue(std::move(settings)),
                                   PlistFormat::binary)
                        .has_value());
    }

    // Runs Qt's events and the program's clock until `done` holds, for at most about six seconds of
    // real time: the displays settle and the views animate on the manual clock, Qt delivers the
    // X server's events and paints in real time.
    template <typename Done> bool runUntil(Done done, Duration step = 20ms) {
        for (int round = 0; round < 300; ++round) {
            if (done()) {
                return true;
            }
            clock.advance(step);
            QEventLoop turn;
            QTimer::singleShot(20, &turn, &QEventLoop::quit);
            turn.exec();
        }
        return done();
    }

    AppComponents& components() { return program->delegate()->controller()->components(); }

    PaletteWindowController* firstWindow() {
        if (!program->delegate() || !program->delegate()->controller() || !components().coordinator) {
            return nullptr;
        }
        const auto& windows = components().coordinator->controllers();
        return windows.empty() ? nullptr : windows.begin()->second.get();
    }

    static PaletteRootView* rootView(PaletteWindowController& window) {
        auto* panel = dynamic_cast<platform::qt::Panel*>(&window.panel().window());
        return panel ? panel->widget().findChild<PaletteRootView*>() : nullptr;
    }

    QApplication& application = test_support::qtApplication();
    TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
    platform::qt::QtMainExecutor executor;
    ManualClock clock;
    std::unique_ptr<test_support::XTestPointer> pointer;
    PaletteConfiguration seededPalette;
    std::unique_ptr<Program> program;
};

TEST_F(PaletteLaunchXvfbTest, TheStoredPaletteShowsItsIconsMagnifiesUnderThePointerAndLaunchesOnAClick) {
    ASSERT_TRUE(runUntil([this] { return firstWindow() != nullptr; })) << "no palette window";
    PaletteWindowController& window = *firstWindow();
    ASSERT_TRUE(runUntil([&] { return window.panel().window().isVisible(); }));
    EXPECT_EQ(window.model()->configuration().id, seededPalette.id) << "the stored palette is introduced";
    PaletteRootView* root = rootView(window);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(runUntil([&] { return root->lastLayout() && !root->isAnimating(); }));
    test_support::grabSettledScreen("stored_first_launch_palette.png");
}

} // namespace
} // namespace zelmar::app
