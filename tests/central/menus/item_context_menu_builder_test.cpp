// Item context menus built from the central model: their entries as the user sees them, and what
// choosing an entry does to the palette and the store.

#include "central/menus/item_context_menu_builder.h"

#include "support/central/central_model_fixture.h"
#include "support/central/minimized_windows_double.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// "# Palette" for a header, "-" for a separator, "~Title" when disabled, "Title ✓" when marked,
// "Title >" when it opens a submenu.
std::vector<std::string> shown(const platform::Menu& menu) {
    std::vector<std::string> lines;
    for (const auto& item : menu.items()) {
        // Separators and headers are settled first, so the marks for disabled, checked and submenu
        // are written for ordinary entries alone.
        if (item->isSeparator()) {
            lines.push_back("-");
        } else if (item->isSectionHeader()) {
            lines.push_back("# " + item->title);
        } else {
            // The marks combine in a fixed order: a disabled, checked entry with a submenu would
            // read "~Title ✓ >". Tests compare whole strings, so a change of order here breaks
            // their expected lists.
            lines.push_back((item->enabled ? "" : "~") + item->title +
                            (item->state == platform::MenuItemState::on ? " ✓" : "") + (item->submenu ? " >" : ""));
        }
    }
    return lines;
}

// Looks in the given menu; entries of a submenu are reached by nesting, as in entry(*entry(*menu,
// "Layer")->submenu, "Normal"). A missing title is recorded as a failure without ending the test,
// and the null pointer is returned.
std::shared_ptr<platform::MenuItem> entry(const platform::Menu& menu, const std::string& title) {
    std::shared_ptr<platform::MenuItem> item = menu.itemWithTitle(title);
    EXPECT_TRUE(item) << "no entry " << title;
    return item;
}

// Sets up one palette on the first display with a single file item, so that reportMenu has exactly
// one cell to build a menu for.
class ItemContextMenuBuilderTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        useRecordingItemStore();
        PaletteConfiguration files = palette(1, "Files", recordOf(1));
        PaletteItem report;
        report.id = uuidNumber(10);
        report.kind = PaletteItemKind::file;
        report.path = "/Users/alex/Report.txt";
        files.items = {report};
        files.clampSectionsToItems();
        store->setPalettes({files});
        // Answers the model's resolution requests with the item and a file URL for its path. It is
        // set before makeModel so that the first resolution already finds it, and it captures
        // report by value because it outlives SetUp.
        itemStore->answer = [report](const ItemResolutionRequest&) {
            return std::vector<ResolvedItem>{ResolvedItem{report, Url::fileURL(report.path)}};
        };
        executor.runUntilIdle();
        makeModel();
        builder.appModel = model;
        builder.displayRecordID = recordOf(1);
    }

    // The builder holds the model strongly, as menus do; it goes before the model's environment.
    void TearDown() override {
        builder.appModel.reset();
        CentralModelTest::TearDown();
    }

    // Looks the model up by palette and display at each call, so the result depends on where the
    // palette is at that moment.
    std::shared_ptr<PaletteModel> files() const { return model->paletteModel(uuidNumber(1), recordOf(1)); }

    // Builds a new menu from the current state at each call, so a test sees a change by asking
    // again. at(0) throws on an empty palette instead of reading past the end. The callback counts
    // how often customizing was requested.
    std::shared_ptr<platform::Menu> reportMenu(std::uint64_t flags = 0) {
        const std::shared_ptr<PaletteModel> palette = files();
        EXPECT_TRUE(palette);
        EXPECT_EQ(palette->presentationItems().size(), 1u);
        return builder.makeMenu(palette->presentationItems().at(0), uuidNumber(1), flags, [this] { ++customizations; });
    }

    // Runs the executor after the action because an entry may put off its work until later. The
    // ASSERT leaves this helper but not the calling test, which goes on to its own checks.
    void choose(const std::shared_ptr<platform::MenuItem>& item) {
        ASSERT_TRUE(item && item->action);
        item->action();
        executor.runUntilIdle();
    }

    ItemContextMenuBuilder builder;
    int customizations = 0;
};

TEST_F(ItemContextMenuBuilderTest, ADocumentShowsThePaletteSectionThenItsOwnCommands) {
    const std::shared_ptr<platform::Menu> menu = reportMenu();
    // Eight lines belong to the palette, from its header to "Edit Palette…", and six to the item.
    // "Magnification" has no mark, so it is off in a new palette.
    EXPECT_EQ(shown(*menu), (std::vector<std::string>{"# Palette", "Visibility >", "Layer >", "Anchor >", "Material >",
                                                      "Magnification", "-", "Edit Palette…", "# Item", "Open",
                                                      "Reveal in Finder", "Copy Path", "-", "Remove Item"}))
        << "new palettes offer removal outside edit mode";
    // In both submenus one entry is marked, and it is the palette's current value: floating layer,
    // center anchor.
    EXPECT_EQ(shown(*entry(*menu, "Layer")->submenu), (std::vector<std::string>{"Floating ✓", "Normal", "Auto-Raise"}));
    EXPECT_EQ(shown(*entry(*menu, "Anchor")->submenu), (std::vector<std::string>{"Left", "Right", "Center ✓"}));
    const std::vector<std::string> materials = shown(*entry(*menu, "Material")->submenu);
    // Three separators among 16 lines leave 13 others. Counting checks the grouping without tying
    // the test to the names of the materials.
    EXPECT_EQ(std::count(materials.begin(), materials.end(), "-"), 3);
    EXPECT_EQ(materials.size(), 16u);
}

TEST_F(ItemContextMenuBuilderTest, InEditModeTheItemCanBeCustomizedAndRemoved) {
    // Editing begins before the menu is built, since the entries depend on the mode at that time.
    model->beginEditingPalette(*files());
    executor.runUntilIdle();
    const std::shared_ptr<platform::Menu> menu = reportMenu();
    const std::vector<std::string> lines = shown(*menu);
    // Compares the last five lines, which are the item's closing entries, so changes to the
    // palette section above do not disturb the check.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"Replace Item…", "-", "Customize Item…", "-", "Remove Item"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Remove Items…"), lines.end()) << "the palette section has it";

    choose(entry(*menu, "Customize Item…"));
    // The entry calls the callback given to makeMenu, and calls it once; the builder does no
    // customizing itself.
    EXPECT_EQ(customizations, 1);
    const std::shared_ptr<platform::MenuItem> remove = entry(*menu, "Remove Item");
    // Called directly instead of through choose, which would run the executor and hide the state
    // between the click and the deferred removal.
    remove->action();
    EXPECT_EQ(store->palette(uuidNumber(1))->items.size(), 1u) << "nothing happens inside the menu's tracking";
    executor.runUntilIdle();
    // The removal arrives at the item store as a request that names the item, so the test checks
    // the request and not the palette's remaining items.
    ASSERT_EQ(itemStore->removals.size(), 1u);
    EXPECT_EQ(itemStore->removals[0].itemID, uuidNumber(10));
}

TEST_F(ItemContextMenuBuilderTest, PaletteSettingsChangeTheStoredPalette) {
    const std::shared_ptr<platform::Menu> menu = reportMenu();
    choose(entry(*entry(*menu, "Layer")->submenu, "Normal"));
    // Taken from the same menu, built before the layer changed. The layer is checked after this
    // second edit, so an edit that wrote back the configuration from when the menu was built would
    // undo the first and fail.
    choose(entry(*menu, "Magnification"));
    EXPECT_EQ(store->palette(uuidNumber(1))->layer, PaletteLayer::normal);
    EXPECT_TRUE(store->palette(uuidNumber(1))->appearance.magnificationEnabled);
    // The model must follow the store by itself; nothing here synchronizes it by hand.
    EXPECT_EQ(files()->configuration().layer, PaletteLayer::normal);
    // Asks for a fresh menu and expects the mark to have moved from "Floating" to "Normal", not to
    // appear on both.
    EXPECT_EQ(shown(*entry(*reportMenu(), "Layer")->submenu),
              (std::vector<std::string>{"Floating", "Normal ✓", "Auto-Raise"}));
}

TEST_F(ItemContextMenuBuilderTest, ARefusedSettingLeavesThePaletteShowingWhatIsStored) {
    // Fetched while the palette is still on the first display, and kept so that the edit below
    // goes through this outdated model.
    const std::shared_ptr<PaletteModel> palette = files();
    // The palette moved to the other display in the store; this model has not caught up yet.
    PaletteConfiguration moved = *store->palette(uuidNumber(1));
    moved.singleDisplayRecordID = recordOf(2);
    // The executor is deliberately not run after this, so the store has the palette on display 2
    // while the model still stands for display 1.
    store->updatePalette(moved);
    // Has to exist before the edit so that the message is caught.
    const LogCapture log;

    // The edit is addressed to palette 1 on display 1. The store has no such instance any more, so
    // the change is refused with a log message and the layer stays floating in both the store and
    // the model.
    editPaletteConfiguration(*model, *palette,
                             [](PaletteConfiguration& configuration) { configuration.layer = PaletteLayer::normal; });

    EXPECT_EQ(log.messages("storage"),
              std::vector<std::string>{"Cannot edit missing palette instance " + uuidNumber(1).uuidString() +
                                       " on display " + recordOf(1).uuidString()});
    EXPECT_EQ(store->palette(uuidNumber(1))->layer, PaletteLayer::floating);
    EXPECT_EQ(palette->configuration().layer, PaletteLayer::floating) << "the menus show what is stored";
}

TEST_F(ItemContextMenuBuilderTest, APaletteMenuNeedsItsModel) {
    const std::shared_ptr<platform::Menu> menu = builder.makePaletteMenu(uuidNumber(1));
    ASSERT_TRUE(menu);
    // The same entries as the palette section of an item's menu, but without the "# Palette"
    // header, as there is no item section to set it apart from.
    EXPECT_EQ(shown(*menu), (std::vector<std::string>{"Visibility >", "Layer >", "Anchor >", "Material >",
                                                      "Magnification", "-", "Edit Palette…"}));
    // No palette has the number 99, so there is no model to build from and the result is null, not
    // an empty menu.
    EXPECT_FALSE(builder.makePaletteMenu(uuidNumber(99)));
}

} // namespace
} // namespace zelmar

namespace zelmar {
namespace {

// Sets up a palette with no items of its own that shows running applications, so the Mail cell
// exists because Mail is running and not because it is stored.
class RunningApplicationMenuTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        useRecordingItemStore();
        PaletteConfiguration apps = palette(1, "Apps", recordOf(1));
        apps.includesRunningApplications = true;
        store->setPalettes({apps});
        executor.runUntilIdle();
        makeModel();
        builder.appModel = model;
        builder.displayRecordID = recordOf(1);
        // Started after the model exists, so the cell has to come from the model noticing the
        // launch.
        launch("com.example.Mail");
    }

    void TearDown() override {
        builder.appModel.reset();
        CentralModelTest::TearDown();
    }

    // "Mail*": Mail kept in the palette.
    std::shared_ptr<platform::Menu> mailMenu(std::uint64_t flags = 0, const std::string& shownAs = "Mail") {
        // Picks the cell by its description, so "Mail" and "Mail*" tell the running application
        // from the kept one. The customize callback is left empty because these tests do not
        // choose that entry.
        const std::shared_ptr<PaletteModel> palette = model->paletteModel(uuidNumber(1), recordOf(1));
        for (const PalettePresentationItem& cell : palette->presentationItems()) {
            if (cell.isRunningApplication() && describe(cell) == shownAs) {
                return builder.makeMenu(cell, uuidNumber(1), flags, {});
            }
        }
        ADD_FAILURE() << "no Mail cell";
        // An empty menu instead of null lets callers go on safely to look up titles, which are
        // then simply not found.
        return std::make_shared<platform::Menu>();
    }

    ItemContextMenuBuilder builder;
};

TEST_F(RunningApplicationMenuTest, ARunningApplicationOffersItsCommandsAndCanBeKept) {
    const std::vector<std::string> lines = shown(*mailMenu());
    // Adding one skips the "# Item" header itself, so the comparison covers just the application's
    // commands.
    const std::vector<std::string> item(std::find(lines.begin(), lines.end(), "# Item") + 1, lines.end());
    EXPECT_EQ(item,
              (std::vector<std::string>{"Show All Windows", "Activate", "Hide", "-", "Keep in Palette", "-", "Quit"}));
    // The modifier flags are read when the menu is built, so the Option variant needs a menu of
    // its own.
    const std::vector<std::string> withOption = shown(*mailMenu(platform::ModifierFlags::option));
    EXPECT_EQ(withOption.back(), "Force Quit") << "Option turns Quit into Force Quit for a live process";
    EXPECT_NE(std::find(withOption.begin(), withOption.end(), "Reopen"), withOption.end());

    // The item the recording store hands back when the model asks it to make one from the running
    // application. Its number, 12, is what the test looks for in the stored palette.
    itemStore->madeItem = applicationItem(12, "Mail");
    // The menu is a temporary that is gone after this statement; the shared pointer keeps the
    // entry alive, and its action has to work without the menu.
    const std::shared_ptr<platform::MenuItem> keep = entry(*mailMenu(), "Keep in Palette");
    ASSERT_TRUE(keep && keep->action);
    keep->action();
    executor.runUntilIdle();
    const std::vector<PaletteItem> stored = store->palette(uuidNumber(1))->items;
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const PaletteItem& each) {
        return each.id == uuidNumber(12);
    })) << "the application is pinned";
}

TEST_F(RunningApplicationMenuTest, OptionOffersToUnminimizeEveryWindowOfALiveApplication) {
    std::vector<std::string> restored;
    const auto minimized = std::make_shared<test_support::MinimizedWindowsDouble>();
    model->setMinimizedWindows(minimized);
    // Set after the double was given to the model. Both hold the same object, so the model still
    // reaches this callback.
    minimized->restoreAll = [&](const RunningApplicationDescriptor& descriptor,
                                const PaletteInstanceID& instance) -> std::optional<TaskHandle<void>> {
        // Adds " elsewhere" when the call names another palette, so the single comparison with
        // "Mail" checks both the application and the palette.
        restored.push_back(descriptor.localizedName + (instance.paletteID == uuidNumber(1) ? "" : " elsewhere"));
        // No task is returned, which tells the caller that there is nothing to wait for.
        return std::nullopt;
    };
    // Without Option the entry is missing altogether, not just disabled.
    EXPECT_FALSE(mailMenu()->itemWithTitle("Unminimize All Windows"));
    const std::shared_ptr<platform::MenuItem> unminimize =
        entry(*mailMenu(platform::ModifierFlags::option), "Unminimize All Windows");
    ASSERT_TRUE(unminimize && unminimize->enabled && unminimize->action);
    unminimize->action();
    executor.runUntilIdle();
    EXPECT_EQ(restored, std::vector<std::string>{"Mail"});
}

TEST_F(RunningApplicationMenuTest, AKeptApplicationCanStopBeingKeptWhileThePaletteShowsRunningApplications) {
    const PaletteItem mail = applicationItem(12, "Mail");
    itemStore->madeItem = mail;
    const std::shared_ptr<platform::MenuItem> keep = entry(*mailMenu(), "Keep in Palette");
    ASSERT_TRUE(keep && keep->action);
    keep->action();
    executor.runUntilIdle();
    // Keeping Mail stores the item; this supplies its resolution to Mail's bundle, so that the
    // palette can match the kept item with the running process and describe the cell as "Mail*".
    model->applyResolvedItems({resolvedApplication(mail, "com.example.Mail")}, uuidNumber(1), true, true);
    const std::shared_ptr<PaletteModel> palette = model->paletteModel(uuidNumber(1), recordOf(1));
    model->beginEditingPalette(*palette);
    executor.runUntilIdle();

    const std::shared_ptr<platform::Menu> menu = mailMenu(0, "Mail*");
    // A kept application that is running gets the entry to stop keeping it in place of plain
    // removal, since its cell stays while the process runs.
    EXPECT_FALSE(menu->itemWithTitle("Remove Item"));
    // In edit mode, where the palette can turn it into a running application again at that place.
    EXPECT_TRUE(menu->itemWithTitle("Position"));
    // The title is matched exactly and contains a typographic apostrophe; a straight one would not
    // be found.
    const std::shared_ptr<platform::MenuItem> release = entry(*menu, "Don’t Keep in Palette");
    ASSERT_TRUE(release && release->enabled && release->action);
    release->action();
    executor.runUntilIdle();
    const std::vector<PaletteItem> stored = store->palette(uuidNumber(1))->items;
    EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [](const PaletteItem& each) {
        return each.id == uuidNumber(12);
    })) << "the pinned item is gone";
    // mailMenu looks for "Mail" without the star, so this also proves that the cell survived the
    // removal and is no longer a kept one.
    EXPECT_TRUE(mailMenu()->itemWithTitle("Keep in Palette")) << "Mail is a running application again";
}

} // namespace
} // namespace zelmar
