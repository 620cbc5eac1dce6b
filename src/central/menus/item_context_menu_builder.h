#pragma once

// ItemContextMenuBuilder: the context menu of one palette cell, or of the palette itself, made
// fresh for every request. The entries are composed as a list first (itemContextMenuContent), then
// each is turned into menu items; an entry that does not apply to the cell adds nothing, and the
// separators are tidied at the end.
//
// - Every choosable entry runs its handler on the main executor after the menu has closed, never
//   inside the menu's tracking, so a handler may change or close the palette the menu came from.
// - Handlers hold copies of what they act on, taken when the menu was built, and the central model
//   strongly, as long as the menu lives.
// - Palette settings changed from a menu go through `editPaletteConfiguration`.
// Main thread only.

#include "central/zelmar_model.h"
#include "items/interaction/item_context_menu_content.h"
#include "model/customization/squircle_jailbreak_candidate.h"
#include "platform/ui/menu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class ItemContextMenuBuilder {
public:
    // What every entry of one menu is built for: a file cell sets `resolvedItem`, every other cell
    // `presentationItem`; the palette's own menu sets neither.
    struct MenuContext {
        std::shared_ptr<PaletteModel> palette;
        Uuid paletteID;
        std::optional<ResolvedItem> resolvedItem;
        std::optional<PalettePresentationItem> presentationItem;
        // The caller's request to open the customization popover for this cell.
        std::function<void()> customizeItem;
    };

    std::shared_ptr<ZelmarModel> appModel;
    std::function<bool(const ResolvedItem&)> hasCustomFinderFolderIcon;
    std::function<std::optional<SquircleJailbreakCandidate>(const PalettePresentationItem&)> squircleJailbreakCandidate;
    bool supportsFolderIconState = true;
    std::optional<Uuid> displayRecordID;
    bool includesQuitApplicationAction = true;

    // Always a menu; it may be empty or hold only headers.
    std::shared_ptr<platform::Menu> makeMenu(const PalettePresentationItem& cell, const Uuid& paletteID,
                                             std::uint64_t modifierFlags, std::function<void()> customizeItem) const;
    // None when the palette has no model on the builder's display record.
    std::shared_ptr<platform::Menu> makePaletteMenu(const Uuid& paletteID) const;

    // Appends the items of one entry of the list.
    void appendEntries(const MenuContent& content, platform::Menu& menu, const MenuContext& context) const;

private:
    std::shared_ptr<PaletteModel> paletteModel(const Uuid& paletteID) const;
    // The central model's link reads; without a central model, reads that resolve no link.
    const SymbolicLinkReads& linkReads() const;
    ItemMenuFacts facts(const PalettePresentationItem& cell, PaletteModel* palette, std::uint64_t modifierFlags) const;
    std::shared_ptr<platform::Menu> buildMenu(const std::vector<MenuContent>& list, const MenuContext& context) const;

    // A choosable entry whose handler runs on the main executor.
    platform::MenuItem& addEntry(platform::Menu& menu, std::string title, bool enabled, bool marked,
                                 std::function<void()> handler) const;
    platform::Menu& addSubmenu(platform::Menu& menu, std::string title) const;

    // Entries of items.
    void appendResolvedItemAction(ResolvedItemContextMenuCommand command, platform::Menu& menu,
                                  const MenuContext& context) const;
    void appendShortcutAction(ShortcutContextMenuCommand command, platform::Menu& menu,
                              const MenuContext& context) const;
    void appendTrashAction(TrashContextMenuCommand command, platform::Menu& menu, const MenuContext& context) const;
    void appendEntry(MenuEntry entry, platform::Menu& menu, const MenuContext& context) const;
    void appendRemoval(platform::Menu& menu, const MenuContext& context) const;
    void appendCustomizeItem(platform::Menu& menu, const MenuContext& context) const;
    void appendSquircleJailbreak(platform::Menu& menu, const MenuContext& context) const;
    void appendNotificationBadgeVisibility(platform::Menu& menu, const MenuContext& context) const;
    void appendRemoveItems(platform::Menu& menu, const MenuContext& context) const;

    // Submenus and application entries.
    void addFolderContentsStyleSubmenu(platform::Menu& menu, const Uuid& itemID, const Uuid& paletteID) const;
    void addFolderIconStyleSubmenu(platform::Menu& menu, const ResolvedItem& item, const Uuid& paletteID) const;
    void addRunningApplicationActionEntry(RunningApplicationClickAction action,
                                          const RunningApplicationDescriptor& descriptor, platform::Menu& menu) const;
    void addTerminationEntry(RunningApplicationTerminationAction action, const RunningApplicationDescriptor& descriptor,
                             platform::Menu& menu) const;
    void addRunningInBackgroundEntry(RunningInBackgroundApplicationAction action,
                                     const RunningApplicationDescriptor& descriptor, platform::Menu& menu) const;
    void addApplicationPositionSubmenu(platform::Menu& menu, const PalettePresentationItem& cell,
                                       const std::string& claimKey, const std::shared_ptr<PaletteModel>& palette) const;
    void addApplicationFileCommandEntry(ApplicationFileCommand command, platform::Menu& menu,
                                        const std::optional<PalettePresentationItem>& cell) const;

    // Palette settings.
    void addPaletteVisibilitySubmenu(platform::Menu& menu, const std::shared_ptr<PaletteModel>& palette) const;
    void addPaletteLayerSubmenu(platform::Menu& menu, const std::shared_ptr<PaletteModel>& palette) const;
    void addPaletteAnchorSubmenu(platform::Menu& menu, const std::shared_ptr<PaletteModel>& palette) const;
    void addPaletteMaterialSubmenu(platform::Menu& menu, const std::shared_ptr<PaletteModel>& palette) const;
};

// Whether the cell is one of the palette's ordered cells (those the palette positions).
bool isOrderedCell(const PaletteModel& palette, const PalettePresentationItem& cell);

// Turns a pinned application item into a running application, held at `position` when one is
// given, with the central model's item editing as the item store; false when nothing changed.
bool convertApplicationItemToRunningApplication(ZelmarModel& appModel, PaletteModel& palette, const Uuid& itemID,
                                                std::optional<std::int64_t> position);

// Changes one palette's configuration as it applies to the palette model's display, and hands the
// change to the store, which keeps it as that display's override or as the palette's own value.
// When the store refuses the change (the palette is gone or no longer shown on that display), the
// palette's models are set back to what is stored, so no menu or view shows a value that was never
// kept.
void editPaletteConfiguration(ZelmarModel& appModel, PaletteModel& palette,
                              const std::function<void(PaletteConfiguration&)>& change);

} // namespace zelmar
