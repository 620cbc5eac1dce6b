/*
 * Fills a menu from the updater state and presentation that `sources_` reports at each `rebuild`,
 * with callbacks from `actions_`. Restoring the palettes is the one command handled here, directly
 * on the presentation.
 */
#include "app/core/menu_bar/zelmar_menu.h"

#include "foundation/text/localized_strings.h"

namespace zelmar::app {

ZelmarMenu::ZelmarMenu(ProductIdentity product, Sources sources, Actions actions)
    : product_(std::move(product)), sources_(std::move(sources)), actions_(std::move(actions)) {
    menu_->setDelegate(this);
    rebuild();
}

ZelmarMenu::~ZelmarMenu() {
    menu_->setDelegate(nullptr);
}

void ZelmarMenu::rebuild() {
    menu_->removeAllItems();
    menu_->addItem(platform::MenuItem::make(aboutTitle(product_), actions_.about));

    // Without an updater source the command is built from a default state, so the item is present
    // either way.
    const settings::CheckForUpdatesCommand update =
        settings::checkForUpdatesCommand(sources_.updater ? sources_.updater() : settings::UpdaterCommandState{});
    platform::MenuItem& updateItem = menu_->addItem(platform::MenuItem::make(update.title, actions_.checkForUpdates));
    updateItem.enabled = update.enabled;
    updateItem.toolTip = update.toolTip;
    menu_->addItem(platform::MenuItem::separator());

    const PalettePresentation* presentation = sources_.presentation ? sources_.presentation() : nullptr;
    // The separator is added together with the command: in normal mode the menu has 8 entries,
    // otherwise 10, with no doubled separator.
    if (presentation && presentation->mode() != PalettePresentationMode::normal) {
        // The callback holds a bare `this`, so this object must outlive any use of the item.
        menu_->addItem(platform::MenuItem::make(localizedString("Restore Palette Visibility"),
                                                [this] { restorePaletteVisibility(); }));
        menu_->addItem(platform::MenuItem::separator());
    }
    menu_->addItem(platform::MenuItem::make(localizedString("Settings…"), actions_.settings));
    menu_->addItem(platform::MenuItem::make(localizedString("Palettes…"), actions_.palettes));
    menu_->addItem(platform::MenuItem::make(localizedString("Help"), actions_.help));
    menu_->addItem(platform::MenuItem::separator());
    menu_->addItem(platform::MenuItem::make(localizedString("Quit"), actions_.quit));
}

// Asks for the presentation again instead of keeping the one seen by `rebuild`, since it may have
// been replaced, or be back to normal, by the time the item is chosen.
void ZelmarMenu::restorePaletteVisibility() {
    PalettePresentation* presentation = sources_.presentation ? sources_.presentation() : nullptr;
    if (presentation && presentation->mode() != PalettePresentationMode::normal) {
        presentation->setMode(PalettePresentationMode::normal);
    }
}

} // namespace zelmar::app
