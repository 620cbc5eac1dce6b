/*
 * Runs the context menu commands for shortcuts against a simulated Shortcuts app and workspace.
 * The fixture builds the live shortcut service on the simulated host, wraps a palette cell in an
 * action context and performs the command to its end. The tests then read the recorded calls and
 * runs to see what reached the system, and check which service error comes back when a cell, a
 * shortcut or the workspace lets the command down.
 */
#include "items/shortcuts/shortcut_item_action.h"

#include "support/sim/sim_services_fixture.h"

#include "items/shortcuts/shortcut_scripting.h"
#include "platform/sim/system/world_shortcuts.h"

namespace zelmar {
namespace {

class ShortcutItemActionTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        // The tests refer to this shortcut by its identifier S1 and store the name Morning in
        // their cells.
        world->shortcuts().add({.identifier = "S1", .name = "Morning"});
        shortcutService =
            makeLiveShortcutService({host.shortcutsScripting, host.imageCodec, &queue},
                                    ShortcutRunTransport::make(queue), sendShortcutEvent(host.appleEvents));
        // Sends addresses to the simulated workspace, where they are recorded as Workspace.open
        // and can be made to fail. The capture keeps the workspace alive along with the function.
        openURL = [workspace = host.workspace](const Url& url) { return workspace->open(url); };
    }

    // Passing nullopt gives a cell of the shortcut kind that refers to no shortcut, a case the
    // commands have to refuse.
    static PalettePresentationItem shortcutCell(std::optional<ShortcutReference> reference) {
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::shortcut);
        item.shortcut = std::move(reference);
        return {PalettePresentationItem::Shortcut{std::move(item)}};
    }

    static PalettePresentationItem folderCell() {
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::folder);
        return {PalettePresentationItem::File{
            ResolvedItem{item, Url::fileURL("/Users/alex/Documents", DirectoryHint::isDirectory)}}};
    }

    // Takes the cell by value because the context takes it over, so a test can perform several
    // commands with one cell.
    Expected<void, Error> perform(ShortcutContextMenuCommand command, PalettePresentationItem cell) {
        ItemActionContext context{std::move(cell), shortcutService, {}, {}, openURL};
        return run(ShortcutItemAction(command).perform(std::move(context)));
    }

    ShortcutService shortcutService;
    std::function<bool(const Url&)> openURL;
};

TEST_F(ShortcutItemActionTest, CommandsHaveTheirIdentifiersAndTitles) {
    EXPECT_EQ(ShortcutItemAction(ShortcutContextMenuCommand::run).identifier(), "runShortcut");
    EXPECT_EQ(ShortcutItemAction(ShortcutContextMenuCommand::edit).identifier(), "editShortcut");
    EXPECT_EQ(ShortcutItemAction(ShortcutContextMenuCommand::run).title(), "Run Shortcut");
    EXPECT_EQ(ShortcutItemAction(ShortcutContextMenuCommand::edit).title(), "Edit in Shortcuts\u2026");
    EXPECT_EQ(kShortcutContextMenuCommands.front(), ShortcutContextMenuCommand::run);
}

TEST_F(ShortcutItemActionTest, OnlyShortcutCellsWithAReferenceOfferTheCommands) {
    for (ShortcutContextMenuCommand command : kShortcutContextMenuCommands) {
        const ShortcutItemAction action(command);
        EXPECT_TRUE(action.isAvailable(shortcutCell(ShortcutReference{"S1", "Morning"})));
        EXPECT_FALSE(action.isAvailable(shortcutCell(std::nullopt)));
        EXPECT_FALSE(action.isAvailable(folderCell()));
        // Performing does not rely on isAvailable having been asked: a cell without a usable
        // reference fails with missing.
        EXPECT_EQ(shortcutServiceError(perform(command, folderCell()).error()), ShortcutServiceError::missing);
        EXPECT_EQ(shortcutServiceError(perform(command, shortcutCell(std::nullopt)).error()),
                  ShortcutServiceError::missing);
    }
    // Covers both commands and both unusable cells, since the call log was not cleared in between.
    EXPECT_EQ(world->calls().count("Shortcuts.openSession"), 0u) << "the service is not asked";
}

TEST_F(ShortcutItemActionTest, RunGoesByIdentifierWhateverTheStoredName) {
    // The cell still says Morning, so a run that went by name would not find the shortcut.
    world->shortcuts().rename("S1", "Renamed in Shortcuts");
    EXPECT_TRUE(perform(ShortcutContextMenuCommand::run, shortcutCell(ShortcutReference{"S1", "Morning"})));
    EXPECT_EQ(world->shortcuts().receivedRuns(), std::vector<std::string>{"S1"});
}

TEST_F(ShortcutItemActionTest, EditOpensTheShortcutsAddressOrFails) {
    const auto cell = shortcutCell(ShortcutReference{"S1", "Morning"});
    EXPECT_TRUE(perform(ShortcutContextMenuCommand::edit, cell));
    // Looks at the latest open, and the address carries the name the shortcut has in the library.
    EXPECT_EQ(world->calls().named("Workspace.open").back().arguments,
              std::vector<std::string>{"shortcuts://open-shortcut?name=Morning"});

    // The fault is tied to this exact address, so the shortcut is still found and it is the
    // opening that fails, which is reported as unavailable.
    world->faults().on("Workspace.open", "shortcuts://open-shortcut?name=Morning").fail(Error());
    EXPECT_EQ(shortcutServiceError(perform(ShortcutContextMenuCommand::edit, cell).error()),
              ShortcutServiceError::unavailable);

    // With the shortcut gone, the lookup fails before an address exists. The call log is cleared
    // first because the two opens above would otherwise count.
    world->shortcuts().remove("S1");
    world->calls().clear();
    EXPECT_EQ(shortcutServiceError(perform(ShortcutContextMenuCommand::edit, cell).error()),
              ShortcutServiceError::missing);
    EXPECT_EQ(world->calls().count("Workspace.open"), 0u);
}

} // namespace
} // namespace zelmar
