// Requests palettes make of the central model: customization, folder and volume settings, edit
// modes and the editor, the shortcut choice and items without a file.

#include "support/central/central_model_fixture.h"
#include "support/central/recording_item_store.h"
#include "support/foundation/log_contains.h"

#include "central/requests/edit_modes.h"

#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// Two palettes, Files and Other, are stored for one display before the model is built over them.
// Tests then call the model directly and look for the outcome in four places: the store for saved
// items, the palette models for live state such as the edit mode, the captured log for refusals,
// and the two vectors for emitted signals. Requests that start from a cell need the resolved items
// applied in SetUp, since cell() searches the cells which palette 1 presents.
class CentralRequestsTest : public test_support::CentralModelTest {
protected:
    // The order matters: the item store double and the stored palettes are in place before
    // makeModel, and the resolved items and signal connections come after it because they need the
    // model.
    void SetUp() override {
        CentralModelTest::SetUp();
        useRecordingItemStore();
        // Each item has a different kind, so a test can pick one that a request accepts and one
        // that it refuses: 10 is a folder, 11 a volume, 12 a document and 13 a shortcut.
        PaletteConfiguration files = palette(1, "Files", recordOf(1));
        files.items = {item(10, PaletteItemKind::folder, "/Users/alex/Projects"),
                       item(11, PaletteItemKind::volume, "/Volumes/Backup"),
                       item(12, PaletteItemKind::file, "/Users/alex/Report.pdf"),
                       PaletteItem::makeShortcut(uuidNumber(13), {"old", "Old"})};
        files.clampSectionsToItems();
        // Other shares display record 1 with Files, without which the edit mode tests could not
        // show two palettes competing for one display. It gets no items here, so tests that add to
        // it can compare the exact number of items afterwards.
        PaletteConfiguration other = palette(2, "Other", recordOf(1));
        store->setPalettes({files, other});
        executor.runUntilIdle();
        makeModel();
        // The resolved form is built by hand from the stored items, so the tests do not depend on
        // a resolution by the item store.
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& each : files.items) {
            resolved.push_back(ResolvedItem{each, Url::fileURL(each.path)});
        }
        model->applyResolvedItems(resolved, uuidNumber(1), false, true);
        customizing = model->itemCustomizationRequested().connect(
            [this](const PaletteInstanceID&, const PaletteItemCustomizationRequest& request) {
                requests.push_back(request);
            });
        editing = model->editPaletteRequested().connect(
            [this](const PaletteInstanceID& instance) { edited.push_back(instance); });
    }

    // Fields other than id, kind and path keep their defaults. A test that changes one of those
    // should read the value first, as the visibility test does.
    static PaletteItem item(int number, PaletteItemKind kind, std::string path) {
        PaletteItem made;
        made.id = uuidNumber(number);
        made.kind = std::move(kind);
        made.path = std::move(path);
        return made;
    }
    std::shared_ptr<PaletteModel> paletteModel(int number) const { return model->paletteModel(uuidNumber(number)); }
    // A miss marks the test as failed without stopping it: ASSERT macros cannot be used in a
    // function that returns a value. The first cell is then returned merely to have a result, so
    // later failures in the same test may be consequences of the miss.
    PalettePresentationItem cell(int itemNumber) const {
        for (const PalettePresentationItem& each : paletteModel(1)->presentationItems()) {
            if (each.id == PalettePresentationItemID::paletteItem(uuidNumber(itemNumber))) {
                return each;
            }
        }
        ADD_FAILURE() << "no cell of item " << itemNumber;
        return paletteModel(1)->presentationItems().front();
    }
    // Reads the store again on each call, so a check made after a request sees what that request
    // saved and not an earlier copy.
    PaletteItem stored(int itemNumber) const {
        // Kept in a local because the loop refers to the items inside it; iterating over a member
        // of a temporary optional would leave the loop with a dangling reference.
        const std::optional<PaletteConfiguration> files = store->palette(uuidNumber(1));
        for (const PaletteItem& each : files->items) {
            if (each.id == uuidNumber(itemNumber)) {
                return each;
            }
        }
        ADD_FAILURE() << "no stored item " << itemNumber;
        return {};
    }

    // Constructed with the fixture, before SetUp runs, so a search of the log covers the whole
    // test and not just the latest call.
    LogCapture log;
    std::vector<PaletteItemCustomizationRequest> requests;
    std::vector<PaletteInstanceID> edited;
    // Members are destroyed in reverse order of declaration, so both connections go before the
    // vectors that their callbacks fill. Keep them declared last.
    Connection editing;
    Connection customizing;
};

TEST_F(CentralRequestsTest, CustomizationIsAskedForOnlyInAnEditModeAndOnlyFoldersTakeALabel) {
    // No palette is in an edit mode yet, so the same call that succeeds below is refused with a
    // log message and emits no request.
    model->requestItemCustomization(cell(10), uuidNumber(1), recordOf(1), Rect(1, 2, 3, 4));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(test_support::logContains(log, "Refusing to customize item "));

    // A quick mode is enough to allow customization; plain editing is not required.
    model->beginQuickEditingPalette(uuidNumber(1), recordOf(1), QuickEditMode::moveResize);
    // The signal fires once per call and in call order, so requests[0] belongs to folder 10,
    // requests[1] to volume 11 and requests[2] to document 12. Three requests for three kinds also
    // show that lacking a custom label does not prevent customization.
    for (const int number : {10, 11, 12}) {
        model->requestItemCustomization(cell(number), uuidNumber(1), recordOf(1), Rect(1, 2, 3, 4));
    }
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].supportsCustomLabel) << "a folder";
    EXPECT_FALSE(requests[1].supportsCustomLabel) << "a volume";
    EXPECT_FALSE(requests[2].supportsCustomLabel) << "a document";
    EXPECT_EQ(requests[0].target, ItemCustomizationTarget::paletteItem(uuidNumber(1), uuidNumber(10)));
    EXPECT_EQ(requests[0].anchorRect, Rect(1, 2, 3, 4));
}

TEST_F(CentralRequestsTest, FolderSettingsAreStoredOnlyForFoldersAndVolumesAndOnlyWhenTheyChange) {
    // Sort settings are kept per view style, under keys such as "icons" and "list". The two saves
    // use different styles so that removing one entry later can be told apart from losing both.
    model->saveFolderContentsSortSettings(uuidNumber(10), uuidNumber(1), FolderContentsStyle::icons,
                                          {FolderContentsSortField::dateModified, true});
    model->saveFolderContentsSortSettings(uuidNumber(10), uuidNumber(1), FolderContentsStyle::list,
                                          {FolderContentsSortField::dateModified, false});
    EXPECT_TRUE(stored(10).folderContentsSettings.views().contains("icons"));
    // Name with the flag false is the default sort, so saving it removes the "icons" entry instead
    // of storing a redundant one, while "list" keeps its own.
    model->saveFolderContentsSortSettings(uuidNumber(10), uuidNumber(1), FolderContentsStyle::icons,
                                          {FolderContentsSortField::name, false});
    EXPECT_FALSE(stored(10).folderContentsSettings.views().contains("icons")) << "the default sort needs no entry";
    EXPECT_TRUE(stored(10).folderContentsSettings.views().contains("list"));

    // The saves above may still be waiting to be written. They are flushed before counting, or
    // else a late write of theirs could be taken for one caused by the repeated save below.
    store->flushPendingWrites();
    const std::size_t writes = backend->writes.size();
    model->saveFolderContentsSortSettings(uuidNumber(10), uuidNumber(1), FolderContentsStyle::list,
                                          {FolderContentsSortField::dateModified, false});
    EXPECT_EQ(backend->writes.size(), writes) << "equal settings write nothing";

    model->setFolderContentsStyle(uuidNumber(11), uuidNumber(1), FolderContentsStyle::list);
    EXPECT_EQ(stored(11).folderContentsStyle, FolderContentsStyle::list) << "a volume works like a folder";
    // Item 12 exists but is a document, so it is reported in the same way as an item that could
    // not be found.
    model->setFolderIconStyle(uuidNumber(12), uuidNumber(1), FolderIconStyle::empty);
    EXPECT_TRUE(test_support::logContains(log, "Could not find folder or volume item " + uuidNumber(12).uuidString()));

    const bool hidden = stored(11).hideWhenNotMounted;
    model->toggleVolumeVisibility(uuidNumber(11), uuidNumber(1));
    // The second toggle is checked without such a run, which shows that the stored value changes
    // during the call itself.
    executor.runUntilIdle();
    EXPECT_EQ(stored(11).hideWhenNotMounted, !hidden);
    EXPECT_EQ(itemStore->cancellations.back(), uuidNumber(1));
    model->toggleVolumeVisibility(uuidNumber(11), uuidNumber(1));
    EXPECT_EQ(stored(11).hideWhenNotMounted, hidden);
    // Visibility is narrower than the folder settings above: folder 10 accepted those, yet is
    // refused here because it is not a volume.
    model->toggleVolumeVisibility(uuidNumber(10), uuidNumber(1));
    EXPECT_TRUE(test_support::logContains(log, "Could not change visibility of volume " + uuidNumber(10).uuidString()));
}

TEST_F(CentralRequestsTest, APlainEditModeStaysWithOnePaletteOfADisplayAndQuickModesGiveWay) {
    // Palette 2 gets its quick mode first, so the next call shows that plain editing of palette 1
    // does not disturb a quick mode elsewhere on the same display.
    model->beginQuickEditingPalette(uuidNumber(2), recordOf(1), QuickEditMode::normal);
    model->beginEditingPalette(*paletteModel(1));
    EXPECT_EQ(paletteModel(1)->editingMode(), EditingMode::plain());
    EXPECT_EQ(paletteModel(2)->editingMode(), EditingMode::quick(QuickEditMode::normal))
        << "a quick mode of another palette stays";

    // Two rules meet here: palette 2 trades its own quick mode for the plain one, and palette 1
    // loses its plain mode because both are on display record 1.
    model->beginEditingPalette(*paletteModel(2));
    EXPECT_EQ(paletteModel(2)->editingMode(), EditingMode::plain());
    EXPECT_FALSE(paletteModel(1)->editingMode()) << "one plain edit mode per display";

    EXPECT_FALSE(model->switchEditorToPalette(uuidNumber(2), recordOf(1))) << "the palette is itself edited";
    EXPECT_TRUE(model->switchEditorToPalette(uuidNumber(1), recordOf(1)));
    // A single entry proves that the refused switch to palette 2 emitted nothing. Palette 2 is
    // still in plain mode afterwards, so the switch asks for the other palette to be edited
    // without ending the current editing itself.
    EXPECT_EQ(edited, (std::vector<PaletteInstanceID>{{uuidNumber(1), recordOf(1)}}));

    model->beginQuickEditingPalette(uuidNumber(2), recordOf(1), QuickEditMode::moveResize);
    EXPECT_EQ(paletteModel(2)->editingMode(), EditingMode::plain()) << "a palette in any mode keeps it";
}

TEST_F(CentralRequestsTest, EndingPlainEditingLeavesQuickModesAlone) {
    model->beginQuickEditingPalette(uuidNumber(2), recordOf(1), QuickEditMode::moveResize);
    model->beginEditingPalette(*paletteModel(1));
    EditModes::endPlainEditing(*model);
    EXPECT_FALSE(paletteModel(1)->editingMode());
    EXPECT_EQ(paletteModel(2)->editingMode(), EditingMode::quick(QuickEditMode::moveResize));

    // Plain editing replaces the quick mode of palette 2 for good: once it ends, the palette has
    // no mode at all, and moveResize does not come back.
    model->beginEditingPalette(*paletteModel(2));
    EditModes::endPlainEditing(*model);
    EXPECT_FALSE(paletteModel(2)->editingMode());
}

TEST_F(CentralRequestsTest, AChosenShortcutReplacesItsItemInPlaceOrIsAddedAndIsAvailableAgain) {
    // Both identifiers are chosen below, "new" as a replacement and "other" as an addition, to
    // show that either way of applying a choice takes its identifier out of this set.
    model->setUnavailableShortcutIDs({"new", "other"});
    const ShortcutPickerRequest replacing{uuidNumber(70), {uuidNumber(1), recordOf(1)}, uuidNumber(13)};
    EXPECT_TRUE(model->applyShortcutChoice({"new", "New"}, replacing));
    // The new shortcut is found under the old item id 13 and the palette still has four items, so
    // the item was changed in place and not removed and added again.
    EXPECT_EQ(stored(13).shortcut, (ShortcutReference{"new", "New"}));
    EXPECT_EQ(store->palette(uuidNumber(1))->items.size(), 4u);
    EXPECT_EQ(model->unavailableShortcutIDs(), std::set<std::string>{"other"});

    // Item 10 exists but is a folder, so the refusal comes from its kind and not from a failed
    // lookup.
    const ShortcutPickerRequest onDivider{uuidNumber(71), {uuidNumber(1), recordOf(1)}, uuidNumber(10)};
    EXPECT_FALSE(model->applyShortcutChoice({"x", "X"}, onDivider)) << "only Shortcut items are replaced";
    EXPECT_TRUE(test_support::logContains(log, "Could not replace shortcut item " + uuidNumber(10).uuidString()));

    // Without an item id the choice is appended to the palette as a new shortcut item.
    const ShortcutPickerRequest adding{uuidNumber(72), {uuidNumber(2), recordOf(1)}, std::nullopt};
    EXPECT_TRUE(model->applyShortcutChoice({"other", "Other"}, adding));
    ASSERT_EQ(store->palette(uuidNumber(2))->items.size(), 1u);
    EXPECT_EQ(store->palette(uuidNumber(2))->items.front().kind, PaletteItemKind::shortcut);
    EXPECT_TRUE(model->unavailableShortcutIDs().empty());
}

TEST_F(CentralRequestsTest, ItemsWithoutAFileAreAddedToKnownPalettesOnly) {
    model->addSpacer(PaletteSpacerKind::small, uuidNumber(2));
    model->addTrash(uuidNumber(2));
    // Palette 9 is not in the store, so nothing is saved for it. The item store double still
    // records "divider" below, which means that the item is requested even when its palette is
    // unknown.
    model->addDivider(uuidNumber(9));
    const std::vector<PaletteItem> items = store->palette(uuidNumber(2))->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, PaletteItemKind::smallSpacer);
    EXPECT_EQ(items[1].kind, PaletteItemKind::trash);
    EXPECT_EQ(itemStore->added, (std::vector<std::string>{"Spacer (Small)", "Trash", "divider"}));
    // The executor is not run in this test, so the palette model has to follow the stored change
    // synchronously.
    EXPECT_EQ(paletteModel(2)->configuration().items.size(), 2u) << "the palette model took them over";
}

} // namespace
} // namespace zelmar
