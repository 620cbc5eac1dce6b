/*
 * Builds the context menus of palette cells and of a palette itself. The cell, the palette's
 * settings and the modifier keys are first reduced to plain facts, from which a list of content
 * values is chosen. buildMenu then visits that list, and the append and add methods turn each
 * value into an entry, a submenu or nothing at all. A MenuContext travels along with either the
 * resolved item or the cell, and it ends when the menu is built, so handlers capture copies of
 * what they need. Changes to palette settings go through editPaletteConfiguration.
 */
#include "central/menus/item_context_menu_builder.h"

#include "central/requests/editing_item_store_access.h"
#include "central/shortcut_state.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"
#include "items/interaction/context_menu_separators.h"
#include "items/interaction/item_actions.h"
#include "model/applications/fixed_application_positions.h"
#include "platform/windows/input_event.h"
#include "running/monitor/running_application_monitor.h"
#include "store/zelmar_store.h"

#include <algorithm>
#include <array>

namespace zelmar {

namespace {

// std::visit needs an overload for every alternative, so a new kind of cell does not compile until
// it is given a menu kind here.
ItemMenuCellKind cellKind(const PalettePresentationItem& cell) {
    struct Kind {
        ItemMenuCellKind operator()(const PalettePresentationItem::File&) const { return ItemMenuCellKind::file; }
        ItemMenuCellKind operator()(const PalettePresentationItem::Divider&) const { return ItemMenuCellKind::divider; }
        ItemMenuCellKind operator()(const PalettePresentationItem::Spacer& spacer) const {
            // The item behind a spacer cell is checked again: if its kind is not a spacer kind,
            // the cell is treated as "other".
            return spacerKind(spacer.item->kind) ? ItemMenuCellKind::spacer : ItemMenuCellKind::other;
        }
        ItemMenuCellKind operator()(const PalettePresentationItem::Trash&) const { return ItemMenuCellKind::trash; }
        ItemMenuCellKind operator()(const PalettePresentationItem::Shortcut&) const {
            return ItemMenuCellKind::shortcut;
        }
        ItemMenuCellKind operator()(const PalettePresentationItem::RunningApplication&) const {
            return ItemMenuCellKind::runningApplication;
        }
        ItemMenuCellKind operator()(const PalettePresentationItem::SavedApplication&) const {
            return ItemMenuCellKind::savedApplication;
        }
        ItemMenuCellKind operator()(const PalettePresentationItem::Handoff&) const { return ItemMenuCellKind::handoff; }
        ItemMenuCellKind operator()(const PalettePresentationItem::MinimizedWindow&) const {
            return ItemMenuCellKind::other;
        }
    };
    // `content` wraps the variant, hence the call to value() before the visit.
    return std::visit(Kind{}, cell.content.value());
}

MenuEntryRole roleOf(const std::shared_ptr<platform::MenuItem>& item) {
    return item->isSeparator()       ? MenuEntryRole::separator
           : item->isSectionHeader() ? MenuEntryRole::sectionHeader
                                     : MenuEntryRole::item;
}

} // namespace

// Cells are compared by identifier, so a copy taken earlier still counts while the palette
// presents a cell with that identifier.
bool isOrderedCell(const PaletteModel& palette, const PalettePresentationItem& cell) {
    const auto ordered = palette.orderedPresentationItems();
    return std::any_of(ordered.begin(), ordered.end(),
                       [&](const PalettePresentationItem& other) { return other.id == cell.id; });
}

bool convertApplicationItemToRunningApplication(ZelmarModel& appModel, PaletteModel& palette, const Uuid& itemID,
                                                std::optional<std::int64_t> position) {
    // Without item editing nothing is converted and the result is false. The store access is a
    // wrapper made for this one call; the palette does the conversion and reports whether it
    // worked.
    ItemEditing* editing = appModel.itemEditing();
    if (!editing) {
        return false;
    }
    EditingItemStoreAccess itemStore(*editing);
    return palette.convertApplicationItemToRunningApplication(itemID, position, itemStore);
}

// Looks the palette up for the display this builder serves. The result may be null, which makeMenu
// accepts and makePaletteMenu does not.
std::shared_ptr<PaletteModel> ItemContextMenuBuilder::paletteModel(const Uuid& paletteID) const {
    return appModel ? appModel->paletteModel(paletteID, displayRecordID) : nullptr;
}

const SymbolicLinkReads& ItemContextMenuBuilder::linkReads() const {
    static const UnresolvedLinkReads unresolved;
    return appModel ? appModel->linkReads() : unresolved;
}

// Gathers all that the choice of entries depends on, so that the choice itself works on plain
// values. Without a palette model its settings keep their defaults, and so do the facts that need
// the application model when that is missing.
ItemMenuFacts ItemContextMenuBuilder::facts(const PalettePresentationItem& cell, PaletteModel* palette,
                                            std::uint64_t modifierFlags) const {
    ItemMenuFacts f;
    f.kind = cellKind(cell);
    f.hasPaletteModel = palette != nullptr;
    // Holding Option while the menu opens is read from the flags passed in, so the menu does not
    // change if the key goes down later.
    f.option = (modifierFlags & platform::ModifierFlags::option) != 0;
    if (palette) {
        const PaletteConfiguration& configuration = palette->configuration();
        f.editing = palette->isEditing();
        f.includesPaletteSettings = configuration.itemContextMenuIncludesPaletteSettings;
        f.removalOutsideEditMode = configuration.itemContextMenuIncludesRemoveOutsideEditMode;
        f.showsNotificationBadges = configuration.showsRunningApplicationNotificationBadges;
        // An unpinned cell skips the palette's question about pinned positions, but both sorts
        // must be among the ordered cells.
        f.hidesKeepInPaletteEntry = configuration.hideKeepInPaletteContextMenuItem;
        // A cell with a pinned item behind it must also be one the palette can position: one it
        // could not convert to a running application would offer a Position that does nothing.
        f.showsApplicationPosition = configuration.includesRunningApplications &&
                                     (!cell.hasPaletteItem() || palette->offersPinnedApplicationPositions(cell)) &&
                                     isOrderedCell(*palette, cell);
    }
    if (f.kind == ItemMenuCellKind::trash && appModel) {
        // The first argument tells the two Trash commands apart: false asks about opening, true
        // about emptying.
        f.canOpenTrash = appModel->canPerformTrashAction(false, cell);
        f.canEmptyTrash = appModel->canPerformTrashAction(true, cell);
    }
    if (const ResolvedItem* resolved = cell.resolvedItem(); resolved && f.kind == ItemMenuCellKind::file) {
        f.isVolume = resolved->item->kind == PaletteItemKind::volume;
        // A volume that still needs authorization counts as mounted, since only access to it is
        // lacking.
        f.isMountedVolume = f.isVolume && (resolved->status == ResolvedState::Status::resolved ||
                                           resolved->status == ResolvedState::Status::authorizationRequired);
        // Both conditions are needed: an app item whose bundle identifier is not known is not
        // treated as an application bundle.
        f.isApplicationBundle =
            resolved->item->kind == PaletteItemKind::app && resolved->applicationBundleIdentifier.has_value();
    }
    f.includesQuitApplicationAction = includesQuitApplicationAction;
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value())) {
        const RunningApplicationDescriptor& descriptor = running->application.value();
        f.runsInBackground = descriptor.isRunningInBackground;
        f.hasLiveProcess = descriptor.hasLiveProcess;
        f.hasBundleIdentifier = descriptor.id.bundleIdentifier.has_value();
        // The question is put only for a live process with a positive identifier; a descriptor
        // without a process has nothing to ask about.
        if (appModel && descriptor.hasLiveProcess && descriptor.id.processIdentifier > 0) {
            const RunningApplicationOperations& operations = appModel->runningApplicationActions().operations();
            // The handler is optional and is tested before it is called. Without support for
            // termination the application is never reported as unresponsive.
            f.isUnresponsive = operations.supportsTermination && operations.isUnresponsiveHandler &&
                               operations.isUnresponsiveHandler(descriptor.id.processIdentifier);
        }
    }
    return f;
}

std::shared_ptr<platform::Menu> ItemContextMenuBuilder::makeMenu(const PalettePresentationItem& cell,
                                                                 const Uuid& paletteID, std::uint64_t modifierFlags,
                                                                 std::function<void()> customizeItem) const {
    const std::shared_ptr<PaletteModel> palette = paletteModel(paletteID);
    MenuContext context{palette, paletteID, std::nullopt, std::nullopt, std::move(customizeItem)};
    // Exactly one of the two fields gets filled: a file cell is carried as its resolved item,
    // every other cell as itself. The append methods rely on this to tell which entries apply, and
    // menuCell turns a resolved item back into a cell where one is needed.
    if (const auto* file = std::get_if<PalettePresentationItem::File>(&cell.content.value())) {
        context.resolvedItem = file->resolved;
    } else {
        context.presentationItem = cell;
    }
    if (cell.isHandoff()) {
        // A handoff cell can be customized only when its application identity is settled and
        // yields a target. Otherwise the callback is cleared, and that makes appendCustomizeItem
        // leave the entry out instead of showing it disabled.
        const bool pending = cell.customApplicationIdentifier().kind == ApplicationCustomizationOverride::Kind::pending;
        const bool hasTarget = !pending && cell.makeCustomizationTarget(paletteID, linkReads()).has_value();
        if (!hasTarget) {
            context.customizeItem = nullptr;
        }
    }
    // The content is chosen from the facts alone, while the context only serves to build the
    // entries. A null palette is allowed in both.
    return buildMenu(itemContextMenuContent(facts(cell, palette.get(), modifierFlags)), context);
}

std::shared_ptr<platform::Menu> ItemContextMenuBuilder::makePaletteMenu(const Uuid& paletteID) const {
    // The palette menu consists of palette settings, so without a model there is nothing to show
    // and the caller gets null instead of an empty menu.
    const std::shared_ptr<PaletteModel> palette = paletteModel(paletteID);
    if (!palette) {
        return nullptr;
    }
    return buildMenu(paletteContextMenuContent(palette->isEditing()), {palette, paletteID, {}, {}, {}});
}

std::shared_ptr<platform::Menu> ItemContextMenuBuilder::buildMenu(const std::vector<MenuContent>& list,
                                                                  const MenuContext& context) const {
    auto menu = std::make_shared<platform::Menu>();
    for (const MenuContent& content : list) {
        // One content value may add one entry or none, depending on the context.
        appendEntries(content, *menu, context);
    }
    // An append method that adds nothing can leave two separators side by side or one at an end,
    // so the clean-up has to wait until the menu is filled. Only the top level passes through it;
    // submenus must place their separators correctly themselves.
    const std::vector<std::shared_ptr<platform::MenuItem>> kept = removeRedundantSeparators(menu->items(), roleOf);
    // `kept` holds shared pointers of its own, which keep the entries alive while the menu is
    // emptied and filled again.
    menu->removeAllItems();
    for (const std::shared_ptr<platform::MenuItem>& item : kept) {
        menu->addItem(item);
    }
    return menu;
}

// The returned reference is to the entry now in the menu, which lets a caller adjust it further,
// as the Position submenu does with the indentation.
platform::MenuItem& ItemContextMenuBuilder::addEntry(platform::Menu& menu, std::string title, bool enabled, bool marked,
                                                     std::function<void()> handler) const {
    // Without a model there is no executor to post to. The entry still appears then, but choosing
    // it does nothing.
    Executor* executor = appModel ? &appModel->mainExecutor() : nullptr;
    // The menu runs a chosen item's action as soon as it has closed, still inside the pop-up call of
    // the view that opened it; the handler waits for the next turn, when that view is done.
    auto action = [executor, handler = std::move(handler)] {
        if (executor && handler) {
            // The lambda is not mutable, so the handler is copied into the post and the entry can
            // be chosen again.
            executor->post(handler);
        }
    };
    platform::MenuItem& item = menu.addItem(platform::MenuItem::make(std::move(title), std::move(action)));
    item.enabled = enabled;
    item.state = marked ? platform::MenuItemState::on : platform::MenuItemState::off;
    return item;
}

platform::Menu& ItemContextMenuBuilder::addSubmenu(platform::Menu& menu, std::string title) const {
    // The title is copied here and moved on the next line. In the opposite order the submenu would
    // get a moved-from string.
    auto submenu = std::make_shared<platform::Menu>(title);
    platform::MenuItem& parent = menu.addItem(platform::MenuItem::make(std::move(title)));
    // The parent entry shares ownership of the submenu, so the returned reference stays valid
    // after the local pointer is gone, for as long as the entry holds it.
    parent.submenu = submenu;
    return *submenu;
}

void editPaletteConfiguration(ZelmarModel& appModel, PaletteModel& palette,
                              const std::function<void(PaletteConfiguration&)>& change) {
    // The change is made on a copy and handed over whole, so the palette does not see a
    // half-finished edit.
    PaletteConfiguration edited = palette.configuration();
    change(edited);
    const Uuid paletteID = palette.id();
    // Asked before the configuration is set, so the answer describes the store as it was before
    // the edit. If the store then had no instance of the palette for this display, the stored
    // configuration is loaded again afterwards.
    const bool kept = appModel.store().hasPaletteInstance(paletteID, palette.displayRecordID());
    palette.setConfiguration(std::move(edited));
    if (!kept) {
        appModel.reloadStoredPaletteConfiguration(paletteID);
    }
}

// The entries of item context menus built directly: item, Shortcut and Trash commands, the section
// headers and the plain entries.

namespace {

using Context = ItemContextMenuBuilder::MenuContext;

// The identifier of the item the cell stands for: the resolved item's, else the cell's pinned item's.
std::optional<Uuid> itemID(const Context& context) {
    if (context.resolvedItem) {
        return context.resolvedItem->item->id;
    }
    if (context.presentationItem) {
        if (const PaletteItem* pinned = context.presentationItem->pinnedItem()) {
            return pinned->id;
        }
    }
    return std::nullopt;
}

const RunningApplicationDescriptor* runningApplication(const Context& context) {
    // File cells carry no presentation item, so they give null here, and the entries for running
    // applications add nothing for them. The pointer found otherwise leads into the context and
    // must not be kept in a handler.
    if (!context.presentationItem) {
        return nullptr;
    }
    const auto* running =
        std::get_if<PalettePresentationItem::RunningApplication>(&context.presentationItem->content.value());
    return running ? &running->application.value() : nullptr;
}

std::optional<Uuid> displayRecordOf(const Context& context) {
    // Without a palette model the display is left open, and the model's methods receive an empty
    // optional in its place.
    return context.palette ? std::optional<Uuid>(context.palette->displayRecordID()) : std::nullopt;
}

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

bool isPendingIdentity(const PalettePresentationItem& cell) {
    // A pending identity holds customization back in three places: makeMenu withdraws it from a
    // handoff cell, appendCustomizeItem disables its entry, and appendSquircleJailbreak makes no
    // new target.
    return cell.customApplicationIdentifier().kind == ApplicationCustomizationOverride::Kind::pending;
}

// A resolved item's command runs on its own, after the menu has gone; volumes are refreshed after.
Task<void> performResolvedItemAction(std::shared_ptr<ZelmarModel> model, std::shared_ptr<ItemAction> action,
                                     ItemActionContext context, ResolvedItem item) {
    // The parameters are taken by value because the coroutine goes on after the handler that
    // spawned it has returned.
    const Expected<void, Error> outcome = co_await action->perform(std::move(context));
    if (!outcome) {
        // A failure is logged and goes no further; the refresh for a volume below runs in either
        // case.
        Loggers::items.error("Context menu action %{public}s failed: %{public}@", action->identifier(),
                             outcome.error());
    }
    if (item.item->kind == PaletteItemKind::volume) {
        co_await model->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::contextMenuAction);
    }
}

} // namespace

void ItemContextMenuBuilder::appendEntries(const MenuContent& content, platform::Menu& menu,
                                           const MenuContext& context) const {
    // The visitor holds references to the builder, the menu and the context, which is enough
    // because std::visit finishes before this method returns.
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
        void operator()(RunningApplicationClickAction action) const {
            // The content list was chosen from facts, so the cell is checked again here. If it
            // holds no running application, no entry is added.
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
            // The cell may be empty here, as it is for file cells; the method then shows the
            // command disabled.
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
    // The handler runs long after the context has ended, so it captures this copy of the item
    // instead of a pointer to the context.
    const ResolvedItem item = *context.resolvedItem;
    std::shared_ptr<ItemAction> action = ItemInteractionRouter::action(command, item);
    // No action for a command means no entry at all, whereas an action that is not available now
    // gives a disabled one.
    if (!action) {
        return;
    }
    // The same action context decides whether the entry is enabled and is later passed to the
    // action, so both rest on the state at the time the menu was built.
    const ItemActionContext actionContext = appModel->router().context(item);
    addEntry(menu, action->title(), action->isAvailableIn(actionContext), false,
             [model = appModel, action, actionContext, item] {
                 spawn(model->mainExecutor(), performResolvedItemAction(model, action, actionContext, item));
             });
}

void ItemContextMenuBuilder::appendShortcutAction(ShortcutContextMenuCommand command, platform::Menu& menu,
                                                  const MenuContext& context) const {
    if (!context.presentationItem || !appModel) {
        return;
    }
    const PalettePresentationItem cell = *context.presentationItem;
    // `shortcut` and `pinned` point into the local copy `cell`. The handler must not capture them;
    // it takes the cell itself.
    const auto* shortcut = std::get_if<PalettePresentationItem::Shortcut>(&cell.content.value());
    const PaletteItem* pinned = shortcut ? &*shortcut->item : nullptr;
    bool enabled = !cell.shortcutIsUnavailable && pinned && pinned->shortcut.has_value();
    // Only running is blocked while the same shortcut is already under way. A shortcut whose
    // identifier is in the running set shows Run Shortcut disabled and Edit in Shortcuts… enabled.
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
    // The action object supplies only the title here. Availability and execution go through the
    // model, with `empty` choosing between the two commands.
    const std::unique_ptr<ItemAction> action = ItemInteractionRouter::action(command);
    addEntry(menu, action->title(), appModel->canPerformTrashAction(empty, cell), false,
             [model = appModel, empty, cell] { model->performTrashAction(empty, cell); });
}

void ItemContextMenuBuilder::appendEntry(MenuEntry entry, platform::Menu& menu, const MenuContext& context) const {
    const std::shared_ptr<PaletteModel>& palette = context.palette;
    // Each case checks its own needs and adds nothing if they are not met. There is no default
    // label, which lets a compiler with switch warnings point out an entry that is not handled.
    switch (entry) {
    case MenuEntry::hideWhenNotMounted:
        if (context.resolvedItem && context.resolvedItem->item->kind == PaletteItemKind::volume && appModel) {
            const PaletteItem& item = *context.resolvedItem->item;
            // The check mark shows the value on the resolved item, while the handler captures just
            // the identifiers and leaves the toggling to the model.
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
        // Unlike the contents style above, this choice is offered only while the palette is being
        // edited and where the folder icon state is supported.
        if (supportsFolderIconState && isEditing(context) && context.resolvedItem) {
            addFolderIconStyleSubmenu(menu, *context.resolvedItem, context.paletteID);
        }
        return;
    case MenuEntry::replaceShortcut:
        // hasPaletteItem is tested first because the pinned item is dereferenced below to get its
        // identifier.
        if (palette && context.presentationItem && context.presentationItem->hasPaletteItem() && appModel) {
            const PaletteInstanceID instance{palette->id(), palette->displayRecordID()};
            addEntry(
                menu, localizedString("Choose Another Shortcut…"), true, false,
                [model = appModel, instance, id = context.presentationItem->pinnedItem()->id] {
                    // Editing is requested for the same palette instance that the picker request
                    // names, and before it. The random identifier makes each choice of the entry a
                    // new request, even for the same item.
                    model->requestEditing(instance);
                    model->shortcuts().setShortcutPickerRequest(ShortcutPickerRequest{Uuid::random(), instance, id});
                });
        }
        return;
    case MenuEntry::unminimizeAllApplicationWindows:
        if (const RunningApplicationDescriptor* application = runningApplication(context);
            application && palette && appModel) {
            // The entry stays visible but disabled for an application without a live process.
            addEntry(menu, localizedString("Unminimize All Windows"), application->hasLiveProcess, false,
                     [model = appModel, descriptor = *application,
                      instance = PaletteInstanceID{palette->id(), palette->displayRecordID()}] {
                         model->unminimizeAllApplicationWindows(descriptor, instance);
                     });
        }
        return;
    case MenuEntry::keepRunningApplication:
        // A cell with a resolved item behind it is already kept in the palette, so the entry is
        // meant for the others. Without a bundle URL it is disabled.
        if (const RunningApplicationDescriptor* application = runningApplication(context);
            application && !context.presentationItem->resolvedItem() && appModel) {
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
            // Conversion makes sense only if the palette shows running applications and this cell
            // is among its ordered ones. In other cases the cell would not stay, so the plain
            // removal entry takes its place.
            if (!palette->configuration().includesRunningApplications || !isOrderedCell(*palette, cell) || !appModel) {
                appendRemoval(menu, context);
                return;
            }
            const Uuid pinnedID = cell.pinnedItem()->id;
            // The entry is enabled only if the palette can produce a configuration for the
            // conversion. No position is given, so the application becomes a running one without a
            // fixed place.
            addEntry(menu, "Don’t Keep in Palette",
                     palette->configurationConvertingApplicationItem(pinnedID, std::nullopt).has_value(), false,
                     [model = appModel, palette, pinnedID] {
                         convertApplicationItemToRunningApplication(*model, *palette, pinnedID, std::nullopt);
                     });
        }
        return;
    case MenuEntry::applicationPosition:
        if (palette && context.presentationItem) {
            // The claim key is what positions are stored under; a cell without one gets no
            // Position submenu.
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
            if (const std::optional<std::string> claimKey = context.presentationItem->effectiveApplicationClaimKey()) {
                // Setting an empty position for the claim key is what removes the saved
                // application; there is no pinned item to delete.
                addEntry(menu, "Remove Item", true, false,
                         [palette, key = *claimKey] { palette->setApplicationPosition(std::nullopt, key); });
            }
        }
        return;
    case MenuEntry::replaceItem:
        // isEditing is true only with a palette model, so the handler can use the captured palette
        // without a test of its own.
        if (isEditing(context)) {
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
                         editPaletteConfiguration(*model, *palette, [](PaletteConfiguration& configuration) {
                             // The flag is inverted as it stands when the entry is chosen, not as
                             // it was when the menu opened.
                             configuration.appearance.magnificationEnabled =
                                 !configuration.appearance.magnificationEnabled;
                         });
                     });
        }
        return;
    case MenuEntry::editPalette:
        if (palette && appModel) {
            // The entry is dropped only when its result is already on screen: plain editing with
            // the editor open on this display. In another editing mode, or with the editor closed,
            // it is still offered.
            const bool plainEditing =
                palette->editingMode() && palette->editingMode()->kind == EditingMode::Kind::plain;
            if (plainEditing && appModel->client()->isPalettesEditorOpen(palette->displayRecordID())) {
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

void ItemContextMenuBuilder::appendRemoval(platform::Menu& menu, const MenuContext& context) const {
    // A cell without an item, such as a running application that is not pinned, has no identifier
    // and gets no entry. This method serves the removal entry itself and the fallback for a pinned
    // running application.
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
    // No callback means the entry is absent; with one it is always present, though disabled
    // outside edit mode and while the identity is pending.
    if (!context.customizeItem) {
        return;
    }
    const std::optional<PalettePresentationItem> cell = menuCell(context);
    const bool enabled = isEditing(context) && cell && !isPendingIdentity(*cell);
    addEntry(menu, localizedString("Customize Item…"), enabled, false, context.customizeItem);
}

void ItemContextMenuBuilder::appendSquircleJailbreak(platform::Menu& menu, const MenuContext& context) const {
    // The inexpensive conditions come first, so the store and the candidate callback are reached
    // only for a cell that could get the entry.
    if (!isEditing(context) || !context.customizeItem || !appModel || !squircleJailbreakCandidate) {
        return;
    }
    const std::optional<PalettePresentationItem> cell = menuCell(context);
    if (!cell || !cell->applicationURL()) {
        return;
    }
    std::optional<ItemCustomizationTarget> target;
    // A target already attached to the cell is preferred. One is made only when there is none and
    // the identity is no longer pending, as a pending identity could lead to the wrong target.
    if (cell->customizationTarget) {
        target = *cell->customizationTarget;
    } else if (!isPendingIdentity(*cell)) {
        target = cell->makeCustomizationTarget(context.paletteID, linkReads());
    }
    if (!target) {
        return;
    }
    const std::optional<ItemCustomization> stored = appModel->store().findItemCustomization(*target);
    // A customization that already brings its own icon rules the entry out; one that changes other
    // things does not.
    if (stored && !stored->iconReferences().empty()) {
        return;
    }
    // An empty answer means that the cell is no candidate. A given one is captured, so the request
    // uses the candidate found when the menu was built.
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
    // The bundle identifier comes from whichever form the context has: a running application, a
    // saved one, or the resolved item of a file cell. The setting is stored by that identifier, so
    // without it there is nothing to switch and no entry.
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
    const bool hidden = context.palette->configuration().hidesNotificationBadges(*bundleIdentifier);
    addEntry(menu, localizedString(hidden ? "Show Notification Badges" : "Hide Notification Badges"), true, false,
             [model = appModel, palette = context.palette, identifier = *bundleIdentifier, hidden] {
                 // `hidden` is captured from when the menu was built, so the choice does what its
                 // title says even if the setting has changed since. With "Show Notification
                 // Badges" on screen, hidden is true and the setting becomes false.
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
                 // The palette is looked up when the entry is chosen, not captured, so nothing
                 // happens if it has gone in the meantime.
                 const std::shared_ptr<PaletteModel> found = model->paletteModel(paletteID, display);
                 if (!found) {
                     return;
                 }
                 // `display` may be empty, so the second lookup uses the display of the model that
                 // was found. That model enters edit mode before the editor is requested.
                 if (const std::shared_ptr<PaletteModel> own =
                         model->paletteModel(paletteID, found->displayRecordID())) {
                     model->beginEditingPalette(*own);
                     model->requestEditPalette(paletteID, own->displayRecordID());
                 }
                 // The removal buttons are shown last, once editing has begun, and they appear
                 // even if the second lookup finds nothing.
                 found->showItemRemovalButtons();
             });
}

// The submenus of items (View Contents As, Folder Icon State, Position) and the entries of
// application cells (click actions, Quit, background Open and Stop, Reveal in Finder, Copy Path).

namespace {

// The stored folder or volume item of a palette; none when either is gone.
std::optional<PaletteItem> storedFolderItem(const ZelmarStore& store, const Uuid& paletteID, const Uuid& itemID,
                                            bool foldersOnly) {
    // The store is read instead of the cell's resolved item, so the check marks built from the
    // result follow the stored settings.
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
    // A folder always passes and a volume only if `foldersOnly` is false. A volume asked for by
    // the icon submenu therefore gives no item, while the contents submenu accepts it.
    if (!folder && (foldersOnly || item->kind != PaletteItemKind::volume)) {
        return std::nullopt;
    }
    // Returned by value, because the palette copy it lies in ends with this function.
    return *item;
}

} // namespace

void ItemContextMenuBuilder::addFolderContentsStyleSubmenu(platform::Menu& menu, const Uuid& itemID,
                                                           const Uuid& paletteID) const {
    if (!appModel) {
        return;
    }
    const std::optional<PaletteItem> item = storedFolderItem(appModel->store(), paletteID, itemID, false);
    // An item deleted from the store, or one of another kind, gets no submenu.
    if (!item) {
        return;
    }
    // The item's own style wins and the palette's style is the fallback. The second lookup can be
    // dereferenced because storedFolderItem has just found the same palette.
    const FolderContentsStyle current =
        item->folderContentsStyle.value_or(appModel->store().palette(paletteID)->folderContentsStyle);
    platform::Menu& submenu = addSubmenu(menu, localizedString("View Contents As"));
    for (const auto& [style, title] :
         {std::pair{FolderContentsStyle::list, "List"}, std::pair{FolderContentsStyle::icons, "Icon"}}) {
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
    const Uuid itemID = resolved.item->id;
    // Passing true restricts the lookup to folders, so a volume gets no icon submenu.
    const std::optional<PaletteItem> item = storedFolderItem(appModel->store(), paletteID, itemID, true);
    if (!item) {
        return;
    }
    const std::optional<ItemCustomization> customization =
        appModel->store().findItemCustomization(ItemCustomizationTarget::paletteItem(paletteID, itemID));
    // The custom icon may come from the stored customization or from the folder itself in the
    // Finder. The second check is an optional callback and is reached only if the first finds no
    // icon.
    const bool customIcon = (customization && !customization->iconReferences().empty()) ||
                            (hasCustomFinderFolderIcon && hasCustomFinderFolderIcon(resolved));
    platform::Menu& submenu = addSubmenu(menu, localizedString("Folder Icon State"));
    if (customIcon) {
        // The submenu then holds just this disabled line, which tells why no style can be chosen.
        // Its handler is empty since the entry cannot be picked.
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
    // Builds the entry for one click action. The descriptor is captured by value, because the
    // reference passed in leads into the menu context.
    if (!appModel) {
        return;
    }
    addEntry(menu, localizedString(title(action)), true, false, [model = appModel, action, descriptor] {
        // The live application is looked up when the entry is chosen, since the process may have
        // ended or been replaced while the menu was open.
        const platform::RunningApplicationRef application =
            model->runningApplicationMonitor().liveApplication(descriptor);
        // The activation is noted as handled before the action runs, so the note is already in
        // place if the action activates the application.
        model->noteAppActivationHandled();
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
    // The title depends on the action, but the handler passes the action value itself on, so the
    // label does not influence which termination is carried out.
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
        // Stopping needs more than opening: a serial number, a file URL for the bundle and
        // operations that support termination. A descriptor that has a bundle URL but no serial
        // number can thus be opened and not stopped.
        const bool enabled = descriptor.id.applicationSerialNumber.has_value() && descriptor.bundleURL &&
                             descriptor.bundleURL->isFileURL() &&
                             appModel->runningApplicationActions().operations().supportsTermination;
        addEntry(menu, localizedString("Stop Running in Background"), enabled, false, [model = appModel, descriptor] {
            model->runningApplicationActions().stopBackgroundApplication(descriptor);
        });
        return;
    }
    addEntry(menu, localizedString("Open"), descriptor.bundleURL.has_value(), false, [model = appModel, descriptor] {
        model->runningApplicationActions().openBackgroundApplication(descriptor);
    });
}

void ItemContextMenuBuilder::addApplicationPositionSubmenu(platform::Menu& menu, const PalettePresentationItem& cell,
                                                           const std::string& claimKey,
                                                           const std::shared_ptr<PaletteModel>& palette) const {
    const ApplicationCustomizationOverride::Kind identity = cell.customApplicationIdentifier().kind;
    // A position can be set only for an application that can be named, either by a claim key on
    // the cell or by a resolved identity. Otherwise the whole submenu is shown disabled.
    const bool enabled = cell.applicationClaimKey || identity == ApplicationCustomizationOverride::Kind::resolved;
    const bool pinned = cell.hasPaletteItem();
    std::optional<std::int64_t> fixed;
    // A pinned cell has no fixed position to look up, so it is always shown as Automatic.
    if (!pinned) {
        fixed = ApplicationGroupingIdentifier::fixedPosition(claimKey,
                                                             palette->configuration().runningApplicationPositions);
    }
    const bool automatic = !fixed;
    std::vector<PalettePresentationItem> ordered = palette->orderedPresentationItems();
    // Handoff cells do not count as places, so they are removed before the index and the total are
    // worked out.
    std::erase_if(ordered, [](const PalettePresentationItem& other) { return other.isHandoff(); });
    const auto found = std::find_if(ordered.begin(), ordered.end(),
                                    [&](const PalettePresentationItem& other) { return other.id == cell.id; });
    // A cell that is not found is treated as the first. Together with the minimum count of 1 this
    // gives usable numbers for an empty palette: 1 from the start and -1 from the end.
    const std::int64_t index = found == ordered.end() ? 0 : found - ordered.begin();
    const std::int64_t count = std::max<std::int64_t>(static_cast<std::int64_t>(ordered.size()), 1);
    // Positions count from 1 at the start and from -1 at the end. For the second of five cells the
    // index is 1, so before clamping fromStart is 2 and fromEnd is -(5 - 1) = -4; the last cell
    // would have 5 and -1.
    const std::int64_t fromStart = clampedApplicationPosition(std::min(index + 1, count), claimKey);
    const std::int64_t fromEnd =
        clampedApplicationPosition(-(count - std::clamp<std::int64_t>(index, 0, count - 1)), claimKey);
    // Custom keeps an existing fixed position, and otherwise holds the application at the place
    // where it is now, counted from the start.
    const std::int64_t current = fixed.value_or(fromStart);
    const bool horizontal = isHorizontal(palette->configuration().edge);

    platform::Menu& submenu = addSubmenu(menu, "Position");
    // Choosing Automatic clears the fixed position by passing an empty one.
    addEntry(submenu, "Automatic", enabled, automatic,
             [palette, cell] { palette->setFixedApplicationPosition(std::nullopt, cell); });
    submenu.addItem(platform::MenuItem::separator());
    // A pinned application is placed by its item: holding it at a place turns it into a running
    // application there.
    addEntry(submenu, "Custom", enabled, !automatic, [model = appModel, palette, cell, current, pinned] {
        // The pinned case needs the model to reach item editing, whereas an unpinned application
        // is placed by the palette alone.
        if (pinned && model) {
            convertApplicationItemToRunningApplication(*model, *palette, cell.pinnedItem()->id, current);
        } else if (!pinned) {
            palette->setFixedApplicationPosition(current, cell);
        }
    });
    // The sign of the fixed position tells which end it counts from. Both values name the place
    // the cell has now, so switching ends changes what it is counted from and not where it stands.
    // `*fixed` is read only after `!automatic` has shown that there is a value.
    addEntry(submenu, horizontal ? "from Left" : "from Top", enabled && !automatic, !automatic && *fixed > 0,
             [palette, cell, fromStart] { palette->setFixedApplicationPosition(fromStart, cell); })
        .indentationLevel = 1;
    addEntry(submenu, horizontal ? "from Right" : "from Bottom", enabled && !automatic, !automatic && *fixed < 0,
             [palette, cell, fromEnd] { palette->setFixedApplicationPosition(fromEnd, cell); })
        .indentationLevel = 1;
}

void ItemContextMenuBuilder::addApplicationFileCommandEntry(ApplicationFileCommand command, platform::Menu& menu,
                                                            const std::optional<PalettePresentationItem>& cell) const {
    if (!appModel) {
        return;
    }
    const std::optional<Url> url = cell ? cell->applicationURL() : std::nullopt;
    const bool reveal = command == ApplicationFileCommand::revealInFinder;
    // Without a URL the entry is shown disabled, and the handler tests for it again before using
    // it.
    addEntry(menu, reveal ? "Reveal in Finder" : "Copy Path", url.has_value(), false, [model = appModel, url, reveal] {
        if (!url) {
            return;
        }
        const ItemInteractionRouter& router = model->router();
        if (!reveal) {
            // The file operations are optional functions, so each is tested before it is called.
            if (router.fileOperations.setPasteboardString) {
                router.fileOperations.setPasteboardString(url->path());
            }
            return;
        }
        // Revealing touches the file itself and so runs inside the access scope; copying the path
        // uses only the text and needs none.
        router.access.whileAccessing(*url, [&] {
            if (router.fileOperations.revealInFinder) {
                router.fileOperations.revealInFinder({*url});
            }
        });
    });
}

// The palette's own settings in item context menus: Visibility, Layer, Anchor and Material, each
// changed through the palette configuration edit of the display the menu opened on.

void ItemContextMenuBuilder::addPaletteVisibilitySubmenu(platform::Menu& menu,
                                                         const std::shared_ptr<PaletteModel>& palette) const {
    if (!appModel) {
        return;
    }
    const PalettePresentation& presentation = appModel->palettePresentation();
    // A Dock conflict and the global auto-hidden mode decide by themselves; full-screen content
    // only shows auto-hide while the choice stays open.
    const bool forcedByState = palette->activeDockConflictBehavior() == PaletteDockConflictBehavior::autoHide ||
                               presentation.mode() == PalettePresentationMode::autoHidden;
    const bool forcedByFullScreen =
        presentation.fullScreenDisplayRecordIDs().contains(palette->displayRecordID()) &&
        appModel->store().global().fullScreenBehavior == GlobalSettings::FullScreenBehavior::autoHide;
    // The check mark shows the behaviour in effect, not the stored value. With Show stored, a
    // full-screen display and auto-hide set for full screen, Auto-Hide is marked, yet both entries
    // can still be chosen.
    const PaletteVisibility shown =
        forcedByState || forcedByFullScreen ? PaletteVisibility::autoHide : palette->configuration().visibility;
    platform::Menu& submenu = addSubmenu(menu, "Visibility");
    for (const auto& [visibility, title] :
         {std::pair{PaletteVisibility::show, "Show"}, std::pair{PaletteVisibility::autoHide, "Auto-Hide"}}) {
        addEntry(submenu, title, !forcedByState, visibility == shown, [model = appModel, palette, visibility] {
            // The inner lambda may capture by reference because editPaletteConfiguration calls it
            // before it returns.
            editPaletteConfiguration(
                *model, *palette, [&](PaletteConfiguration& configuration) { configuration.visibility = visibility; });
        });
    }
}

void ItemContextMenuBuilder::addPaletteLayerSubmenu(platform::Menu& menu,
                                                    const std::shared_ptr<PaletteModel>& palette) const {
    if (!appModel) {
        return;
    }
    platform::Menu& submenu = addSubmenu(menu, "Layer");
    for (const auto& [layer, title] :
         {std::pair{PaletteLayer::floating, "Floating"}, std::pair{PaletteLayer::normal, "Normal"},
          std::pair{PaletteLayer::autoRaise, "Auto-Raise"}}) {
        // The mark is taken from the stored layer when the menu is built; choosing the marked
        // entry again writes the same value.
        addEntry(submenu, title, true, layer == palette->configuration().layer, [model = appModel, palette, layer] {
            editPaletteConfiguration(*model, *palette,
                                     [&](PaletteConfiguration& configuration) { configuration.layer = layer; });
        });
    }
}

void ItemContextMenuBuilder::addPaletteAnchorSubmenu(platform::Menu& menu,
                                                     const std::shared_ptr<PaletteModel>& palette) const {
    if (!appModel) {
        return;
    }
    // The palette's edge changes only the labels. A palette along a vertical edge with the start
    // anchor marks "Top", and if it moves to a horizontal edge the same stored value reads "Left".
    const bool horizontal = isHorizontal(palette->configuration().edge);
    platform::Menu& submenu = addSubmenu(menu, "Anchor");
    // The stored anchor says which end of the palette stays in place as it grows: the start is the
    // left or top end.
    for (const auto& [anchor, title] : {std::pair{PaletteGrowthAnchor::start, horizontal ? "Left" : "Top"},
                                        std::pair{PaletteGrowthAnchor::end, horizontal ? "Right" : "Bottom"},
                                        std::pair{PaletteGrowthAnchor::center, "Center"}}) {
        addEntry(submenu, localizedString(title), true, anchor == palette->configuration().anchor,
                 [model = appModel, palette, anchor] {
                     // Only the anchor is touched in the copied configuration, so other settings
                     // changed while the menu was open are kept.
                     editPaletteConfiguration(
                         *model, *palette, [&](PaletteConfiguration& configuration) { configuration.anchor = anchor; });
                 });
    }
}

void ItemContextMenuBuilder::addPaletteMaterialSubmenu(platform::Menu& menu,
                                                       const std::shared_ptr<PaletteModel>& palette) const {
    if (!appModel) {
        return;
    }
    platform::Menu& submenu = addSubmenu(menu, "Material");
    // Read once before the loops, so that all groups are compared with the same material.
    const PaletteMaterial current = palette->configuration().appearance.material;
    for (std::size_t group = 0; group < kPaletteMaterialMenuGroups.size(); ++group) {
        // A separator goes between groups and not before the first, since submenus are not tidied
        // by buildMenu.
        if (group > 0) {
            submenu.addItem(platform::MenuItem::separator());
        }
        for (const PaletteMaterialTitle& entry : kPaletteMaterialMenuGroups[group]) {
            // The title and the value come from the same table row, so the mark lands on the row
            // whose material equals the current one. A material missing from the table leaves the
            // submenu without a mark.
            addEntry(submenu, entry.title, true, entry.material == current,
                     [model = appModel, palette, material = entry.material] {
                         editPaletteConfiguration(*model, *palette, [&](PaletteConfiguration& configuration) {
                             configuration.appearance.material = material;
                         });
                     });
        }
    }
}

} // namespace zelmar
