#pragma once

// ApplicationMenu: the main menu's application menu: the About command, "Restore Palette
// Visibility" and a separator while palettes are hidden or auto-hidden, "Settings…", "Palettes…",
// then the Quit command; help stands in the main menu's Help menu. Its items are rebuilt each time
// it opens, so the restore command follows the presentation mode of that moment.
// Main thread only; it is the menu's delegate, so it outlives every presentation of its menu.

#include "app/core/identity/application_description.h"

#include "platform/ui/menu.h"

#include <functional>
#include <memory>

namespace zelmar::app {

class ApplicationMenu final : public platform::MenuDelegate {
public:
    struct Actions {
        std::function<void()> about;
        std::function<void()> restorePaletteVisibility;
        std::function<void()> settings;
        std::function<void()> palettes;
        std::function<void()> quit;
        std::function<void()> help;
    };

    ApplicationMenu(ProductIdentity product, std::function<PalettePresentationMode()> mode, Actions actions);
    ~ApplicationMenu() override;
    ApplicationMenu(const ApplicationMenu&) = delete;
    ApplicationMenu& operator=(const ApplicationMenu&) = delete;

    const std::shared_ptr<platform::Menu>& menu() const { return menu_; }
    void rebuild();

    void menuNeedsUpdate(platform::Menu&) override { rebuild(); }

    // What choosing `command` does, in the menu or by its key equivalent.
    std::function<void()> action(ApplicationCommand command) const;

private:
    ProductIdentity product_;
    std::function<PalettePresentationMode()> mode_;
    Actions actions_;
    std::shared_ptr<platform::Menu> menu_ = std::make_shared<platform::Menu>("Zelmar Vek");
};

} // namespace zelmar::app
