#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"
#include "foundation/observation/observation_tracking.h"

namespace zelmar::testing {
namespace {

class StoreTemplatesTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        palette_ = makePalette(1);
        palette_.items = {PaletteItem::makeDivider(uuidNumber(11))};
        store_->setItemCustomizations({makeItemCustomization(21, uuidNumber(1), uuidNumber(11)),
                                       makeItemCustomization(22, uuidNumber(1), uuidNumber(99)),
                                       makeItemCustomization(23, uuidNumber(2), uuidNumber(11))});
        work_ = *store_->savePaletteTemplate("Work", palette_, std::nullopt);
        backend_->writes.clear();
    }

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

    const auto replaced = store_->savePaletteTemplate("work", changed, work_.id);

    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->id, work_.id);
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Home", "work"}));
    EXPECT_NE(replaced->settings, work_.settings);
}

TEST_F(StoreTemplatesTest, NamesThatAreBlankTooLongOrTakenAreRefused) {
    const std::string eighty(80, 'n');
    const auto before = store_->paletteTemplates();
    const std::string tooLong = std::string(80, 'e') + "\u0301\U0001F1F8\U0001F1EA";

    EXPECT_FALSE(store_->savePaletteTemplate("Work", palette_, std::nullopt));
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

    EXPECT_TRUE(store_->savePaletteTemplate(" " + eighty + " ", palette_, std::nullopt));
    EXPECT_EQ(templateNames().back(), eighty);
}

TEST_F(StoreTemplatesTest, RenamingToItsOwnNameInAnotherCaseIsAccepted) {
    EXPECT_TRUE(store_->renamePaletteTemplate(work_.id, "WORK"));
    EXPECT_EQ(templateNames(), std::vector<std::string>{"WORK"});
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"paletteTemplates"});
}

TEST_F(StoreTemplatesTest, RemovingNothingStillNotifiesAndWrites) {
    int notifications = 0;
    auto handle = withObservationTracking([&] { (void)store_->paletteTemplates(); }, [&] { ++notifications; });

    store_->removePaletteTemplates({});

    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"paletteTemplates"});
    store_->removePaletteTemplates({work_.id});
    EXPECT_TRUE(store_->paletteTemplates().empty());
}

TEST_F(StoreTemplatesTest, ImportedTemplatesGetNewIdsAndFreeNames) {
    const auto imported = store_->importPaletteTemplates({work_, work_});

    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Work", "Work 2", "Work 3"}));
    EXPECT_NE(imported[0].id, work_.id);
    EXPECT_NE(imported[0].id, imported[1].id);
    EXPECT_EQ(imported[1].itemCustomizations, work_.itemCustomizations);
}

// An import is one change of the stored list, whatever its size, and an empty one none.
TEST_F(StoreTemplatesTest, AnImportChangesTheStoredTemplatesOnce) {
    int notifications = 0;
    ObservationHandle handle;
    std::function<void()> track = [&] {
        handle = withObservationTracking([&] { (void)store_->paletteTemplates(); },
                                         [&] {
                                             ++notifications;
                                             track();
                                         });
    };
    track();

    store_->importPaletteTemplates({});
    EXPECT_EQ(notifications, 0);
    const auto imported = store_->importPaletteTemplates({work_, work_, work_});

    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(imported.size(), 3u);
    EXPECT_EQ(templateNames(), (std::vector<std::string>{"Work", "Work 2", "Work 3", "Work 4"}));
}

TEST_F(StoreTemplatesTest, ReferencedIconAssetsComeFromCustomizationsAndTemplates) {
    const CustomIconAssetReference light{uuidNumber(31)};
    const CustomIconAssetReference dark{uuidNumber(32), CustomIconAssetFormat::png, true};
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
