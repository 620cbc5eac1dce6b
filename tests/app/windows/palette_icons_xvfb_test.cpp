// The program on a real X server (Xvfb) with a stored palette of a labelled folder, the startup
// volume with an icon of its own and three applications: each shows its own icon on the screen,
// and a new Finder label given to the folder on disk recolours its icon without a restart. Skipped
// on the offscreen platform; ctest runs it under xvfb-run (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"
#include "support/images/png_files.h"

#include <QBuffer>

#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// The Finder label of a folder on disk, as the Finder stores it in the folder's Finder information.
bool setFinderLabel(const std::filesystem::path& folder, std::uint8_t label) {
    std::uint8_t info[32] = {};
    info[9] = static_cast<std::uint8_t>(label << 1);
    return ::setxattr(folder.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0) == 0;
}

// An icon family of one 256-pixel image of one colour.
Bytes solidIcon(QColor color) {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return test_support::icnsFamily({{"ic08", Bytes(png.begin(), png.end())}});
}

class PaletteIconsXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        std::filesystem::create_directories(labelled);
        if (!setFinderLabel(labelled, 6)) {
            GTEST_SKIP() << "the test folder's file system keeps no extended attributes";
        }
        const DisplayRecord record = test_support::recordOfTheFirstScreen();
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Places", record.id);
        palette.edge = PaletteEdge::bottom;
        palette.relativePlacement = PaletteRelativePlacement{PaletteAnchor::cornerMin, 0, std::nullopt};
        const auto add = [&](PaletteItemKind kind, const std::string& path) {
            PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), kind);
            item.path = path;
            palette.items.push_back(item);
        };
        add(PaletteItemKind::folder, labelled.string());
        add(PaletteItemKind::volume, world.string());
        for (const char* name : {"Notes", "Music", "Photos"}) {
            add(PaletteItemKind::app, test_support::simulatedApplicationPath(folder.path(), name));
        }
        count = palette.items.size();
        ASSERT_NO_FATAL_FAILURE(startProgramOn(program, folder.path(), executor, clock, record, {palette}, std::nullopt,
                                               composed.composer()));
        // The simulated Mac is laid anew at start; its startup volume then gets an icon of its own.
        const Bytes icon = solidIcon(QColor(230, 40, 230));
        std::ofstream(world / ".VolumeIcon.icns", std::ios::binary)
            .write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    }

    void TearDown() override { test_support::quitProgram(program); }

    // See runProgramUntil; for at most about ten seconds.
    template <typename Done> bool runUntil(Done done) { return runProgramUntil(clock, done, 20ms, 500); }

    PaletteRootView* rootView() {
        if (!program->delegate() || !program->delegate()->controller()) {
            return nullptr;
        }
        const auto& windows = composed.latest().paletteWindows.coordinator->controllers();
        if (windows.empty() || !windows.begin()->second->panel().window().isVisible()) {
            return nullptr;
        }
        return paletteRootView(*windows.begin()->second);
    }

    // The middle of each item's icon as last drawn, in X's screen coordinates.
    std::vector<QRect> iconAreas(const PaletteRootView& root) {
        std::vector<QRect> areas;
        const PaletteRenderedLayout* layout = root.lastLayout();
        if (layout && layout->contentOriginInScreen) {
            for (const PaletteMagnifiedItem& item : layout->magnification.items) {
                const Rect frame = layout->toScreen(item.iconFrame);
                areas.push_back(
                    platform::qt::qtRectFromAppKit(frame.insetBy(frame.width() * 0.3, frame.height() * 0.3)));
            }
        }
        return areas;
    }

    static QColor average(const QImage& image, const QRect& area) {
        long red = 0, green = 0, blue = 0, n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor color = image.pixelColor(x, y);
                red += color.red();
                green += color.green();
                blue += color.blue();
                ++n;
            }
        }
        return n == 0 ? QColor() : QColor(int(red / n), int(green / n), int(blue / n));
    }

    static int distance(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    QApplication& application = test_support::qtApplication();
    test_support::TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
    const std::filesystem::path labelled = folder / "Labelled";
    const std::filesystem::path world = folder / "cache" / "zelmarvek" / "world";
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor executor{turnEnds};
    ManualClock clock;
    std::size_t count = 0;
    // What the program's controllers were composed of; outlives the program.
    test_support::KeptComponents composed;
    std::unique_ptr<Program> program;
};

TEST_F(PaletteIconsXvfbTest, FolderVolumeAndApplicationsShowTheirOwnIconsAndTheFolderFollowsItsLabel) {
    PaletteRootView* root = nullptr;
    ASSERT_TRUE(runUntil([&] {
        root = rootView();
        return root && iconAreas(*root).size() == count && !root->isAnimating();
    })) << "no palette of every item";
    // Looked at every tenth turn: a grab waits for the compositor.
    const auto folderIsTinted = [&](bool red, const char* screenshot) {
        int turn = 0;
        return runUntil([&] {
            if (turn++ % 10 != 0) {
                return false;
            }
            const QColor folderColor = average(test_support::grabSettledScreen(screenshot), iconAreas(*root)[0]);
            return red ? folderColor.red() > folderColor.green() + 60 : folderColor.green() > folderColor.red() + 60;
        });
    };
    ASSERT_TRUE(folderIsTinted(true, "palette_icons_red_folder.png")) << "the folder shows its red label";
    const QImage shown = test_support::grabSettledScreen("palette_icons.png");
    const std::vector<QRect> areas = iconAreas(*root);
    const QColor volume = average(shown, areas[1]);
    EXPECT_LT(distance(volume, QColor(230, 40, 230)), 60) << "the volume shows its own icon file";
    for (std::size_t index = 0; index < count; ++index) {
        for (std::size_t other = 0; other < index; ++other) {
            EXPECT_GT(distance(average(shown, areas[index]), average(shown, areas[other])), 30)
                << "items " << other << " and " << index << " show different icons";
        }
    }

    ASSERT_TRUE(setFinderLabel(labelled, 2));
    EXPECT_TRUE(folderIsTinted(false, "palette_icons_green_folder.png"))
        << "the folder's new label shows without a restart";
}

} // namespace
} // namespace zelmar::app
