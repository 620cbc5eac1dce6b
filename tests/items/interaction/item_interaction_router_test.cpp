// Which action the router picks: folder clicks by modifier precedence and click settings, other
// kinds by their defaults, drops by the cell, and the context menu's item commands.

#include "items/interaction/item_interaction_router.h"

#include "items/interaction/item_actions.h"
#include "platform/windows/input_event.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using flags = platform::ModifierFlags;
using Status = ResolvedItem::Status;

// Every kind gets the same path and the same directory URL, even a file or an app, so the rows of
// these tests differ only in kind, status and modifiers. The status defaults to resolved; only the
// missing file and the unmounted volume below override it.
ResolvedItem item(PaletteItemKind kind, Status status = Status::resolved) {
    PaletteItem stored = PaletteItem::makeBareItem(Uuid::random(), kind);
    stored.path = "/x";
    ResolvedItem resolved{stored, Url::fileURL("/x", DirectoryHint::isDirectory)};
    resolved.status = status;
    return resolved;
}

// Wraps the item in the File alternative of the presentation item, because the router's dropAction
// member is called with a cell, while the static dropAction below takes a bare kind.
PalettePresentationItem cell(ResolvedItem resolved) {
    return {PalettePresentationItem::File{std::move(resolved)}};
}

// Each row is resolved twice, once with this configuration and once with none. The two expected
// values differ in every row, so an implementation that ignored the configuration, or used it
// where there is none, would fail.
TEST(ItemInteractionRouterTest, FolderClicksFollowModifierPrecedenceAndTheirDefaults) {
    PaletteConfiguration configuration = PaletteConfiguration::makeNew("P", Uuid::random());
    configuration.folderClickAction = FolderClickAction::openInFinder;
    configuration.folderRightClickAction = FolderClickAction::revealInFinder;
    configuration.folderCommandClickAction = FolderClickAction::showContents;
    configuration.folderCommandOptionClickAction = FolderClickAction::doNothing;
    configuration.folderOptionClickAction = FolderClickAction::contextMenu;
    // This is the same value as the right-click setting. In the row that holds all four modifiers
    // the configured result therefore can't tell Control from Shift; the default column does, with
    // contextMenu for Control against doNothing for Shift.
    configuration.folderShiftClickAction = FolderClickAction::revealInFinder;
    struct Case {
        std::uint64_t modifiers;
        FolderClickAction configured;
        FolderClickAction byDefault;
    };
    // The combined rows fix the order: Control beats everything, Command with Option comes next,
    // then Command alone, then Option, then Shift. Command with Shift, for example, gives
    // showContents from the Command setting and not revealInFinder from the Shift one. The last
    // row shows that Caps Lock and Function don't count, as the click still resolves as a plain
    // Shift click.
    const std::vector<Case> cases = {
        {0, FolderClickAction::openInFinder, FolderClickAction::showContents},
        {flags::control | flags::command | flags::option | flags::shift, FolderClickAction::revealInFinder,
         FolderClickAction::contextMenu},
        {flags::command | flags::shift, FolderClickAction::showContents, FolderClickAction::revealInFinder},
        {flags::command | flags::option | flags::shift, FolderClickAction::doNothing, FolderClickAction::openInFinder},
        {flags::option | flags::shift, FolderClickAction::contextMenu, FolderClickAction::doNothing},
        {flags::shift | flags::capsLock | flags::function, FolderClickAction::revealInFinder,
         FolderClickAction::doNothing},
    };
    // Volumes must resolve exactly as folders do, so both kinds run through the same table.
    for (const PaletteItemKind kind : {PaletteItemKind::folder, PaletteItemKind::volume}) {
        for (const Case& c : cases) {
            EXPECT_EQ(ItemInteractionRouter::resolveFolderClickAction(item(kind), c.modifiers, configuration),
                      c.configured)
                << kind.rawValue << " " << c.modifiers;
            EXPECT_EQ(ItemInteractionRouter::resolveFolderClickAction(item(kind), c.modifiers, std::nullopt),
                      c.byDefault)
                << kind.rawValue << " " << c.modifiers;
        }
    }
    // A file has no folder click action at all. The result is empty even with Control held, which
    // for a folder gives contextMenu.
    EXPECT_EQ(
        ItemInteractionRouter::resolveFolderClickAction(item(PaletteItemKind::file), flags::control, std::nullopt),
        std::nullopt);
}

// No configuration is passed, so folder and volume rows rest on the defaults. Command with Option
// resolves to openInFinder, which becomes openFolder for a folder and openVolume for a volume.
// Control resolves to contextMenu, for which the primary action is doNothing.
TEST(ItemInteractionRouterTest, PrimaryActionsByKindAndModifiers) {
    const ItemInteractionRouter router;
    struct Case {
        ResolvedItem target;
        std::uint64_t modifiers;
        std::string expected;
    };
    // Command changes a file's action to revealInFinder but leaves an app at launchApp. It needs a
    // resolved file: with status missing, the same click falls back to openFile.
    const std::vector<Case> cases = {
        {item(PaletteItemKind::folder), 0, "showFolderContents"},
        {item(PaletteItemKind::folder), flags::command | flags::option, "openFolder"},
        {item(PaletteItemKind::volume), flags::command | flags::option, "openVolume"},
        {item(PaletteItemKind::folder), flags::control, "doNothing"},
        {item(PaletteItemKind::app), flags::command, "launchApp"},
        {item(PaletteItemKind::file), flags::command, "revealInFinder"},
        {item(PaletteItemKind::file, Status::missing), flags::command, "openFile"},
        {item(PaletteItemKind::file), 0, "openFile"},
        {item(PaletteItemKind::trash), 0, "openTrash"},
    };
    for (const Case& c : cases) {
        // The returned pointer is dereferenced at once, so a row belongs here only if the router
        // yields an action for it. A combination expected to give none needs a null check, as in
        // the drop test.
        const std::string identifier = router.primaryAction(c.target, c.modifiers, std::nullopt)->identifier();
        // Only the start of the identifier is compared, so the expected strings are prefixes and
        // an identifier may carry further text after them.
        EXPECT_TRUE(identifier.starts_with(c.expected))
            << c.target.item->kind.rawValue << " " << c.modifiers << ": " << identifier;
    }
}

TEST(ItemInteractionRouterTest, DropsAndMenuCommandsGetTheActionOfTheirCell) {
    const ItemInteractionRouter router;
    // The alias keeps the kind file; only its folderAliasTarget sets it apart from the plain file
    // below. The drop on it moves or copies into a folder, while the plain file yields a null
    // action, so the cell overload must look beyond the kind.
    ResolvedItem alias = item(PaletteItemKind::file);
    alias.folderAliasTarget = ResolvedState::FolderAliasTarget(Url::fileURL("/Target", DirectoryHint::isDirectory));
    EXPECT_EQ(router.dropAction(cell(item(PaletteItemKind::folder)))->identifier(), "moveOrCopyIntoFolder");
    EXPECT_EQ(router.dropAction(cell(alias))->identifier(), "moveOrCopyIntoFolder");
    EXPECT_EQ(router.dropAction(cell(item(PaletteItemKind::file))), nullptr);
    EXPECT_EQ(ItemInteractionRouter::dropAction(PaletteItemKind::trash)->identifier(), "moveToTrash");
    EXPECT_EQ(ItemInteractionRouter::dropAction(PaletteItemKind::app)->identifier(), "openWithApp");
    // A null pointer is how the router says that a drop isn't accepted, here for a divider and
    // above for a plain file.
    EXPECT_EQ(ItemInteractionRouter::dropAction(PaletteItemKind::divider), nullptr);

    using Command = ResolvedItemContextMenuCommand;
    // The menu's primary command depends on the status for volumes: an unmounted one is mounted, a
    // resolved one is opened.
    EXPECT_EQ(ItemInteractionRouter::action(Command::primaryAction, item(PaletteItemKind::volume, Status::unmounted))
                  ->identifier(),
              "mountVolume");
    EXPECT_EQ(ItemInteractionRouter::action(Command::primaryAction, item(PaletteItemKind::volume))->identifier(),
              "openVolume");
    // The menu's primary command opens the folder, whereas a plain click without configuration
    // shows its contents, as the primary action test expects. The two paths must not be merged.
    EXPECT_EQ(ItemInteractionRouter::action(Command::primaryAction, item(PaletteItemKind::folder))->identifier(),
              "openFolder");
    EXPECT_EQ(ItemInteractionRouter::action(Command::revealInFinder, item(PaletteItemKind::file))->title(),
              "Reveal in Finder");
    EXPECT_EQ(ItemInteractionRouter::action(Command::copyPath, item(PaletteItemKind::file))->identifier(), "copyPath");
    EXPECT_EQ(ItemInteractionRouter::action(TrashContextMenuCommand::emptyTrash)->title(), "Empty Trash");
}

} // namespace
} // namespace zelmar
