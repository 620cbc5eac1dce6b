#include "central/menus/item_context_menu_builder.h"

#include "central/requests/editing_item_store_access.h"

#include "items/interaction/context_menu_separators.h"
#include "platform/windows/input_event.h"
#include "store/zelmar_store.h"

#include <algorithm>

namespace zelmar {

namespace {

ItemMenuCellKind cellKind(const PalettePresentationItem& cell) {
    struct Kind {
        ItemMenuCellKind operator()(const PalettePresentationItem::File&) const { return ItemMenuCellKind::file; }
        ItemMenuCellKind operator()(const PalettePresentationItem::Divider&) const { return ItemMenuCellKind::divider; }
        ItemMenuCellKind operator()(const PalettePresentationItem::Spacer& spacer) const {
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
    return std::visit(Kind{}, cell.content.value());
}

MenuEntryRole roleOf(const std::shared_ptr<platform::MenuItem>& item) {
    return item->isSeparator()       ? MenuEntryRole::separator
           : item->isSectionHeader() ? MenuEntryRole::sectionHeader
                                     : MenuEntryRole::item;
}

} // namespace

bool isOrderedCell(const PaletteModel& palette, const PalettePresentationItem& cell) {
    const auto ordered = palette.orderedPresentationItems();
    return std::any_of(ordered.begin(), ordered.end(),
                       [&](const PalettePresentationItem& other) { return other.id == cell.id; });
}

bool convertApplicationItemToRunningApplication(ZelmarModel& appModel, PaletteModel& palette, const Uuid& itemID,
                                                std::optional<std::int64_t> position) {
    ItemEditing* editing = appModel.itemEditing();
    if (!editing) {
        return false;
    }
    EditingItemStoreAccess itemStore(*editing);
    return palette.convertApplicationItemToRunningApplication(itemID, position, itemStore);
}

std::shared_ptr<PaletteModel> ItemContextMenuBuilder::paletteModel(const Uuid& paletteID) const {
    return appModel ? appModel->paletteModel(paletteID, displayRecordID) : nullptr;
}

ItemMenuFacts ItemContextMenuBuilder::facts(const PalettePresentationItem& cell, PaletteModel* palette,
                                            std::uint64_t modifierFlags) const {
    ItemMenuFacts f;
    f.kind = cellKind(cell);
    f.hasPaletteModel = palette != nullptr;
    f.option = (modifierFlags & platform::ModifierFlags::option) != 0;
    if (palette) {
        const PaletteConfiguration& configuration = palette->configuration();
        f.editing = palette->isEditing();
        f.includesPaletteSettings = configuration.itemContextMenuIncludesPaletteSettings;
        f.removalOutsideEditMode = configuration.itemContextMenuIncludesRemoveOutsideEditMode;
        f.showsNotificationBadges = configuration.showsRunningApplicationNotificationBadges;
        f.hidesKeepInPaletteEntry = configuration.hideKeepInPaletteContextMenuItem;
        // A cell with a pinned item behind it must also be one the palette can position: one it
        // could not convert to a running application would offer a Position that does nothing.
        f.showsApplicationPosition = configuration.includesRunningApplications &&
                                     (!cell.hasPaletteItem() || palette->offersPinnedApplicationPositions(cell)) &&
                                     isOrderedCell(*palette, cell);
    }
    if (f.kind == ItemMenuCellKind::trash && appModel) {
        f.canOpenTrash = appModel->canPerformTrashAction(false, cell);
        f.canEmptyTrash = appModel->canPerformTrashAction(true, cell);
    }
    if (const ResolvedItem* resolved = cell.resolvedItem(); resolved && f.kind == ItemMenuCellKind::file) {
        f.isVolume = resolved->item->kind == PaletteItemKind::volume;
        f.isMountedVolume = f.isVolume && (resolved->status == ResolvedState::Status::resolved ||
                                           resolved->status == ResolvedState::Status::authorizationRequired);
        f.isApplicationBundle =
            resolved->item->kind == PaletteItemKind::app && resolved->applicationBundleIdentifier.has_value();
    }
    f.includesQuitApplicationAction = includesQuitApplicationAction;
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value())) {
        const RunningApplicationDescriptor& descriptor = running->application.value();
        f.runsInBackground = descriptor.isRunningInBackground;
        f.hasLiveProcess = descriptor.hasLiveProcess;
        f.hasBundleIdentifier = descriptor.id.bundleIdentifier.has_value();
        if (appModel && descriptor.hasLiveProcess && descriptor.id.processIdentifier > 0) {
            const RunningApplicationOperations& operations = appModel->runningApplicationActions().operations();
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
    if (const auto* file = std::get_if<PalettePresentationItem::File>(&cell.content.value())) {
        context.resolvedItem = file->resolved;
    } else {
        context.presentationItem = cell;
    }
    if (cell.isHandoff()) {
        const bool pending = cell.customApplicationIdentifier().kind == ApplicationCustomizationOverride::Kind::pending;
        const bool hasTarget = !pending && cell.makeCustomizationTarget(paletteID).has_value();
        if (!hasTarget) {
            context.customizeItem = nullptr;
        }
    }
    return buildMenu(itemContextMenuContent(facts(cell, palette.get(), modifierFlags)), context);
}

std::shared_ptr<platform::Menu> ItemContextMenuBuilder::makePaletteMenu(const Uuid& paletteID) const {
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
        appendEntries(content, *menu, context);
    }
    const std::vector<std::shared_ptr<platform::MenuItem>> kept = removeRedundantSeparators(menu->items(), roleOf);
    menu->removeAllItems();
    for (const std::shared_ptr<platform::MenuItem>& item : kept) {
        menu->addItem(item);
    }
    return menu;
}

platform::MenuItem& ItemContextMenuBuilder::addEntry(platform::Menu& menu, std::string title, bool enabled, bool marked,
                                                     std::function<void()> handler) const {
    Executor* executor = appModel ? &appModel->mainExecutor() : nullptr;
    // The menu runs a chosen item's action as soon as it has closed, still inside the pop-up call of
    // the view that opened it; the handler waits for the next turn, when that view is done.
    auto action = [executor, handler = std::move(handler)] {
        if (executor && handler) {
            executor->post(handler);
        }
    };
    platform::MenuItem& item = menu.addItem(platform::MenuItem::make(std::move(title), std::move(action)));
    item.enabled = enabled;
    item.state = marked ? platform::MenuItemState::on : platform::MenuItemState::off;
    return item;
}

platform::Menu& ItemContextMenuBuilder::addSubmenu(platform::Menu& menu, std::string title) const {
    auto submenu = std::make_shared<platform::Menu>(title);
    platform::MenuItem& parent = menu.addItem(platform::MenuItem::make(std::move(title)));
    parent.submenu = submenu;
    return *submenu;
}

void editPaletteConfiguration(ZelmarModel& appModel, PaletteModel& palette,
                              const std::function<void(PaletteConfiguration&)>& change) {
    PaletteConfiguration edited = palette.configuration();
    change(edited);
    const Uuid paletteID = palette.id();
    const bool kept = appModel.store().hasPaletteInstance(paletteID, palette.displayRecordID());
    palette.setConfiguration(std::move(edited));
    if (!kept) {
        appModel.reloadStoredPaletteConfiguration(paletteID);
    }
}

} // namespace zelmar
