// The simulated Mac's disk from one start of the program to the next: every start rebuilds the
// applications and system folders, keeping the bundles still as the last start left them, and
// keeps the user's home with what the user and the program put there.

#include "app/core/app_components.h"
#include "app/core/app_controller.h"
#include "icons/cache/item_icon_cache.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "items/customization/item_customization_controller.h"
#include "items/resolution/item_store.h"

#include "support/app/program_fixture.h"

#include "platform/sim/world.h"

#include "foundation/async/spawn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace zelmar::app {
namespace {

using test_support::TemporaryFolder;

// A started program, as a run hands it to the test.
struct StartedProgram {
    Program& program;
    MainExecutor& executor;
    const test_support::KeptComponents& composed;

    AppComponents& components() { return composed.latest(); }
    platform::sim::World& world() { return program.appHost()->world(); }
};

// One start of the program on the environment's folders: `during` runs once it has started, then
// the Quit command ends the run. Answers what the run logged on the "items" logger.
std::vector<std::string> runOnce(const std::function<void(StartedProgram&)>& during) {
    LogCapture log;
    platform::qt::QtTurnEndSource turnEnds;
    platform::qt::QtMainExecutor executor(turnEnds);
    ManualClock clock;
    test_support::KeptComponents composed;
    Program program(executor, clock, kProgramResources, nullptr, nullptr, FontDatabasePreload::fillFontDatabase,
                    FontDatabasePreload::chooseDrawnFonts, composed.composer());
    EXPECT_TRUE(program.start().has_value());
    StartedProgram run{program, executor, composed};
    during(run);
    QTimer::singleShot(0, [&program] { program.quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    return log.messages("items");
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream stream(path);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

Task<void> keepImport(Task<Expected<CustomIconAssetReference, Error>> import,
                      std::shared_ptr<std::optional<Expected<CustomIconAssetReference, Error>>> out) {
    out->emplace(co_await std::move(import));
}

Task<void> keepResolution(Task<std::optional<ItemStore::Results>> request,
                          std::shared_ptr<std::optional<ItemStore::Results>> out) {
    *out = co_await std::move(request);
}

std::optional<std::uint64_t> inodeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::optional<std::uint64_t>(info.st_ino) : std::nullopt;
}

class ProgramDiskTest : public ::testing::Test {
protected:
    QApplication& application = test_support::qtApplication();
    TemporaryFolder folder;
    const ProgramEnvironment environment{folder};
};

TEST_F(ProgramDiskTest, TheUsersFilesAndCustomIconsInTheHomeOutliveARestart) {
    std::filesystem::path letter;
    std::optional<CustomIconAssetReference> icon;
    std::optional<ItemCustomizationTarget> target;
    std::filesystem::path asset;
    runOnce([&](StartedProgram& run) {
        const std::filesystem::path home = run.world().homeDirectory();
        letter = home / "Documents" / "Letter.txt";
        std::ofstream(letter) << "the user's letter";

        PaletteConfiguration palette = PaletteConfiguration::makeNew("Icons", Uuid::random());
        run.components().store.store->addPalette(palette, std::nullopt, {});
        const std::vector<PaletteItem> added =
            run.components().items.itemStore->addItems({Url::fileURL((home / "Documents").string())}, palette.id, 0);
        ASSERT_EQ(added.size(), 1u);
        target = ItemCustomizationTarget::paletteItem(palette.id, added[0].id);
        // A picture the user chose: an application's icon file on the simulated disk.
        const Url picture =
            Url::fileURL(run.world().hostPath("/Applications/Notes.app/Contents/Resources/AppIcon.png").string());
        auto imported = std::make_shared<std::optional<Expected<CustomIconAssetReference, Error>>>();
        auto handle =
            spawn(run.executor,
                  keepImport(run.components().items.itemCustomizationController->importIcon(
                                 picture, ItemCustomizationAppearance::all, std::nullopt, [target] { return target; }),
                             imported));
        ASSERT_TRUE(runEventsUntil([&] { return imported->has_value(); }));
        ASSERT_TRUE(imported->value().has_value()) << imported->value().error().description;
        icon = *imported->value();
        asset = run.components().items.assetStore->assetURL(*icon).path();
    });
    ASSERT_TRUE(icon && target);
    ASSERT_TRUE(std::filesystem::exists(asset));

    const std::vector<std::string> logged = runOnce([&](StartedProgram& run) {
        EXPECT_EQ(contents(letter), "the user's letter");
        const std::optional<ItemCustomization> customization =
            run.components().store.store->findItemCustomization(*target);
        ASSERT_TRUE(customization.has_value());
        EXPECT_EQ(customization->allIcon, icon);
        EXPECT_EQ(run.components().items.assetStore->assetURL(*icon).path(), asset.string());

        // Through the icon cache the palettes draw with: a request starts the decode. The start's
        // first icon-theme notice forgets every icon a turn later, so ask again as a redraw would.
        ItemIconCache& icons = *run.components().icons.iconCache;
        EXPECT_FALSE(icons.customIconImage(*icon, false, 64).has_value());
        std::optional<Image> image;
        ASSERT_TRUE(runEventsUntil([&] {
            image = icons.customIconImage(*icon, false, 64);
            return image.has_value();
        }));
        EXPECT_TRUE(image->isValid());
    });
    EXPECT_TRUE(std::none_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.starts_with("Could not load custom icon asset");
    })) << "the stored asset loads on the next start";
}

// Holds every file and folder of a tree open, so that none of their identities can be handed to
// a file made while it lives.
class HeldTree {
public:
    explicit HeldTree(const std::filesystem::path& root) {
        hold(root);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            hold(entry.path());
        }
    }
    ~HeldTree() {
        for (const int descriptor : descriptors_) {
            ::close(descriptor);
        }
    }
    HeldTree(const HeldTree&) = delete;
    HeldTree& operator=(const HeldTree&) = delete;

private:
    void hold(const std::filesystem::path& path) { descriptors_.push_back(::open(path.c_str(), O_PATH | O_CLOEXEC)); }

    std::vector<int> descriptors_;
};

Task<void> resolvePalette(ItemStore& items, Uuid paletteID, std::shared_ptr<std::optional<ItemStore::Results>> out) {
    co_await keepResolution(
        items.resolveItems(paletteID, std::nullopt, {}, true, ItemResolutionDiagnostics::Trigger::requested), out);
}

// What a start learns of an application item (its file's identity among it) holds at the next
// start: the item is not saved again, as nothing about it changed.
TEST_F(ProgramDiskTest, AnApplicationItemIsStoredOnceAndNotAgainAtTheNextStart) {
    std::optional<Uuid> paletteID;
    std::optional<PaletteItem> stored;
    std::unique_ptr<HeldTree> held;
    const auto resolved = [&](StartedProgram& run) {
        auto results = std::make_shared<std::optional<ItemStore::Results>>();
        auto handle = spawn(run.executor, resolvePalette(*run.components().items.itemStore, *paletteID, results));
        EXPECT_TRUE(runEventsUntil([&] { return results->has_value(); }));
        const std::optional<PaletteConfiguration> palette = run.components().store.store->palette(*paletteID);
        return palette && palette->items.size() == 1 ? std::optional(palette->items[0]) : std::nullopt;
    };
    runOnce([&](StartedProgram& run) {
        const std::filesystem::path notes = run.world().hostPath("/Applications/Notes.app");
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Applications", Uuid::random());
        run.components().store.store->addPalette(palette, std::nullopt, {});
        ASSERT_EQ(run.components().items.itemStore->addItems({Url::fileURL(notes.string())}, palette.id, 0).size(), 1u);
        paletteID = palette.id;
        stored = resolved(run);
        held = std::make_unique<HeldTree>(notes);
    });
    ASSERT_TRUE(stored.has_value());

    runOnce([&](StartedProgram& run) { EXPECT_EQ(resolved(run), stored); });
}

// A folder item whose folder is gone while another folder of the home took its identity, as a disk
// made anew at a start hands identities out again: the item stays on its own path, and is missing.
TEST_F(ProgramDiskTest, AFolderItemIsNeverRetargetedToAnotherFolderThatTookItsIdentity) {
    std::filesystem::path projects;
    std::filesystem::path music;
    std::optional<Uuid> paletteID;
    runOnce([&](StartedProgram& run) {
        projects = run.world().homeDirectory() / "Projects";
        music = run.world().homeDirectory() / "Music";
        std::filesystem::create_directory(projects);
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Folders", Uuid::random());
        run.components().store.store->addPalette(palette, std::nullopt, {});
        const std::vector<PaletteItem> added =
            run.components().items.itemStore->addItems({Url::fileURL(projects.string())}, palette.id, 0);
        ASSERT_EQ(added.size(), 1u);
        ASSERT_TRUE(added[0].bookmark.has_value());
        paletteID = palette.id;
    });
    ASSERT_TRUE(paletteID.has_value());
    const std::optional<std::uint64_t> identity = inodeOf(projects);
    ASSERT_TRUE(identity.has_value());
    // The file system gives a freed identity to the next folder made, where it reuses them at all;
    // that folder then takes the place of Music.
    std::filesystem::remove(projects);
    const std::filesystem::path taking = music.parent_path() / "Music (new)";
    std::filesystem::create_directory(taking);
    if (inodeOf(taking) != identity) {
        GTEST_SKIP() << "this file system does not hand a freed identity out again";
    }
    std::filesystem::remove_all(music);
    std::filesystem::rename(taking, music);

    runOnce([&](StartedProgram& run) {
        auto results = std::make_shared<std::optional<ItemStore::Results>>();
        auto handle =
            spawn(run.executor,
                  keepResolution(run.components().items.itemStore->resolveItems(
                                     *paletteID, std::nullopt, {}, true, ItemResolutionDiagnostics::Trigger::requested),
                                 results));
        ASSERT_TRUE(runEventsUntil([&] { return results->has_value(); }));
        ASSERT_EQ((*results)->size(), 1u);
        const ResolvedItem& resolved = (**results)[0];
        EXPECT_EQ(resolved.status, ResolvedItem::Status::missing);
        EXPECT_EQ(resolved.url.path(), projects.string());
        EXPECT_EQ(resolved.displayName, "Projects");
        const std::optional<PaletteConfiguration> stored = run.components().store.store->palette(*paletteID);
        ASSERT_TRUE(stored.has_value());
        ASSERT_EQ(stored->items.size(), 1u);
        EXPECT_EQ(stored->items[0].path, projects.string()) << "the stored path is not rewritten";
    });
}

} // namespace
} // namespace zelmar::app
