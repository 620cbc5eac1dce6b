// The palette's own settings in item context menus: Visibility, Layer, Anchor and Material, each
// changed through the palette configuration edit of the display the menu opened on.

#include "central/menus/item_context_menu_builder.h"

#include "foundation/text/localized_strings.h"
#include "store/zelmar_store.h"

#include <array>

namespace zelmar {

// The check mark shows the visibility in effect, which can differ from the stored one. While the
// palette is forced to hide, Auto-Hide is checked whatever the configuration says. The stored
// value is left alone, so the user's choice shows again once the force ends.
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
    // Both parts must hold: this palette's display is showing full-screen content, and the global
    // setting asks for auto-hide there. This flag moves the check mark but does not disable the
    // entries. With show stored, the mark sits on Auto-Hide, yet picking either entry still writes
    // the configuration.
    const bool forcedByFullScreen =
        presentation.fullScreenDisplayRecordIDs().contains(palette->displayRecordID()) &&
        appModel->store().global().fullScreenBehavior == GlobalSettings::FullScreenBehavior::autoHide;
    const PaletteVisibility shown =
        forcedByState || forcedByFullScreen ? PaletteVisibility::autoHide : palette->configuration().visibility;
    platform::Menu& submenu = addSubmenu(menu, "Visibility");
    for (const auto& [visibility, title] :
         {std::pair{PaletteVisibility::show, "Show"}, std::pair{PaletteVisibility::autoHide, "Auto-Hide"}}) {
        // The action runs after this method has returned, so it captures copies and not the
        // builder. Copying the shared pointer keeps the palette model alive as long as the menu
        // entry holds its action.
        addEntry(submenu, title, !forcedByState, visibility == shown, [model = appModel, palette, visibility] {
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
        // Nothing overrides the layer, so the entries stay enabled and the check mark is the
        // stored value, read while the menu is built.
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
    // Just the labels depend on the edge. The stored value is start, end or center, so a palette
    // anchored at its start reads Left on a horizontal edge and Top on a vertical one without any
    // change to its configuration.
    const bool horizontal = isHorizontal(palette->configuration().edge);
    platform::Menu& submenu = addSubmenu(menu, "Anchor");
    // The stored anchor says which end of the palette stays in place as it grows: the start is the
    // left or top end.
    for (const auto& [anchor, title] : {std::pair{PaletteGrowthAnchor::start, horizontal ? "Left" : "Top"},
                                        std::pair{PaletteGrowthAnchor::end, horizontal ? "Right" : "Bottom"},
                                        std::pair{PaletteGrowthAnchor::center, "Center"}}) {
        addEntry(submenu, localizedString(title), true, anchor == palette->configuration().anchor,
                 [model = appModel, palette, anchor] {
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
    const PaletteMaterial current = palette->configuration().appearance.material;
    for (std::size_t group = 0; group < kPaletteMaterialMenuGroups.size(); ++group) {
        // The separator goes in front of the second and later groups, so the submenu neither
        // begins nor ends with one. Three groups would give two separators.
        if (group > 0) {
            submenu.addItem(platform::MenuItem::separator());
        }
        for (const PaletteMaterialTitle& entry : kPaletteMaterialMenuGroups[group]) {
            // The material is captured by value because entry is a loop reference, while the
            // action runs long after the loop.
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
