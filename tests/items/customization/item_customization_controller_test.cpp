/*
 * Drives an item customization controller through icon imports, icon clearing, palette template
 * changes and the start-up sweep, and checks the stored customizations, the files on disk and the
 * mutation gate. The fixture gives the controller three services that answer from fixture fields,
 * so a test picks an outcome by setting a flag before it starts the operation. Operations are
 * either run to their end in one call or started and then driven in steps, which lets a test
 * cancel or drop the controller halfway. The preparation service is the main holding point: it can
 * park its coroutine in the fixture, and with it the gate, until the test releases it.
 */
#include "items/customization/item_customization_controller.h"

#include "support/items/asset_mutation_fixture.h"

#include "foundation/async/continuation.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>

namespace zelmar::testing {
namespace {

using ::testing::ElementsAre;

class ItemCustomizationControllerTest : public AssetMutationTest {
protected:
    // One recorded call of the cleanup preparation: the icon about to lose its file, and the icons
    // that still had to survive at that moment.
    struct Preparation {
        CustomIconAssetReference reference;
        References inUse;
    };

    // The base class goes first, because the store, settings, main executor and gate handed to the
    // controller below are its members and must exist by then.
    void SetUp() override {
        AssetMutationTest::SetUp();
        ItemCustomizationControllerServices services;
        // The lambda is no coroutine itself. It passes the fixture on to a static coroutine, whose
        // parameters live in the coroutine frame; the captures of a lambda coroutine would live in
        // the closure object instead and could be gone when it resumes.
        services.prepareForAssetCleanup = [this](CustomIconAssetReference reference, References inUse) {
            return prepare(this, reference, std::move(inUse));
        };
        services.resolveIconComposerTool = [this] { return resolveTool(this); };
        // The application's URL is ignored, so the paths in the tests need not exist on the
        // machine.
        services.unmaskedIconFileURL = [this](Url) { return iconFileOf(this); };
        controller = ItemCustomizationController::create(*store, *settings, main, gate, std::move(services));
    }

    static Task<bool> resolveTool(ItemCustomizationControllerTest* test) {
        // The flag is read only after the hop to the main executor, so the answer is the flag's
        // value at that point and not at the time of the call.
        co_await resumeOn(test->main);
        co_return test->iconComposerToolAvailable;
    }

    static Task<void> prepare(ItemCustomizationControllerTest* test, CustomIconAssetReference reference,
                              References inUse) {
        // Recorded before the hold, so that a test can look at the call while the coroutine is
        // still parked.
        test->preparations.push_back({reference, std::move(inUse)});
        if (test->holdPreparations) {
            // The continuation moves into the fixture's single slot, and the coroutine stays
            // suspended until releasePreparation resumes it. A second held preparation would
            // replace the first in that slot, so only one may be parked at a time.
            auto hold = [test](Continuation<void> held) { test->heldPreparation.emplace(std::move(held)); };
            co_await withCheckedContinuation<void>(hold);
        }
    }

    static Task<Expected<Url, Error>> iconFileOf(ItemCustomizationControllerTest* test) {
        if (test->applicationGone) {
            // Stands for an application that is no longer there; the import has to pass this error
            // on as it is.
            co_return unexpected(Error::posix(ENOENT));
        }
        co_return test->writeSource("AppIcon.png", pngBytes());
    }

    // Lets the parked preparation go on and switches holding off for the rest of the test, unless
    // the test sets the flag again.
    void releasePreparation() {
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(heldPreparation.has_value());
        // Cleared before the resume, so that preparations reached afterwards, such as that of the
        // next icon in the same sweep, run straight through.
        holdPreparations = false;
        // The exchange empties the slot before the coroutine runs on. Moving out of the optional
        // alone would leave it engaged with a spent continuation, and has_value would still report
        // a held preparation.
        std::optional<Continuation<void>> held = std::exchange(heldPreparation, std::nullopt);
        held->resume();
    }

    // All targets lie in palette 500 and differ only in the item, so target(1) is item 1 of that
    // palette. A test that needs a real palette behind target(1) must build it with the same two
    // numbers.
    static ItemCustomizationTarget target(int number) {
        return ItemCustomizationTarget::paletteItem(uuidNumber(500), uuidNumber(number));
    }

    // Answers with the same target however often it is asked. Passing nullopt plays an item that
    // is gone by the time the import wants to store its icon.
    static ItemCustomizationController::TargetProvider providing(std::optional<ItemCustomizationTarget> target) {
        return [target] { return target; };
    }

    // Builds a template in which each icon sits on a customization of its own. Template 700 with
    // two icons gets customizations 70000 and 70001 on items 1 and 2, while template 701 starts at
    // 70100, so the numbers stay apart for up to 100 icons a template.
    static PaletteTemplate templateUsing(int number, std::string name,
                                         const std::vector<CustomIconAssetReference>& icons) {
        PaletteTemplate stored = makeTemplate(number, std::move(name));
        int item = 0;
        for (const CustomIconAssetReference& icon : icons) {
            ItemCustomization customization =
                makeItemCustomization(number * 100 + item, uuidNumber(number), uuidNumber(item + 1));
            customization.setIconReference(icon, ItemCustomizationAppearance::all);
            stored.itemCustomizations.push_back(customization);
            ++item;
        }
        return stored;
    }

    // Some tests reset this while work is pending, to see how the work ends without its
    // controller. Nothing may be called through it after that.
    std::shared_ptr<ItemCustomizationController> controller;
    std::vector<Preparation> preparations;
    bool holdPreparations = false;
    // Engaged from the moment a preparation parks until releasePreparation takes it out, so
    // has_value tells a test that the sweep has reached the holding point.
    std::optional<Continuation<void>> heldPreparation;
    bool iconComposerToolAvailable = false;
    bool applicationGone = false;
};

TEST_F(ItemCustomizationControllerTest, ImportStoresTheReferenceInTheAppearanceSlotAndHandsBackTheGate) {
    const auto imported = run(controller->importIcon(
        writeSource("icon.png", pngBytes()), ItemCustomizationAppearance::dark, std::nullopt, providing(target(1))));

    ASSERT_TRUE(imported.has_value());
    EXPECT_TRUE(onDisk(*imported));
    const std::optional<ItemCustomization> stored = controller->findCustomization(target(1));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->iconReference(ItemCustomizationAppearance::dark), *imported);
    // An icon imported for the dark appearance must not spill over into the slot for all
    // appearances.
    EXPECT_FALSE(stored->iconReference(ItemCustomizationAppearance::all).has_value());
    EXPECT_FALSE(controller->isAssetMutationActive());
}

TEST_F(ItemCustomizationControllerTest, OverlappingRequestsWaitForTheGateAndRunInTheOrderTheyBegan) {
    const CustomIconAssetReference first = *run(controller->importIcon(
        writeSource("a.png", pngBytes()), ItemCustomizationAppearance::all, std::nullopt, providing(target(1))));
    holdPreparations = true;
    // The clear takes the gate and parks in its preparation, which keeps the gate busy while the
    // two imports below queue up.
    auto cleared = start(controller->clearIcon(target(1), ItemCustomizationAppearance::all));
    drive();
    ASSERT_TRUE(heldPreparation.has_value());

    // An import asks its provider for a target once it is past the gate, so the names collected
    // here show both when and in which order the imports got their turn.
    std::vector<std::string> providerCalls;
    const auto providerFor = [&](std::string name) {
        // The name is captured by value because the parameter ends with this call, while the list
        // is a local of the test and outlives both imports.
        return ItemCustomizationController::TargetProvider([&providerCalls, name] {
            providerCalls.push_back(name);
            return std::optional(target(2));
        });
    };
    auto light = start(controller->importIcon(writeSource("light.png", pngBytes()), ItemCustomizationAppearance::light,
                                              std::nullopt, providerFor("light")));
    auto dark = start(controller->importIcon(writeSource("dark.png", pngBytes()), ItemCustomizationAppearance::dark,
                                             std::nullopt, providerFor("dark")));
    drive();

    EXPECT_TRUE(controller->isAssetMutationActive());
    // Had an import asked for its target before waiting, its name would be here already, and the
    // target could be out of date by the time the gate opened.
    EXPECT_TRUE(providerCalls.empty());
    EXPECT_FALSE(controller->findCustomization(target(2)).has_value());
    // The result has layers: the optional behind the pointer is filled when the task ends, and the
    // Expected inside it tells success from failure. The three stars further down peel off
    // pointer, optional and Expected.
    EXPECT_FALSE(cleared->has_value());

    releasePreparation();
    drive();

    ASSERT_TRUE(cleared->has_value());
    EXPECT_TRUE((*cleared)->has_value());
    EXPECT_FALSE(onDisk(first));
    EXPECT_THAT(providerCalls, ElementsAre("light", "dark"));
    const std::optional<ItemCustomization> stored = controller->findCustomization(target(2));
    ASSERT_TRUE(stored.has_value() && light->has_value() && dark->has_value());
    // Both imports write to the same target. The second must build on the customization the first
    // one stored, or the light icon would be lost when the dark one is saved.
    EXPECT_EQ(stored->iconReference(ItemCustomizationAppearance::light), ***light);
    EXPECT_EQ(stored->iconReference(ItemCustomizationAppearance::dark), ***dark);
    EXPECT_FALSE(controller->isAssetMutationActive());
}

// One way for an import to fail. The file name decides what kind of source is written, and the two
// flags decide how far the import gets.
struct FailedImportCase {
    const char* name;
    const char* fileName;
    bool hasTarget;
    bool toolAvailable;
    // None: the import is abandoned with a cancellation error.
    std::optional<CustomIconAssetStoreError::Kind> rejection;
};

class FailedImportTest : public ItemCustomizationControllerTest,
                         public ::testing::WithParamInterface<FailedImportCase> {};

TEST_P(FailedImportTest, ChangesNothing) {
    const FailedImportCase& failure = GetParam();
    iconComposerToolAvailable = failure.toolAvailable;
    // The comparison is case-sensitive and only looks for ".png". Other names, among them
    // "Glass.ICON", become a package with unreadable content, so an import that gets as far as
    // opening it has to reject it.
    const Url source = std::string(failure.fileName).ends_with(".png") ? writeSource(failure.fileName, pngBytes())
                                                                       : writePackage(failure.fileName, "not json");
    // Emptied after the set-up, so that the check below counts only writes made by the import.
    backend->writes.clear();

    const auto imported =
        run(controller->importIcon(source, ItemCustomizationAppearance::all, std::nullopt,
                                   providing(failure.hasTarget ? std::optional(target(1)) : std::nullopt)));

    ASSERT_FALSE(imported.has_value());
    // Empty when the error is not one of the store's own, as with the cancellation expected for a
    // missing target.
    const std::optional<CustomIconAssetStoreError> rejected = CustomIconAssetStoreError::from(imported.error());
    if (failure.rejection) {
        ASSERT_TRUE(rejected.has_value()) << imported.error().debugDescription();
        EXPECT_EQ(rejected->kind, *failure.rejection);
    } else {
        EXPECT_TRUE(isCancellationError(imported.error()));
    }
    EXPECT_TRUE(settings->itemCustomizations().empty());
    EXPECT_TRUE(backend->writes.empty());
    // A failed import may leave the asset directory uncreated or empty. The entries are listed
    // only if the directory exists.
    EXPECT_TRUE(!std::filesystem::exists(rootPath()) || rootEntries().empty());
    EXPECT_FALSE(controller->isAssetMutationActive());
}

// The two Glass.ICON cases differ only in the tool: without it the format is refused, with it the
// package is opened and found invalid. The upper-case ending shows that the extension counts in
// any case. Glass.iconset is refused although the tool is there, so the tool alone does not make a
// package acceptable.
INSTANTIATE_TEST_SUITE_P(Cases, FailedImportTest,
                         ::testing::Values(FailedImportCase{"targetGone", "icon.png", false, false, std::nullopt},
                                           FailedImportCase{"iconDocumentWithoutTool", "Glass.ICON", true, false,
                                                            CustomIconAssetStoreError::Kind::unsupportedFormat},
                                           FailedImportCase{"iconDocumentWithTool", "Glass.ICON", true, true,
                                                            CustomIconAssetStoreError::Kind::invalidIconPackage},
                                           FailedImportCase{"packageThatIsNoIconDocument", "Glass.iconset", true, true,
                                                            CustomIconAssetStoreError::Kind::unsupportedFormat}),
                         [](const ::testing::TestParamInfo<FailedImportCase>& info) {
                             // The name becomes part of the test's name, so it must be unique
                             // among the cases and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(ItemCustomizationControllerTest, ClearingSweepsOnlyFilesNothingRefersTo) {
    const auto importFor = [&](const std::string& name, int number) {
        return *run(controller->importIcon(writeSource(name, pngBytes()), ItemCustomizationAppearance::all,
                                           std::nullopt, providing(target(number))));
    };
    // The second import for target 1 takes over the slot, which leaves the first file on disk with
    // nothing referring to it.
    const CustomIconAssetReference replaced = importFor("old.png", 1);
    const CustomIconAssetReference cleared = importFor("new.png", 1);
    const CustomIconAssetReference kept = importFor("kept.png", 2);
    // This file is known only through a template, so it survives only if the sweep looks at
    // templates as well as customizations.
    const CustomIconAssetReference templated = importLoose("templated.png");
    settings->setPaletteTemplates({templateUsing(700, "Work", {templated})});
    EXPECT_TRUE(onDisk(replaced)) << "a replaced icon stays until the next sweep";

    const auto result = run(controller->clearIcon(target(1), ItemCustomizationAppearance::all));

    EXPECT_TRUE(result.has_value());
    // The slot was the only one filled, so the whole customization goes and not just its icon.
    EXPECT_FALSE(controller->findCustomization(target(1)).has_value());
    EXPECT_FALSE(onDisk(replaced));
    EXPECT_FALSE(onDisk(cleared));
    EXPECT_TRUE(onDisk(kept));
    EXPECT_TRUE(onDisk(templated));
    // Two files are removed but only one preparation is made: it is for the icon being cleared,
    // not for the older leftover that the same sweep picks up.
    ASSERT_EQ(preparations.size(), 1u);
    EXPECT_EQ(preparations[0].reference, cleared);
    EXPECT_EQ(preparations[0].inUse, (References{kept, templated}));
}

TEST_F(ItemCustomizationControllerTest, ClearingAnEmptySlotOrAnUncustomizedTargetSweepsNothing) {
    ASSERT_TRUE(run(controller->importIcon(writeSource("a.png", pngBytes()), ItemCustomizationAppearance::light,
                                           std::nullopt, providing(target(1))))
                    .has_value());
    // A file nothing refers to serves as a probe: a sweep of any kind would remove it.
    const CustomIconAssetReference loose = importLoose("loose.png");
    backend->writes.clear();

    // Two different ways of having nothing to clear: target 1 is customized but only for the light
    // appearance, and target 9 was never customized.
    EXPECT_TRUE(run(controller->clearIcon(target(1), ItemCustomizationAppearance::dark)).has_value());
    EXPECT_TRUE(run(controller->clearIcon(target(9), ItemCustomizationAppearance::all)).has_value());

    EXPECT_TRUE(onDisk(loose));
    EXPECT_TRUE(preparations.empty());
    EXPECT_TRUE(backend->writes.empty());
}

TEST_F(ItemCustomizationControllerTest, AFailedSweepAfterClearingFailsTheCallButTheSlotStaysCleared) {
    const CustomIconAssetReference icon = *run(controller->importIcon(
        writeSource("a.png", pngBytes()), ItemCustomizationAppearance::all, std::nullopt, providing(target(1))));
    // The sweep has to list the asset directory to find unused files, so this error strikes after
    // the slot has been cleared.
    faultyFiles.fail("listDirectory", rootPath().string(), EIO);

    const auto result = run(controller->clearIcon(target(1), ItemCustomizationAppearance::all));

    ASSERT_FALSE(result.has_value());
    // The cleared slot is not rolled back when the sweep fails. The file merely stays on disk with
    // nothing referring to it, which a later sweep can put right.
    EXPECT_FALSE(controller->findCustomization(target(1)).has_value());
    EXPECT_TRUE(onDisk(icon));
    EXPECT_THAT(logLines(),
                ::testing::Contains(::testing::HasSubstr("Could not remove unused custom-icon files after clearing")));
    EXPECT_FALSE(controller->isAssetMutationActive());
}

TEST_F(ItemCustomizationControllerTest, DeletingATemplateRemovesOnlyTheIconsNothingElseUses) {
    // The four icons cover the possible users: own is in the deleted template alone, shared is in
    // both templates, other is only in the remaining one, and customized is also shown by an item.
    const CustomIconAssetReference own = importLoose("own.png");
    const CustomIconAssetReference shared = importLoose("shared.png");
    const CustomIconAssetReference other = importLoose("other.png");
    const CustomIconAssetReference customized = *run(controller->importIcon(
        writeSource("c.png", pngBytes()), ItemCustomizationAppearance::all, std::nullopt, providing(target(1))));
    settings->setPaletteTemplates(
        {templateUsing(700, "Work", {own, shared, customized}), templateUsing(701, "Home", {shared, other})});

    controller->deleteTemplates({uuidNumber(700)});
    // The cleanup counts as running as soon as deleteTemplates returns, before any executor has
    // been driven.
    EXPECT_TRUE(controller->isTemplateAssetCleanupRunning());
    drive();

    EXPECT_EQ(settings->paletteTemplates().size(), 1u);
    EXPECT_FALSE(onDisk(own));
    EXPECT_TRUE(onDisk(shared));
    EXPECT_TRUE(onDisk(other));
    EXPECT_TRUE(onDisk(customized));
    EXPECT_FALSE(controller->isTemplateAssetCleanupRunning());
    EXPECT_FALSE(controller->isAssetMutationActive());
}

TEST_F(ItemCustomizationControllerTest, DeletionsInQuickSuccessionShareOneSweep) {
    const CustomIconAssetReference first = importLoose("first.png");
    const CustomIconAssetReference second = importLoose("second.png");
    settings->setPaletteTemplates({templateUsing(700, "Work", {first}), templateUsing(701, "Home", {second})});
    holdPreparations = true;

    controller->deleteTemplates({uuidNumber(700)});
    drive();
    ASSERT_TRUE(heldPreparation.has_value());
    // This deletion arrives while the first sweep is parked. Its icon must be taken up by the
    // cleanup already under way and not be forgotten.
    controller->deleteTemplates({uuidNumber(701)});
    releasePreparation();
    drive();

    // One preparation for each released icon, in the order of the deletions. The second one does
    // not park, since the release switched holding off.
    ASSERT_EQ(preparations.size(), 2u);
    EXPECT_EQ(preparations[0].reference, first);
    EXPECT_EQ(preparations[1].reference, second);
    EXPECT_FALSE(onDisk(first));
    EXPECT_FALSE(onDisk(second));
    EXPECT_FALSE(controller->isTemplateAssetCleanupRunning());
}

TEST_F(ItemCustomizationControllerTest, SavingAReplacementSweepsTheIconsItNoLongerUses) {
    PaletteConfiguration palette = makePalette(500);
    // Item 1 of palette 500 is what target(1) names, so the template saved from this palette picks
    // up the icon imported for that target below.
    palette.items = {PaletteItem::makeDivider(uuidNumber(1))};
    const CustomIconAssetReference dropped = importLoose("dropped.png");
    const CustomIconAssetReference stillUsed = *run(controller->importIcon(
        writeSource("kept.png", pngBytes()), ItemCustomizationAppearance::all, std::nullopt, providing(target(1))));
    settings->setPaletteTemplates({templateUsing(700, "Work", {dropped, stillUsed})});

    // The last argument names the template to replace. The new version carries the item's current
    // icon but not dropped.png, which thereby loses its last user.
    const std::optional<PaletteTemplate> saved = controller->saveTemplate("Work", palette, uuidNumber(700));
    drive();

    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->customIconAssetReferences(), References{stillUsed});
    EXPECT_FALSE(onDisk(dropped));
    EXPECT_TRUE(onDisk(stillUsed));
}

TEST_F(ItemCustomizationControllerTest, ARefusedTemplateSaveSweepsNothing) {
    const CustomIconAssetReference icon = importLoose("icon.png");
    settings->setPaletteTemplates({templateUsing(700, "Work", {icon})});

    // The id belongs to the template called "Work" while the new name is "Other", and the save
    // gives nothing back. The old template keeps its icon, so no cleanup may start.
    EXPECT_FALSE(controller->saveTemplate("Other", makePalette(500), uuidNumber(700)).has_value());
    EXPECT_FALSE(controller->isTemplateAssetCleanupRunning());
}

TEST_F(ItemCustomizationControllerTest, TheStartUpSweepRunsOnceAndGatedOperationsWaitForIt) {
    const CustomIconAssetReference loose = importLoose("loose.png");

    // Started before the import on purpose. An import that ran alongside the sweep could have its
    // file on disk but not yet in the settings, and the sweep would take that file for unused.
    controller->startInitialAssetCleanup();
    auto imported = start(controller->importIcon(writeSource("new.png", pngBytes()), ItemCustomizationAppearance::all,
                                                 std::nullopt, providing(target(1))));
    drive();
    controller->startInitialAssetCleanup();
    // Added after the first sweep is over, so it disappears only if the second start sweeps again.
    const CustomIconAssetReference later = importLoose("later.png");
    drive();

    ASSERT_TRUE(imported->has_value() && (*imported)->has_value());
    EXPECT_FALSE(onDisk(loose));
    EXPECT_TRUE(onDisk(***imported));
    EXPECT_TRUE(onDisk(later)) << "a second start does not sweep again";
}

TEST_F(ItemCustomizationControllerTest, TheUnmaskedIconIsDiscardedWhenTheItemGainedACustomIcon) {
    ASSERT_TRUE(run(controller->importIcon(writeSource("custom.png", pngBytes()), ItemCustomizationAppearance::light,
                                           std::nullopt, providing(target(1))))
                    .has_value());
    // Taken after the custom icon is in place. Equal contents afterwards mean that no copy of the
    // unmasked icon was left behind.
    const std::set<std::string> before = rootEntries();
    // Yields no target once the item has a custom icon. The import treats that as a cancellation,
    // so the user's own icon is not overwritten.
    const ItemCustomizationController::TargetProvider withoutIcons = [this] {
        return controller->targetWithoutCustomIcons(providing(target(1)));
    };

    const auto imported = run(controller->importUnmaskedApplicationIcon(
        Url::fileURL("/Applications/Editor.app", DirectoryHint::isDirectory), std::nullopt, withoutIcons));

    ASSERT_FALSE(imported.has_value());
    EXPECT_TRUE(isCancellationError(imported.error()));
    EXPECT_EQ(rootEntries(), before);
}

TEST_F(ItemCustomizationControllerTest, TheUnmaskedIconIsStoredForAllAppearancesOfAnUncustomizedItem) {
    // The same provider as in the previous test, but here the item has no icon, so the target
    // comes through and the import completes.
    const ItemCustomizationController::TargetProvider withoutIcons = [this] {
        return controller->targetWithoutCustomIcons(providing(target(1)));
    };

    const auto imported = run(controller->importUnmaskedApplicationIcon(
        Url::fileURL("/Applications/Editor.app", DirectoryHint::isDirectory), std::nullopt, withoutIcons));

    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(controller->findCustomization(target(1))->iconReference(ItemCustomizationAppearance::all), *imported);
}

} // namespace
} // namespace zelmar::testing

namespace zelmar::testing {
namespace {

TEST_F(ItemCustomizationControllerTest, AnImportCancelledWhileItWaitsForTheGateImportsNothing) {
    ASSERT_TRUE(run(controller->importIcon(writeSource("a.png", pngBytes()), ItemCustomizationAppearance::all,
                                           std::nullopt, providing(target(1))))
                    .has_value());
    holdPreparations = true;
    auto cleared = start(controller->clearIcon(target(1), ItemCustomizationAppearance::all));
    drive();
    TaskHandle<void> handle;
    auto imported = start(controller->importIcon(writeSource("b.png", pngBytes()), ItemCustomizationAppearance::all,
                                                 std::nullopt, providing(target(2))),
                          &handle);
    drive();

    // Cancelled while still queued behind the parked clear. The gate opens only afterwards, so the
    // import finds itself cancelled when its turn comes.
    handle.cancel();
    releasePreparation();
    drive();

    ASSERT_TRUE(imported->has_value());
    ASSERT_FALSE((*imported)->has_value());
    EXPECT_TRUE(isCancellationError((*imported)->error()));
    EXPECT_FALSE(controller->findCustomization(target(2)).has_value());
    // Empty for two reasons: the clear removed the file of a.png, and b.png was not copied.
    EXPECT_TRUE(rootEntries().empty());
    EXPECT_FALSE(controller->isAssetMutationActive());
}

TEST_F(ItemCustomizationControllerTest, AnImportCancelledWhileTheFileIsCopiedRemovesTheCopy) {
    TaskHandle<void> handle;
    auto imported = start(controller->importIcon(writeSource("a.png", pngBytes()), ItemCustomizationAppearance::all,
                                                 std::nullopt, providing(target(1))),
                          &handle);
    // One round on each executor: main brings the import up to the copy, and the queue makes it.
    // The import has not yet taken the result back on main, so the cancellation meets a finished
    // file that no customization refers to.
    main.runUntilIdle();
    queue.runUntilIdle();
    handle.cancel();
    drive();

    ASSERT_TRUE(imported->has_value());
    ASSERT_FALSE((*imported)->has_value());
    EXPECT_TRUE(isCancellationError((*imported)->error()));
    EXPECT_TRUE(settings->itemCustomizations().empty());
    EXPECT_TRUE(rootEntries().empty());
    EXPECT_FALSE(controller->isAssetMutationActive());
}

TEST_F(ItemCustomizationControllerTest, AnUnmaskedIconThatCannotBeFoundFailsWithTheInspectorsError) {
    applicationGone = true;

    // The provider does offer a target, so the lookup of the icon is the only thing that can fail
    // here.
    const auto imported = run(controller->importUnmaskedApplicationIcon(
        Url::fileURL("/Applications/Gone.app", DirectoryHint::isDirectory), std::nullopt, providing(target(1))));

    ASSERT_FALSE(imported.has_value());
    EXPECT_FALSE(isCancellationError(imported.error()));
    // The import fails before it touches the asset store, so not even the directory is created.
    EXPECT_FALSE(std::filesystem::exists(rootPath()));
    EXPECT_FALSE(controller->isAssetMutationActive());
}

TEST_F(ItemCustomizationControllerTest, TheControllerMayGoAwayWhileItsSweepWaitsAndAnImportWaitsBehindIt) {
    const CustomIconAssetReference released = importLoose("released.png");
    settings->setPaletteTemplates({templateUsing(700, "Work", {released})});
    holdPreparations = true;
    controller->deleteTemplates({uuidNumber(700)});
    drive();
    ASSERT_TRUE(heldPreparation.has_value());
    auto imported = start(controller->importIcon(writeSource("new.png", pngBytes()), ItemCustomizationAppearance::all,
                                                 std::nullopt, providing(target(1))));
    drive();
    // Installed before the controller goes, so that faults raised while the pending work unwinds
    // are caught too.
    test_support::FaultCapture faults;

    // Two tasks are pending at this point: the sweep parked in its preparation and the import
    // behind it at the gate. The release must bring both to an end without their controller.
    controller.reset();
    releasePreparation();
    drive();

    EXPECT_TRUE(endedCancelled(imported));
    EXPECT_TRUE(onDisk(released)) << "the sweep ends with its controller";
    EXPECT_EQ(rootEntries().size(), 1u) << "the waiting import copied nothing";
    EXPECT_TRUE(settings->itemCustomizations().empty());
    EXPECT_FALSE(gate->isActive());
    EXPECT_TRUE(faults.messages().empty());
}

TEST_F(ItemCustomizationControllerTest, TheControllerMayGoAwayWhileAnImportCopiesTheFile) {
    auto imported = start(controller->importIcon(writeSource("a.png", pngBytes()), ItemCustomizationAppearance::all,
                                                 std::nullopt, providing(target(1))));
    main.runUntilIdle();
    ASSERT_EQ(queue.pendingCount(), 1u) << "the copy waits on the asset store's context";

    controller.reset();
    // The copy is still made, since it was already queued. Only afterwards does it turn out that
    // there is no controller left to store it.
    drive();

    EXPECT_TRUE(endedCancelled(imported));
    EXPECT_TRUE(rootEntries().empty()) << "the copy nobody stored is removed again";
    EXPECT_TRUE(settings->itemCustomizations().empty());
    EXPECT_FALSE(gate->isActive());
}

TEST_F(ItemCustomizationControllerTest, TheControllerMayGoAwayWhileTheStartUpSweepRuns) {
    const CustomIconAssetReference loose = importLoose("loose.png");
    controller->startInitialAssetCleanup();
    main.runUntilIdle();
    ASSERT_EQ(queue.pendingCount(), 1u);

    controller.reset();
    drive();

    // Unlike a template sweep, the start-up sweep runs to its end without the controller, because
    // operations at the gate wait for it.
    EXPECT_FALSE(onDisk(loose));
    EXPECT_TRUE(gate->hasStartUpSweep());
    EXPECT_TRUE(run(AssetMutationGate::enter(gate)).has_value()) << "the gate opens once the sweep is done";
}

TEST_F(ItemCustomizationControllerTest, AFailedTemplateSweepIsLoggedAndLaterReleasesAreStillSwept) {
    const CustomIconAssetReference first = importLoose("first.png");
    const CustomIconAssetReference second = importLoose("second.png");
    settings->setPaletteTemplates({templateUsing(700, "Work", {first}), templateUsing(701, "Home", {second})});
    // The last argument limits the error to one listing, so the first sweep fails and the second
    // can succeed.
    faultyFiles.fail("listDirectory", rootPath().string(), EIO, 1);

    controller->deleteTemplates({uuidNumber(700)});
    drive();
    EXPECT_TRUE(onDisk(first));
    EXPECT_THAT(logLines(),
                ::testing::Contains(::testing::HasSubstr("Could not clean up icons released by palette templates")));
    EXPECT_FALSE(controller->isTemplateAssetCleanupRunning());

    controller->deleteTemplates({uuidNumber(701)});
    drive();
    // The icon left over from the failed sweep goes with the second one, since by then nothing
    // refers to it.
    EXPECT_FALSE(onDisk(first));
    EXPECT_FALSE(onDisk(second));
    EXPECT_FALSE(controller->isAssetMutationActive());
}

} // namespace
} // namespace zelmar::testing
