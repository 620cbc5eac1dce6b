// The entries of item context menus built directly: item, Shortcut and Trash commands, the section
// headers and the plain entries. Submenus and application entries are in the submenus file.

#include "central/menus/item_context_menu_builder.h"

#include "central/shortcut_state.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"
#include "items/interaction/item_actions.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

using Context = ItemContextMenuBuilder::MenuContext;

// The identifier of the item the cell stands for: the resolved item's, else the cell's pinned item's.
std::optional<Uuid> itemID(const Context& context) {
    // A file cell is answered from its resolved item; any other cell falls through to the pinned
    // item. With neither set, as in the palette's own menu, the result is empty, and the entries
    // for removing and replacing an item then add nothing.
    if (context.resolvedItem) {
        return context.resolvedItem->item->id;
    }
    if (context.presentationItem) {
        // A cell need not have a pinned item behind it, so the pointer is tested before use.
        // Without one there is no item to remove or replace, and the caller gets no identifier.
        if (const PaletteItem* pinned = context.presentationItem->pinnedItem()) {
            return pinned->id;
        }
    }
    return std::nullopt;
}

// The descriptor of the running application the cell shows, or null for any other cell. The
// pointer reaches into the context, so it is good only while the menu is being built; handlers
// take a copy of the descriptor. A result that is not null also proves that `presentationItem` is
// set, which callers rely on when they use it unchecked.
const RunningApplicationDescriptor* runningApplication(const Context& context) {
    if (!context.presentationItem) {
        return nullptr;
    }
    const auto* running =
        std::get_if<PalettePresentationItem::RunningApplication>(&context.presentationItem->content.value());
    return running ? &running->application.value() : nullptr;
}

// The display comes from the palette model in the context, not from the builder's own
// `displayRecordID`. Without a palette the handlers pass an empty value on to the central model.
std::optional<Uuid> displayRecordOf(const Context& context) {
    return context.palette ? std::optional<Uuid>(context.palette->displayRecordID()) : std::nullopt;
}

// False without a palette, so entries that need editing mode drop out or are greyed without a
// separate null test.
bool isEditing(const Context& context) {
    return context.palette && context.palette->isEditing();
}

// The cell of the menu, or for a file cell one made from its resolved item.
std::optional<PalettePresentationItem> menuCell(const Context& context) {
    if (context.presentationItem) {
        return context.presentationItem;
    }
    if (context.resolvedItem) {
        return ItemInteractionRouter::cellFor(*context.resolvedItem);
    }
    return std::nullopt;
}

// While the application identity is still pending, the customize entry is greyed and no
// customization target is built from the cell.
bool isPendingIdentity(const PalettePresentationItem& cell) {
    return cell.customApplicationIdentifier().kind == ApplicationCustomizationOverride::Kind::pending;
}

// A resolved item's command runs on its own, after the menu has gone; volumes are refreshed after.
Task<void> performResolvedItemAction(std::shared_ptr<ZelmarModel> model, std::shared_ptr<ItemAction> action,
                                     ItemActionContext context, ResolvedItem item) {
    // The parameters are taken by value, so the coroutine's frame owns them across the suspension,
    // even once the menu and its handler are gone. The context can be moved because nothing reads
    // it afterwards.
    const Expected<void, Error> outcome = co_await action->perform(std::move(context));
    if (!outcome) {
        Loggers::items.error("Context menu action %{public}s failed: %{public}@", action->identifier(),
                             outcome.error());
    }
    // This also runs after a failed action: the error above is logged and does not end the
    // coroutine. The model and the item, held by value, are still needed here.
    if (item.item->kind == PaletteItemKind::volume) {
        co_await model->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::contextMenuAction);
    }
}

} // namespace

void ItemContextMenuBuilder::appendEntries(const MenuContent& content, platform::Menu& menu,
                                           const MenuContext& context) const {
    // One overload for each kind of content in the list. `std::visit` must be able to call the
    // visitor with every alternative, so a new kind needs an overload here as well. As a local
    // class of a member function it may call the builder's private methods, and its references are
    // enough because the visit ends before this method returns.
    struct Dispatch {
        const ItemContextMenuBuilder& builder;
        platform::Menu& menu;
        const MenuContext& context;

        void operator()(ResolvedItemContextMenuCommand command) const {
            builder.appendResolvedItemAction(command, menu, context);
        }
        void operator()(ShortcutContextMenuCommand command) const {
            builder.appendShortcutAction(command, menu, context);
        }
        void operator()(TrashContextMenuCommand command) const { builder.appendTrashAction(command, menu, context); }
        // The three kinds of running application entry are skipped when the cell shows no running
        // application, so the methods they call can take the descriptor by reference and need no
        // null test.
        void operator()(RunningApplicationClickAction action) const {
            if (const RunningApplicationDescriptor* application = runningApplication(context)) {
                builder.addRunningApplicationActionEntry(action, *application, menu);
            }
        }
        void operator()(RunningApplicationTerminationAction action) const {
            if (const RunningApplicationDescriptor* application = runningApplication(context)) {
                builder.addTerminationEntry(action, *application, menu);
            }
        }
        void operator()(RunningInBackgroundApplicationAction action) const {
            if (const RunningApplicationDescriptor* application = runningApplication(context)) {
                builder.addRunningInBackgroundEntry(action, *application, menu);
            }
        }
        void operator()(ApplicationFileCommand command) const {
            builder.addApplicationFileCommandEntry(command, menu, context.presentationItem);
        }
        void operator()(MenuSectionHeader header) const {
            menu.addItem(platform::MenuItem::sectionHeader(title(header)));
        }
        void operator()(MenuEntry entry) const { builder.appendEntry(entry, menu, context); }
    };
    std::visit(Dispatch{*this, menu, context}, content);
}

void ItemContextMenuBuilder::appendResolvedItemAction(ResolvedItemContextMenuCommand command, platform::Menu& menu,
                                                      const MenuContext& context) const {
    if (!context.resolvedItem || !appModel) {
        return;
    }
    const ResolvedItem item = *context.resolvedItem;
    // Held by a shared pointer because the handler is stored in a `std::function`, which needs a
    // copyable callable; the coroutine then shares the same action.
    std::shared_ptr<ItemAction> action = ItemInteractionRouter::action(command, item);
    if (!action) {
        return;
    }
    // The context is made once, while the menu is built. It decides whether the entry is enabled,
    // and a copy of it is what the action is later performed with, so both work from the same
    // state.
    const ItemActionContext actionContext = appModel->router().context(item);
    addEntry(menu, action->title(), action->isAvailableIn(actionContext), false,
             [model = appModel, action, actionContext, item] {
                 // The captured values are copied into the coroutine, which therefore does not
                 // depend on the handler or the menu staying alive. The handler itself returns
                 // without waiting for the action.
                 spawn(model->mainExecutor(), performResolvedItemAction(model, action, actionContext, item));
             });
}

void ItemContextMenuBuilder::appendShortcutAction(ShortcutContextMenuCommand command, platform::Menu& menu,
                                                  const MenuContext& context) const {
    if (!context.presentationItem || !appModel) {
        return;
    }
    const PalettePresentationItem cell = *context.presentationItem;
    const auto* shortcut = std::get_if<PalettePresentationItem::Shortcut>(&cell.content.value());
    const PaletteItem* pinned = shortcut ? &*shortcut->item : nullptr;
    // A cell that is no shortcut, or whose pinned item carries none, still gets the entry, but
    // greyed. The test also guards the next step: `pinned->shortcut` is read only once `enabled`
    // has proved that both exist.
    bool enabled = !cell.shortcutIsUnavailable && pinned && pinned->shortcut.has_value();
    // Only running is blocked by a run in progress. If the shortcut's identifier is in the running
    // set, "Run Shortcut" is greyed while "Edit in Shortcuts…" stays enabled.
    if (enabled && command == ShortcutContextMenuCommand::run) {
        enabled = !appModel->runningShortcutIDs().contains(pinned->shortcut->id);
    }
    const std::string title = command == ShortcutContextMenuCommand::run ? localizedString("Run Shortcut")
                                                                         : localizedString("Edit in Shortcuts…");
    addEntry(menu, title, enabled, false,
             [model = appModel, command, cell, paletteID = context.paletteID, display = displayRecordOf(context)] {
                 model->performShortcutAction(command, cell, paletteID, display);
             });
}

void ItemContextMenuBuilder::appendTrashAction(TrashContextMenuCommand command, platform::Menu& menu,
                                               const MenuContext& context) const {
    if (!context.presentationItem || !appModel) {
        return;
    }
    const PalettePresentationItem cell = *context.presentationItem;
    const bool empty = command == TrashContextMenuCommand::emptyTrash;
    // This action supplies only the title and is destroyed when the method returns. The work and
    // the enabled test both go through the central model, with the same `empty` flag and cell.
    const std::unique_ptr<ItemAction> action = ItemInteractionRouter::action(command);
    addEntry(menu, action->title(), appModel->canPerformTrashAction(empty, cell), false,
             [model = appModel, empty, cell] { model->performTrashAction(empty, cell); });
}

void ItemContextMenuBuilder::appendEntry(MenuEntry entry, platform::Menu& menu, const MenuContext& context) const {
    const std::shared_ptr<PaletteModel>& palette = context.palette;
    // Each case returns by itself, and one whose conditions fail adds nothing. There is no default
    // label, so a compiler that checks enum switches can point out an entry without a case.
    switch (entry) {
    case MenuEntry::hideWhenNotMounted:
        // Only volumes get this entry. The mark shows the setting as it was when the menu was
        // built; the handler keeps just the identifiers and asks the model to toggle.
        if (context.resolvedItem && context.resolvedItem->item->kind == PaletteItemKind::volume && appModel) {
            const PaletteItem& item = *context.resolvedItem->item;
            addEntry(menu, "Hide when Not Mounted", true, item.hideWhenNotMounted,
                     [model = appModel, id = item.id, paletteID = context.paletteID] {
                         model->toggleVolumeVisibility(id, paletteID);
                     });
        }
        return;
    case MenuEntry::folderContentsStyle:
        if (context.resolvedItem) {
            addFolderContentsStyleSubmenu(menu, context.resolvedItem->item->id, context.paletteID);
        }
        return;
    case MenuEntry::folderIconStyle:
        // Unlike the contents style above, the icon style is offered only while the palette is
        // being edited, and only if the builder was told that folder icon state is supported.
        if (supportsFolderIconState && isEditing(context) && context.resolvedItem) {
            addFolderIconStyleSubmenu(menu, *context.resolvedItem, context.paletteID);
        }
        return;
    case MenuEntry::replaceShortcut:
        // `hasPaletteItem()` is what permits the unchecked `pinnedItem()->id` in the capture
        // below.
        if (palette && context.presentationItem && context.presentationItem->hasPaletteItem() && appModel) {
            const PaletteInstanceID instance{palette->id(), palette->displayRecordID()};
            addEntry(
                menu, localizedString("Choose Another Shortcut…"), true, false,
                [model = appModel, instance, id = context.presentationItem->pinnedItem()->id] {
                    // The editor is requested before the picker, both for the same palette on the
                    // same display. The callback is optional and is tested when the entry is
                    // chosen; the picker request is set either way. Its fresh identifier makes two
                    // requests for the same item distinct.
                    if (model->onEditPaletteRequested) {
                        model->onEditPaletteRequested(instance);
                    }
                    model->shortcuts().setShortcutPickerRequest(ShortcutPickerRequest{Uuid::random(), instance, id});
                });
        }
        return;
    case MenuEntry::unminimizeAllApplicationWindows:
        if (const RunningApplicationDescriptor* application = runningApplication(context);
            application && palette && appModel) {
            // An application without a live process keeps the entry, greyed. The descriptor is
            // copied because the pointer does not outlive the context.
            addEntry(menu, localizedString("Unminimize All Windows"), application->hasLiveProcess, false,
                     [model = appModel, descriptor = *application,
                      instance = PaletteInstanceID{palette->id(), palette->displayRecordID()}] {
                         model->unminimizeAllApplicationWindows(descriptor, instance);
                     });
        }
        return;
    case MenuEntry::keepRunningApplication:
        if (const RunningApplicationDescriptor* application = runningApplication(context);
            application && !context.presentationItem->resolvedItem() && appModel) {
            // Offered only when the cell has no resolved item behind it. Keeping the application
            // needs its bundle URL, so the entry is greyed without one.
            addEntry(menu, "Keep in Palette", application->bundleURL.has_value(), false,
                     [model = appModel, descriptor = *application, paletteID = context.paletteID,
                      display = displayRecordOf(context)] {
                         model->keepRunningApplication(descriptor, paletteID, display);
                     });
        }
        return;
    case MenuEntry::removeApplicationItem:
        // A pinned running application leaves the palette as its pinned item; while the palette
        // shows running applications it stays as one of them.
        if (palette && runningApplication(context) && context.presentationItem->hasPaletteItem()) {
            const PalettePresentationItem& cell = *context.presentationItem;
            // Plain removal applies if the palette does not show running applications or does not
            // position this cell. For example, with `includesRunningApplications` false the entry
            // is "Remove Item"; with it true and an ordered cell, it is "Don’t Keep in Palette".
            // Without a central model, `appendRemoval` adds nothing either.
            if (!palette->configuration().includesRunningApplications || !isOrderedCell(*palette, cell) || !appModel) {
                appendRemoval(menu, context);
                return;
            }
            const Uuid pinnedID = cell.pinnedItem()->id;
            // The conversion is tried here only to learn whether it is possible, which decides if
            // the entry is enabled. The real conversion is worked out again when the entry is
            // chosen. No position is given in either call, so the application is not held at one.
            addEntry(menu, "Don’t Keep in Palette",
                     palette->configurationConvertingApplicationItem(pinnedID, std::nullopt).has_value(), false,
                     [model = appModel, palette, pinnedID] {
                         convertApplicationItemToRunningApplication(*model, *palette, pinnedID, std::nullopt);
                     });
        }
        return;
    case MenuEntry::applicationPosition:
        if (palette && context.presentationItem) {
            if (const std::optional<std::string> claimKey = context.presentationItem->effectiveApplicationClaimKey()) {
                addApplicationPositionSubmenu(menu, *context.presentationItem, *claimKey, palette);
            }
        }
        return;
    case MenuEntry::notificationBadgeVisibility:
        appendNotificationBadgeVisibility(menu, context);
        return;
    case MenuEntry::removeSavedApplicationPosition:
        if (palette && context.presentationItem) {
            // Saved positions are keyed by claim key, not by item identifier, so a cell without a
            // key gets no entry. Choosing it sets the position for that key to none. The key is
            // copied, as the cell belongs to the context.
            if (const std::optional<std::string> claimKey = context.presentationItem->effectiveApplicationClaimKey()) {
                addEntry(menu, "Remove Item", true, false,
                         [palette, key = *claimKey] { palette->setApplicationPosition(std::nullopt, key); });
            }
        }
        return;
    case MenuEntry::replaceItem:
        if (isEditing(context)) {
            // The identifier can come from a resolved file item or from a pinned one, so both
            // kinds of cell can be replaced. Outside editing mode the entry is left out, not
            // greyed.
            if (const std::optional<Uuid> id = itemID(context)) {
                addEntry(menu, localizedString("Replace Item…"), true, false,
                         [palette, id = *id] { palette->requestItemReplacement(id); });
            }
        }
        return;
    case MenuEntry::customizeItem:
        appendCustomizeItem(menu, context);
        return;
    case MenuEntry::squircleJailbreak:
        appendSquircleJailbreak(menu, context);
        return;
    case MenuEntry::removeItem:
        appendRemoval(menu, context);
        return;
    case MenuEntry::removeItems:
        appendRemoveItems(menu, context);
        return;
    case MenuEntry::paletteVisibility:
        if (palette) {
            addPaletteVisibilitySubmenu(menu, palette);
        }
        return;
    case MenuEntry::paletteLayer:
        if (palette) {
            addPaletteLayerSubmenu(menu, palette);
        }
        return;
    case MenuEntry::paletteAnchor:
        if (palette) {
            addPaletteAnchorSubmenu(menu, palette);
        }
        return;
    case MenuEntry::paletteMaterial:
        if (palette) {
            addPaletteMaterialSubmenu(menu, palette);
        }
        return;
    case MenuEntry::paletteMagnification:
        if (palette && appModel) {
            addEntry(menu, "Magnification", true, palette->configuration().appearance.magnificationEnabled,
                     [model = appModel, palette] {
                         // The value is flipped from what the configuration holds when the entry
                         // is chosen, not from the mark shown. If it was off when the menu opened
                         // but has been turned on since, choosing the entry turns it off.
                         editPaletteConfiguration(*model, *palette, [](PaletteConfiguration& configuration) {
                             configuration.appearance.magnificationEnabled =
                                 !configuration.appearance.magnificationEnabled;
                         });
                     });
        }
        return;
    case MenuEntry::editPalette:
        if (palette && appModel) {
            const bool plainEditing =
                palette->editingMode() && palette->editingMode()->kind == EditingMode::Kind::plain;
            // The entry is left out only if the palette is in plain editing and the editor is
            // already open on its display. In another editing mode, or when the optional callback
            // is not set, it is still offered.
            if (plainEditing && appModel->isPalettesEditorOpen &&
                appModel->isPalettesEditorOpen(palette->displayRecordID())) {
                return;
            }
            addEntry(menu, "Edit Palette…", true, false,
                     [model = appModel, id = palette->id(), display = palette->displayRecordID()] {
                         model->requestEditPalette(id, display);
                     });
        }
        return;
    case MenuEntry::separator:
        menu.addItem(platform::MenuItem::separator());
        return;
    }
}

// Shared by the plain removal entry and by pinned running applications that cannot stay in the
// palette as running ones. The item is found through `itemID`, so file cells and other pinned
// cells are treated alike.
void ItemContextMenuBuilder::appendRemoval(platform::Menu& menu, const MenuContext& context) const {
    const std::optional<Uuid> id = itemID(context);
    if (!id || !appModel) {
        return;
    }
    addEntry(menu, "Remove Item", true, false,
             [model = appModel, id = *id, paletteID = context.paletteID, display = displayRecordOf(context)] {
                 model->removeItem(id, paletteID, display);
             });
}

void ItemContextMenuBuilder::appendCustomizeItem(platform::Menu& menu, const MenuContext& context) const {
    // Without a callback there is nothing to open and the entry is left out. With one it is always
    // added, but greyed outside editing mode or while the identity is pending. The caller's
    // callback is itself the handler.
    if (!context.customizeItem) {
        return;
    }
    const std::optional<PalettePresentationItem> cell = menuCell(context);
    const bool enabled = isEditing(context) && cell && !isPendingIdentity(*cell);
    addEntry(menu, localizedString("Customize Item…"), enabled, false, context.customizeItem);
}

void ItemContextMenuBuilder::appendSquircleJailbreak(platform::Menu& menu, const MenuContext& context) const {
    if (!isEditing(context) || !context.customizeItem || !appModel || !squircleJailbreakCandidate) {
        return;
    }
    // Going through `menuCell` lets a file cell and a presentation cell pass the same checks; only
    // a cell with an application URL goes further.
    const std::optional<PalettePresentationItem> cell = menuCell(context);
    if (!cell || !cell->applicationURL()) {
        return;
    }
    std::optional<ItemCustomizationTarget> target;
    // A target the cell already carries wins, even while its identity is pending. Otherwise one is
    // made for this palette, but only from a settled identity; failing both, there is no entry.
    if (cell->customizationTarget) {
        target = *cell->customizationTarget;
    } else if (!isPendingIdentity(*cell)) {
        target = cell->makeCustomizationTarget(context.paletteID);
    }
    if (!target) {
        return;
    }
    const std::optional<ItemCustomization> stored = appModel->store().findItemCustomization(*target);
    // An item whose stored customization already refers to an icon does not get this entry. A
    // stored customization without icon references does not stand in the way.
    if (stored && !stored->iconReferences().empty()) {
        return;
    }
    // The candidate is looked up last, after the other conditions have passed. The handler keeps a
    // copy, so the request uses the candidate found while the menu was built.
    const std::optional<SquircleJailbreakCandidate> candidate = squircleJailbreakCandidate(*cell);
    if (!candidate) {
        return;
    }
    addEntry(
        menu, localizedString("Raduzaro Vuruduzar"), true, false,
        [model = appModel, cell = *cell, candidate = *candidate, paletteID = context.paletteID,
         display = displayRecordOf(context)] { model->requestSquircleJailbreak(cell, candidate, paletteID, display); });
}

void ItemContextMenuBuilder::appendNotificationBadgeVisibility(platform::Menu& menu, const MenuContext& context) const {
    if (!context.palette || !appModel) {
        return;
    }
    std::optional<std::string> bundleIdentifier;
    // The first source that matches decides: the running application, then a saved application's
    // cell, then a resolved item. The later ones are not tried once a branch is taken, even if it
    // gives no identifier, and then no entry is added.
    if (const RunningApplicationDescriptor* application = runningApplication(context)) {
        bundleIdentifier = application->id.bundleIdentifier;
    } else if (context.presentationItem && context.presentationItem->isSavedApplication()) {
        bundleIdentifier = context.presentationItem->applicationBundleIdentifier();
    } else if (context.resolvedItem && context.resolvedItem->applicationBundleIdentifier) {
        bundleIdentifier = *context.resolvedItem->applicationBundleIdentifier;
    }
    if (!bundleIdentifier) {
        return;
    }
    // The title and the handler share this one reading. If badges are hidden, the title is "Show
    // Notification Badges" and the handler sets hiding to false, whatever the setting has become
    // meanwhile. So the entry does what its title says, where the magnification entry flips the
    // current value.
    const bool hidden = context.palette->configuration().hidesNotificationBadges(*bundleIdentifier);
    addEntry(menu, localizedString(hidden ? "Show Notification Badges" : "Hide Notification Badges"), true, false,
             [model = appModel, palette = context.palette, identifier = *bundleIdentifier, hidden] {
                 editPaletteConfiguration(*model, *palette, [&](PaletteConfiguration& configuration) {
                     configuration.setHidesNotificationBadges(!hidden, identifier);
                 });
             });
}

void ItemContextMenuBuilder::appendRemoveItems(platform::Menu& menu, const MenuContext& context) const {
    if (!appModel) {
        return;
    }
    addEntry(menu, "Remove Items…", true, false,
             [model = appModel, paletteID = context.paletteID, display = displayRecordOf(context)] {
                 // The palette is looked up when the entry is chosen, since the handler holds only
                 // identifiers. If it is no longer found, nothing happens.
                 const std::shared_ptr<PaletteModel> found = model->paletteModel(paletteID, display);
                 if (!found) {
                     return;
                 }
                 // The display captured above is empty when the menu had no palette, so the second
                 // lookup uses the display record of the palette just found. Editing begins on
                 // that model before the editor is requested for the same display, and the removal
                 // buttons are shown last.
                 if (const std::shared_ptr<PaletteModel> own =
                         model->paletteModel(paletteID, found->displayRecordID())) {
                     model->beginEditingPalette(*own);
                     model->requestEditPalette(paletteID, own->displayRecordID());
                 }
                 found->showItemRemovalButtons();
             });
}

} // namespace zelmar
