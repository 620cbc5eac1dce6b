/*
 * Exercises the store's palette templates through saving, replacing, renaming, removing and
 * importing, and checks the settings writes, log lines and notifications these cause. Most tests
 * share a fixture that loads a store, saves one template named "Work" and then forgets the
 * recorded writes, so a test sees just its own. Two tests build stores themselves: one over real
 * preference files with a writer that is held back, to show what teardown stores, and one to
 * compare imports prepared with and without helpers.
 */
#include "support/store/store_fixture.h"

#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/plist/property_list.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/preferences/preference_file.h"
#include "platform/system/system_info.h"
#include "store/defaults/user_defaults_backend.h"
#include "support/foundation/held_executor.h"
#include "support/temporary_folder.h"

namespace zelmar::testing {
namespace {

using platform::linux_host::PreferenceFile;
using test_support::TemporaryFolder;

class StoreTemplatesTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        palette_ = makePalette(1);
        palette_.items = {PaletteItem::makeDivider(uuidNumber(11))};
        // Only the first customization names both palette 1 and its divider, item 11. The second
        // names an item the palette lacks and the third another palette, so a save has to leave
        // both out. They are set before the save because it reads them from the store.
        store_->setItemCustomizations({makeItemCustomization(21, uuidNumber(1), uuidNumber(11)),
                                       makeItemCustomization(22, uuidNumber(1), uuidNumber(99)),
                                       makeItemCustomization(23, uuidNumber(2), uuidNumber(11))});
        work_ = *store_->savePaletteTemplate("Work", palette_, std::nullopt);
        // Saving "Work" wrote the templates; without this, writtenKeys() would report that write
        // along with the ones a test causes.
        backend_->writes.clear();
    }

    // Names in stored order, so that comparisons also show where a template was put.
    std::vector<std::string> templateNames() const {
        std::vector<std::string> names;
        for (const PaletteTemplate& stored : store_->paletteTemplates()) {
            names.push_back(stored.name);
        }
        return names;
    }

    std::unique_ptr<ZelmarStore> store_;
    PaletteConfiguration palette_;
    PaletteTemplate work_;
    // Constructed before SetUp runs, so it also holds what the fixture's own load and save log. A
    // test that counts lines relies on those adding none to the category it reads.
    LogCapture capture_;
};

TEST_F(StoreTemplatesTest, SavingTakesTheCustomizationsOfThePalettesItemsAndWritesAtOnce) {
    ASSERT_EQ(work_.itemCustomizations.size(), 1u);
    EXPECT_EQ(work_.itemCustomizations[0].id, uuidNumber(21));

    const auto second = store_->savePaletteTemplate("  Home  ", palette_, std::nullopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "Home");
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"paletteTemplates"});
    EXPECT_FALSE(store_->hasScheduledWrite());
}

TEST_F(StoreTemplatesTest, AReplacementKeepsTheIdAndMovesToTheEnd) {
    store_->savePaletteTemplate("Home", palette_, std::nullopt);
    PaletteConfiguration changed = palette_;
    changed.hideDuringGameMode = !changed.hideDuringGameMode;

    // The list is Work, Home before this call. Naming the template to replace lets "work" pass
    // although it matches the stored "Work", and the new version goes to the end, giving Home,
    // work.
    const auto replaced = store_->savePaletteTemplate("work", changed, work_.id);

    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->id, work_.id);
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Home", "work"}));
    EXPECT_NE(replaced->settings, work_.settings);
}

TEST_F(StoreTemplatesTest, NamesThatAreBlankTooLongOrTakenAreRefused) {
    const std::string eighty(80, 'n');
    const auto before = store_->paletteTemplates();
    // The combining acute joins the last e and the two regional indicators form one flag, so a
    // reader sees 81 characters, one more than the 80 accepted below. Counted as code points it is
    // 83, which is also too long.
    const std::string tooLong = std::string(80, 'e') + "\u0301\U0001F1F8\U0001F1EA";

    EXPECT_FALSE(store_->savePaletteTemplate("Work", palette_, std::nullopt));
    // "Other" is free, yet the save is refused: a replacement has to keep the name of the template
    // it replaces, apart from case. Changing the name is left to renamePaletteTemplate.
    EXPECT_FALSE(store_->savePaletteTemplate("Other", palette_, work_.id));
    EXPECT_FALSE(store_->savePaletteTemplate(" \n ", palette_, std::nullopt));
    EXPECT_FALSE(store_->savePaletteTemplate(tooLong, palette_, std::nullopt));
    EXPECT_FALSE(store_->renamePaletteTemplate(work_.id, tooLong));
    EXPECT_FALSE(store_->renamePaletteTemplate(uuidNumber(5), "Fine"));
    EXPECT_EQ(store_->paletteTemplates(), before);
    EXPECT_TRUE(store_->dirtyDomains().empty());

    const std::vector<std::string> lines = capture_.messages("storage");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Could not save palette template Work with replacement none");
    EXPECT_EQ(lines[1], "Could not save palette template Other with replacement " + work_.id.uuidString());
    EXPECT_EQ(lines[5], "Could not rename palette template " + uuidNumber(5).uuidString() + " to Fine");

    // Trimming comes before measuring: with its two spaces the name has 82 characters, and the 80
    // that remain are accepted.
    EXPECT_TRUE(store_->savePaletteTemplate(" " + eighty + " ", palette_, std::nullopt));
    EXPECT_EQ(templateNames().back(), eighty);
}

TEST_F(StoreTemplatesTest, RenamingToItsOwnNameInAnotherCaseIsAccepted) {
    // The check for taken names has to pass over the template being renamed; otherwise "WORK"
    // would collide with its own "Work".
    EXPECT_TRUE(store_->renamePaletteTemplate(work_.id, "WORK"));
    EXPECT_EQ(templateNames(), std::vector<std::string>{"WORK"});
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"paletteTemplates"});
}

TEST_F(StoreTemplatesTest, RemovingNothingStillNotifiesAndWrites) {
    int notifications = 0;
    auto handle = withObservationTracking([&] { (void)store_->paletteTemplates(); }, [&] { ++notifications; });

    store_->removePaletteTemplates({});

    // Checked before the second removal, so the one notification can only come from the empty one.
    // An empty import, by contrast, changes nothing.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"paletteTemplates"});
    store_->removePaletteTemplates({work_.id});
    EXPECT_TRUE(store_->paletteTemplates().empty());
}

TEST_F(StoreTemplatesTest, ImportedTemplatesGetNewIdsAndFreeNames) {
    // The same template twice in one import: the second copy must also avoid the name just given
    // to the first, so "Work" becomes "Work 2" and then "Work 3", and each copy gets an id of its
    // own.
    const auto imported = store_->importPaletteTemplates({work_, work_}).value();

    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Work", "Work 2", "Work 3"}));
    EXPECT_NE(imported[0].id, work_.id);
    EXPECT_NE(imported[0].id, imported[1].id);
    EXPECT_EQ(imported[1].itemCustomizations, work_.itemCustomizations);
}

// The stored templates are bounded by what the settings may hold: an import whose templates'
// stored forms, written on their own, would take the stored settings past their limit is refused
// whole, with a sentence, and changes nothing; one that ends exactly at the limit is stored.
TEST_F(StoreTemplatesTest, AnImportThatWouldMakeTheSettingsTooLargeToReadIsRefusedWhole) {
    // What importing `work_` adds at most: its copy's stored form under its id.
    const PaletteTemplate probe = store_->importPaletteTemplates({work_}).value().at(0);
    PlistDictionary alone;
    alone.set(probe.id.uuidString(), encodePlist(probe));
    const std::uint64_t growth = binaryPlistGrowth(PlistValue(std::move(alone)));
    // Takes the probe out again, so that the next import is named "Work 2" as well. Its stored
    // form then has the size just measured, which the exact limits below depend on.
    store_->removePaletteTemplates({probe.id});
    const std::uint64_t limit = kMaxPlistFileSize;

    // The first number is the size already stored. Adding growth to limit - growth gives exactly
    // limit, the largest total that is accepted.
    backend_->size = platform::StoredSize{limit - growth, limit};
    const auto fits = store_->importPaletteTemplates({work_});
    ASSERT_TRUE(fits.has_value()) << fits.error().description;
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Work", "Work 2"}));
    store_->removePaletteTemplates({fits->at(0).id});

    // One byte more than before: limit - growth + 1 + growth is limit + 1, so even a single
    // template is refused.
    backend_->size = platform::StoredSize{limit - growth + 1, limit};
    // Earlier imports and removals in this test wrote and logged too. Clearing both records, and
    // starting the observation only now, makes the checks after the loop speak for the refused
    // imports alone.
    backend_->writes.clear();
    capture_.clear();
    int notifications = 0;
    auto handle = withObservationTracking([&] { (void)store_->paletteTemplates(); }, [&] { ++notifications; });
    // One template and two, because the sentence changes between "this palette template" and
    // "these 2 palette templates". For the pair nothing may be stored, not even a part.
    for (const std::vector<PaletteTemplate>& refused :
         {std::vector<PaletteTemplate>{work_}, std::vector<PaletteTemplate>{work_, work_}}) {
        const auto imported = store_->importPaletteTemplates(refused);
        ASSERT_FALSE(imported.has_value());
        EXPECT_TRUE(imported.error().is(ErrorDomain::cocoa, CocoaError::fileWriteOutOfSpace));
        const std::string what = refused.size() == 1 ? "this palette template" : "these 2 palette templates";
        EXPECT_EQ(imported.error().description,
                  "With " + what +
                      ", the settings would be larger than the 64 MB Zelmar Vek can read back. Delete palette "
                      "templates you no longer need, or import fewer at a time.");
    }
    EXPECT_EQ(templateNames(), std::vector<std::string>{"Work"});
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(backend_->writes.empty());
    const std::vector<std::string> lines = capture_.messages("storage");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("Could not import 1 palette templates: Error Domain=NSCocoaErrorDomain Code=640"))
        << lines[0];

    // A new template saved is held to the same bound; a replacement is not, as it adds nothing.
    backend_->size = platform::StoredSize{limit, limit};
    // The settings are already at the limit, so any growth is too much. Replacing "Work" succeeds
    // under the same numbers.
    EXPECT_FALSE(store_->savePaletteTemplate("Home", palette_, std::nullopt));
    EXPECT_TRUE(store_->savePaletteTemplate("Work", palette_, work_.id));
}

// An import is one change of the stored list, whatever its size, and an empty one none.
TEST_F(StoreTemplatesTest, AnImportChangesTheStoredTemplatesOnce) {
    int notifications = 0;
    ObservationHandle handle;
    // A tracking reports one change and is then spent, so the callback starts the next one.
    // Without that, an import that changed the list once per template would still count as a
    // single notification.
    std::function<void()> track = [&] {
        handle = withObservationTracking([&] { (void)store_->paletteTemplates(); },
                                         [&] {
                                             ++notifications;
                                             track();
                                         });
    };
    track();

    ASSERT_TRUE(store_->importPaletteTemplates({}).has_value());
    EXPECT_EQ(notifications, 0);
    const auto imported = store_->importPaletteTemplates({work_, work_, work_}).value();

    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(imported.size(), 3u);
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Work", "Work 2", "Work 3", "Work 4"}));
}

// Every change of the templates is handed to the settings at once, and none waits for the backend
// to store it: the backend's writer does, and a quit stores what it has not.
TEST_F(StoreTemplatesTest, TemplateChangesAreWrittenAtOnceWithoutWaitingForTheBackend) {
    // The steps share one store and run in this order. Rename and remove both go by work_.id,
    // which a rename keeps, so the removal still finds the template under the name "Office".
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"save", [&] { store_->savePaletteTemplate("Home", palette_, std::nullopt); }},
        {"rename", [&] { store_->renamePaletteTemplate(work_.id, "Office"); }},
        {"import", [&] { ASSERT_TRUE(store_->importPaletteTemplates({work_}).has_value()); }},
        {"remove", [&] { store_->removePaletteTemplates({work_.id}); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Both records are reset before each change, so a write left by one step cannot pass for
        // the next one's.
        backend_->writes.clear();
        backend_->synchronizations = 0;
        change();
        EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"paletteTemplates"});
        EXPECT_EQ(backend_->synchronizations, 0);
        EXPECT_FALSE(store_->hasScheduledWrite());
        EXPECT_TRUE(store_->dirtyDomains().empty());
    }
}

TEST(TemplateImportQuitTest, TemplatesImportedWhileTheWriterHasNotRunAreStoredByTheQuit) {
    const std::string domain(platform::kReleaseBundleIdentifier);
    TemporaryFolder folder;
    ManualExecutor main;
    // Keeps the tasks it is given until runAll(), standing for a writer thread that has not had
    // its turn when the program quits.
    test_support::HeldExecutor writer;
    // Reads the file through a PreferenceFile of its own, past the store and its preferences, so
    // it sees only what has reached the disk. With no file or no templates in it, the list is
    // empty.
    const auto storedNames = [&] {
        std::vector<std::string> names;
        const auto contents = PreferenceFile(folder.path(), domain).load();
        const PlistValue* templates = contents ? contents->find("paletteTemplates") : nullptr;
        if (templates && templates->asDictionary()) {
            for (const auto& [key, entry] : *templates->asDictionary()) {
                names.push_back(decodePlist<PaletteTemplate>(entry).name);
            }
        }
        return names;
    };
    {
        platform::linux_host::FilePreferences preferences(folder.path(), main, {}, &writer);
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<UserDefaultsBackend>(preferences.domain(domain));
        const auto store = ZelmarStore::load(std::move(configuration));
        const auto imported = store->importPaletteTemplates({makeTemplate(1, "Work")}).value();
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_TRUE(storedNames().empty()) << "the import does not store the file itself";
    }
    // The end of the block is the quit: locals go in reverse order, the store before the
    // preferences it writes through. The writer has still run nothing, so the template was stored
    // by that teardown.
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Work"});
    // Tasks still held run only now, after the preferences are gone, and have to cope with that.
    writer.runAll();
}

// With helpers, many imported templates are prepared at the same time; the stored copies are the
// same as the main thread's alone, in the same order, with the same free names.
TEST_F(StoreTemplatesTest, ManyTemplatesPreparedWithHelpersImportAsByTheMainThreadAlone) {
    // Every third source is called "Work" and the rest have names of their own, so free names must
    // be handed out in source order, however the preparation is divided. Each holds a folder under
    // another user's home, which the import moves to this one's.
    std::vector<PaletteTemplate> sources;
    for (int number = 1; number <= 40; ++number) {
        PaletteTemplate source =
            makeTemplate(100 + number, number % 3 == 0 ? "Work" : "Home " + std::to_string(number));
        PaletteConfiguration palette = makePalette(200 + number);
        PaletteItem folderItem = PaletteItem::makeBareItem(uuidNumber(300 + number), PaletteItemKind::folder);
        folderItem.path = "/Users/elsewhere/Documents/" + std::to_string(number);
        palette.items = {folderItem};
        source.settings = PaletteTemplateSettings::fromConfiguration(palette);
        sources.push_back(std::move(source));
    }
    ConcurrentQueue helpers("store coding", 3);
    // Runs none of its tasks during an import, so the importing thread has to finish all the work
    // without waiting for helpers that never start.
    test_support::HeldExecutor late;
    // Without a home folder every folder logs that it cannot be moved there.
    for (const std::optional<Url>& home :
         {std::optional(Url::fileURL("/Users/someone", DirectoryHint::isDirectory)), std::optional<Url>()}) {
        SCOPED_TRACE(home ? "home" : "no home");
        const auto import = [&](const ParallelHelpers& codingHelpers) {
            ZelmarStore::Configuration configuration;
            configuration.backend = std::make_shared<RecordingDefaultsBackend>();
            configuration.codingHelpers = codingHelpers;
            configuration.homeFolder = [&] { return home; };
            const auto store = ZelmarStore::load(std::move(configuration));
            // Takes the name "Work" in the fresh store, which makes the third source "Work 2". It
            // comes before the capture so that its own log lines stay out of the comparison.
            EXPECT_TRUE(store->importPaletteTemplates({work_}).has_value());
            LogCapture capture;
            // Ids are left out, as every import makes new ones and no two runs would compare
            // equal.
            std::vector<std::tuple<std::string, PaletteTemplateSettings, std::vector<ItemCustomization>>> copies;
            const std::vector<PaletteTemplate> imported = store->importPaletteTemplates(sources).value();
            for (const PaletteTemplate& copy : imported) {
                copies.emplace_back(copy.name, *copy.settings.decoded(), copy.itemCustomizations);
            }
            return std::pair(copies, capture.messages("items"));
        };
        const auto alone = import({});
        ASSERT_EQ(alone.first.size(), sources.size());
        EXPECT_EQ(std::get<0>(alone.first[2]), "Work 2");
        EXPECT_EQ(std::get<1>(alone.first[0]).items.front().path,
                  home ? "/Users/someone/Documents/1" : "/Users/elsewhere/Documents/1");
        EXPECT_EQ(alone.second.size(), home ? 0u : sources.size());
        EXPECT_EQ(import({&helpers, 3}), alone);
        EXPECT_EQ(import({&late, 3}), alone);
        // The tasks run here for the first time, after the import has returned and its store is
        // gone. A count above zero proves that the previous comparison really offered work to
        // helpers.
        EXPECT_GT(late.runAll(), 0u) << "the helpers were asked to take part";
    }
}

TEST_F(StoreTemplatesTest, ReferencedIconAssetsComeFromCustomizationsAndTemplates) {
    const CustomIconAssetReference light{uuidNumber(31)};
    const CustomIconAssetReference dark{uuidNumber(32), CustomIconAssetFormat::png, true};
    // The first customization belongs to the palette's divider, so the "Icons" template saved
    // below takes its light icon along. Once the icon is reset in the store, only the template
    // still refers to it, while the dark icon is set after the save and exists only in the
    // customizations. Each source therefore has to be searched to find both.
    auto customizations = store_->itemCustomizations();
    customizations[0].lightIcon = light;
    store_->setItemCustomizations(customizations);
    store_->savePaletteTemplate("Icons", palette_, std::nullopt);
    customizations[0].lightIcon.reset();
    customizations[1].darkIcon = dark;
    store_->setItemCustomizations(customizations);

    EXPECT_EQ(store_->referencedCustomIconAssets(), (std::set<CustomIconAssetReference>{light, dark}));
}

} // namespace
} // namespace zelmar::testing
