// The submenus of items (View Contents As, Folder Icon State, Position) and the entries of
// application cells (click actions, Quit, background Open and Stop, Reveal in Finder, Copy Path).

#include "central/menus/item_context_menu_builder.h"

#include "foundation/text/localized_strings.h"
#include "model/applications/fixed_application_positions.h"
#include "running/monitor/running_application_monitor.h"
#include "store/zelmar_store.h"

#include <algorithm>

namespace zelmar {

namespace {

// The stored folder or volume item of a palette; none when either is gone.
std::optional<PaletteItem> storedFolderItem(const ZelmarStore& store, const Uuid& paletteID, const Uuid& itemID,
                                            bool foldersOnly) {
    // This local copy owns the items searched below, so the function hands back a copy of the
    // match and never a pointer or iterator into it.
    const std::optional<PaletteConfiguration> palette = store.palette(paletteID);
    if (!palette) {
        return std::nullopt;
    }
    const auto item = std::find_if(palette->items.begin(), palette->items.end(),
                                   [&](const PaletteItem& candidate) { return candidate.id == itemID; });
    if (item == palette->items.end()) {
        return std::nullopt;
    }
    const bool folder = item->kind == PaletteItemKind::folder;
    // A folder passes in both modes, and a volume passes when foldersOnly is false. An item of
    // another kind, such as a divider, is rejected even though its ID matched.
    if (!folder && (foldersOnly || item->kind != PaletteItemKind::volume)) {
        return std::nullopt;
    }
    return *item;
}

} // namespace

// When the ID no longer leads to a folder or volume, the menu gets no submenu at all, rather than
// a disabled one. The item is read from the store here, so the check mark follows the stored state
// and not the cell that was clicked.
void ItemContextMenuBuilder::addFolderContentsStyleSubmenu(platform::Menu& menu, const Uuid& itemID,
                                                           const Uuid& paletteID) const {
    if (!appModel) {
        return;
    }
    const std::optional<PaletteItem> item = storedFolderItem(appModel->store(), paletteID, itemID, false);
    if (!item) {
        return;
    }
    // The item's own style wins, and the palette's style is the default for items without one. The
    // palette can be dereferenced unchecked because storedFolderItem has just found the item in
    // it. value_or evaluates its argument even when the item has a style, so that lookup must stay
    // behind the check above.
    const FolderContentsStyle current =
        item->folderContentsStyle.value_or(appModel->store().palette(paletteID)->folderContentsStyle);
    platform::Menu& submenu = addSubmenu(menu, localizedString("View Contents As"));
    for (const auto& [style, title] :
         {std::pair{FolderContentsStyle::list, "List"}, std::pair{FolderContentsStyle::icons, "Icon"}}) {
        // The action keeps IDs instead of the item copy, so the change is made through the model
        // by ID and does not write back a stale item.
        addEntry(submenu, localizedString(title), true, style == current, [model = appModel, itemID, paletteID, style] {
            model->setFolderContentsStyle(itemID, paletteID, style);
        });
    }
}

void ItemContextMenuBuilder::addFolderIconStyleSubmenu(platform::Menu& menu, const ResolvedItem& resolved,
                                                       const Uuid& paletteID) const {
    if (!appModel) {
        return;
    }
    // resolved.item must be set here; it is read without a check.
    const Uuid itemID = resolved.item->id;
    // Passing true for foldersOnly leaves volumes without this submenu, although they do get View
    // Contents As.
    const std::optional<PaletteItem> item = storedFolderItem(appModel->store(), paletteID, itemID, true);
    if (!item) {
        return;
    }
    const std::optional<ItemCustomization> customization =
        appModel->store().findItemCustomization(ItemCustomizationTarget::paletteItem(paletteID, itemID));
    // A stored customization with at least one icon reference counts, and so does a custom icon
    // reported by the hook. The hook is optional, and it is asked just when the stored
    // customization has not settled the question.
    const bool customIcon = (customization && !customization->iconReferences().empty()) ||
                            (hasCustomFinderFolderIcon && hasCustomFinderFolderIcon(resolved));
    platform::Menu& submenu = addSubmenu(menu, localizedString("Folder Icon State"));
    // A custom icon takes the place of the drawn folder states, so the three choices give way to
    // one disabled entry that says why. Its action is empty because there is nothing to run.
    if (customIcon) {
        addEntry(submenu, localizedString("Remove Custom Icon to Edit"), false, false, [] {});
        return;
    }
    for (const auto& [style, title] :
         {std::pair{FolderIconStyle::automatic, "Automatic"}, std::pair{FolderIconStyle::empty, "Empty"},
          std::pair{FolderIconStyle::full, "Full"}}) {
        addEntry(submenu, localizedString(title), true, style == item->folderIconStyle,
                 [model = appModel, itemID, paletteID, style] { model->setFolderIconStyle(itemID, paletteID, style); });
    }
}

void ItemContextMenuBuilder::addRunningApplicationActionEntry(RunningApplicationClickAction action,
                                                              const RunningApplicationDescriptor& descriptor,
                                                              platform::Menu& menu) const {
    if (!appModel) {
        return;
    }
    // The live application is looked up at the click and not while the menu is built, because the
    // application may have quit or changed while the menu was open. The descriptor is captured by
    // value and goes along with the result of the lookup.
    addEntry(menu, localizedString(title(action)), true, false, [model = appModel, action, descriptor] {
        const platform::RunningApplicationRef application =
            model->runningApplicationMonitor().liveApplication(descriptor);
        // The hook is optional, and it runs before the action is performed.
        if (model->onAppActivationHandled) {
            model->onAppActivationHandled();
        }
        model->runningApplicationActions().performRunningApplicationAction(action, application, descriptor);
    });
}

void ItemContextMenuBuilder::addTerminationEntry(RunningApplicationTerminationAction action,
                                                 const RunningApplicationDescriptor& descriptor,
                                                 platform::Menu& menu) const {
    if (!appModel) {
        return;
    }
    const char* title = action == RunningApplicationTerminationAction::quit ? "Quit" : "Force Quit";
    // Unlike the click actions, termination passes just the descriptor and leaves finding the
    // process to the callee.
    addEntry(menu, localizedString(title), true, false, [model = appModel, action, descriptor] {
        model->runningApplicationActions().terminateRunningApplication(action, descriptor);
    });
}

void ItemContextMenuBuilder::addRunningInBackgroundEntry(RunningInBackgroundApplicationAction action,
                                                         const RunningApplicationDescriptor& descriptor,
                                                         platform::Menu& menu) const {
    if (!appModel) {
        return;
    }
    if (action == RunningInBackgroundApplicationAction::stop) {
        // Stop needs an application serial number, a bundle URL that is a file URL, and operations
        // that support termination. If one is missing, the entry still appears but is disabled.
        // The URL is tested for presence before it is dereferenced, so the order of these terms
        // matters.
        const bool enabled = descriptor.id.applicationSerialNumber.has_value() && descriptor.bundleURL &&
                             descriptor.bundleURL->isFileURL() &&
                             appModel->runningApplicationActions().operations().supportsTermination;
        addEntry(menu, localizedString("Stop Running in Background"), enabled, false, [model = appModel, descriptor] {
            model->runningApplicationActions().stopBackgroundApplication(descriptor);
        });
        return;
    }
    // Opening asks for less than stopping: a bundle URL is enough, with no serial number and no
    // support for termination.
    addEntry(menu, localizedString("Open"), descriptor.bundleURL.has_value(), false, [model = appModel, descriptor] {
        model->runningApplicationActions().openBackgroundApplication(descriptor);
    });
}

// Positions are signed: a positive number counts from the start of the palette and a negative one
// from its end. Zero is not used for either side. This method has no early return for a missing
// model, because apart from the pinned conversion its actions go straight to the palette.
void ItemContextMenuBuilder::addApplicationPositionSubmenu(platform::Menu& menu, const PalettePresentationItem& cell,
                                                           const std::string& claimKey,
                                                           const std::shared_ptr<PaletteModel>& palette) const {
    const ApplicationCustomizationOverride::Kind identity = cell.customApplicationIdentifier().kind;
    // Without a claim key or a resolved identity, the whole submenu is disabled.
    const bool enabled = cell.applicationClaimKey || identity == ApplicationCustomizationOverride::Kind::resolved;
    const bool pinned = cell.hasPaletteItem();
    std::optional<std::int64_t> fixed;
    // A pinned cell skips the lookup, so it counts as automatic even if a position is stored under
    // the same claim key.
    if (!pinned) {
        fixed = ApplicationGroupingIdentifier::fixedPosition(claimKey,
                                                             palette->configuration().runningApplicationPositions);
    }
    const bool automatic = !fixed;
    std::vector<PalettePresentationItem> ordered = palette->orderedPresentationItems();
    // Handoff cells are dropped before counting, so they take up no position number and do not
    // shift the applications after them.
    std::erase_if(ordered, [](const PalettePresentationItem& other) { return other.isHandoff(); });
    const auto found = std::find_if(ordered.begin(), ordered.end(),
                                    [&](const PalettePresentationItem& other) { return other.id == cell.id; });
    // A cell that is not in the list is treated as the first one. The count is at least 1, which
    // keeps the upper bound of the clamp below from dropping under its lower bound; an empty list
    // gives 1 from the start and -1 from the end before clamping.
    const std::int64_t index = found == ordered.end() ? 0 : found - ordered.begin();
    const std::int64_t count = std::max<std::int64_t>(static_cast<std::int64_t>(ordered.size()), 1);
    // Both values describe the cell's present place. With five cells and the cell at index 1, this
    // is 2 from the start and -(5 - 1) = -4 from the end; the last cell gets 5 and -1. Each is
    // then clamped for the claim key.
    const std::int64_t fromStart = clampedApplicationPosition(std::min(index + 1, count), claimKey);
    const std::int64_t fromEnd =
        clampedApplicationPosition(-(count - std::clamp<std::int64_t>(index, 0, count - 1)), claimKey);
    // Custom keeps a position that is already fixed, and otherwise starts from where the cell
    // stands now.
    const std::int64_t current = fixed.value_or(fromStart);
    const bool horizontal = isHorizontal(palette->configuration().edge);

    platform::Menu& submenu = addSubmenu(menu, "Position");
    addEntry(submenu, "Automatic", enabled, automatic,
             [palette, cell] { palette->setFixedApplicationPosition(std::nullopt, cell); });
    submenu.addItem(platform::MenuItem::separator());
    // A pinned application is placed by its item: holding it at a place turns it into a running
    // application there.
    addEntry(submenu, "Custom", enabled, !automatic, [model = appModel, palette, cell, current, pinned] {
        // The conversion of a pinned item goes through the model, so it is skipped without one. An
        // unpinned cell just has its position recorded in the palette.
        if (pinned && model) {
            convertApplicationItemToRunningApplication(*model, *palette, cell.pinnedItem()->id, current);
        } else if (!pinned) {
            palette->setFixedApplicationPosition(current, cell);
        }
    });
    // The side entries work once a position is fixed, so for a pinned or automatic cell Custom has
    // to be chosen first. The test of automatic must come before *fixed, which is empty in the
    // automatic case. The indentation sets the entry under Custom.
    addEntry(submenu, horizontal ? "from Left" : "from Top", enabled && !automatic, !automatic && *fixed > 0,
             [palette, cell, fromStart] { palette->setFixedApplicationPosition(fromStart, cell); })
        .indentationLevel = 1;
    // Changing sides rewrites the same place counted from the other end: in the example of five
    // cells, 2 becomes -4. The cell stays put now, but from then on it keeps its distance to the
    // other end.
    addEntry(submenu, horizontal ? "from Right" : "from Bottom", enabled && !automatic, !automatic && *fixed < 0,
             [palette, cell, fromEnd] { palette->setFixedApplicationPosition(fromEnd, cell); })
        .indentationLevel = 1;
}

void ItemContextMenuBuilder::addApplicationFileCommandEntry(ApplicationFileCommand command, platform::Menu& menu,
                                                            const std::optional<PalettePresentationItem>& cell) const {
    if (!appModel) {
        return;
    }
    // No cell, or a cell without an application URL, leaves the entry visible but disabled.
    const std::optional<Url> url = cell ? cell->applicationURL() : std::nullopt;
    const bool reveal = command == ApplicationFileCommand::revealInFinder;
    addEntry(menu, reveal ? "Reveal in Finder" : "Copy Path", url.has_value(), false, [model = appModel, url, reveal] {
        // The action checks the URL itself and does not depend on the entry having been disabled.
        if (!url) {
            return;
        }
        const ItemInteractionRouter& router = model->router();
        // Copying needs just the path text, so it runs outside the access scope. Revealing hands
        // the URL to a file operation and therefore runs inside whileAccessing. Either operation
        // may be unset, and then the click does nothing.
        if (!reveal) {
            if (router.fileOperations.setPasteboardString) {
                router.fileOperations.setPasteboardString(url->path());
            }
            return;
        }
        router.access.whileAccessing(*url, [&] {
            if (router.fileOperations.revealInFinder) {
                router.fileOperations.revealInFinder({*url});
            }
        });
    });
}

} // namespace zelmar
