#pragma once

// ZelmarMenu: the menu the menu-bar item opens. Top to bottom: "About <name>", the update command,
// a divider, "Restore Palette Visibility" and a divider while palettes are hidden or auto-hidden,
// "Settings…", "Palettes…", "Help", a divider and "Quit". No entry carries a keyboard shortcut, and
// only the update command has a disabled state of its own.
//
// - It is the menu's delegate and rebuilds its items each time the menu opens, so the restore entry
//   follows the presentation mode and the update command the updater at that moment.
// - Restoring does nothing when the mode has meanwhile become normal, so no observer hears a change.
// Main thread only; it must outlive every presentation of its menu.

#include "app/core/identity/application_description.h"

#include "settings/updates/check_for_updates_command.h"

#include "platform/ui/menu.h"

#include <functional>
#include <memory>

namespace zelmar::app {

class ZelmarMenu final : public platform::MenuDelegate {
public:
    struct Actions {
        std::function<void()> about;
        std::function<void()> checkForUpdates;
        std::function<void()> settings;
        std::function<void()> palettes;
        std::function<void()> help;
        std::function<void()> quit;
    };

    struct Sources {
        std::function<PalettePresentation*()> presentation;
        std::function<settings::UpdaterCommandState()> updater;
    };

    ZelmarMenu(ProductIdentity product, Sources sources, Actions actions);
    ~ZelmarMenu() override;
    ZelmarMenu(const ZelmarMenu&) = delete;
    ZelmarMenu& operator=(const ZelmarMenu&) = delete;

    const std::shared_ptr<platform::Menu>& menu() const { return menu_; }
    void rebuild();
    void restorePaletteVisibility();

    void menuNeedsUpdate(platform::Menu&) override { rebuild(); }

private:
    ProductIdentity product_;
    Sources sources_;
    Actions actions_;
    std::shared_ptr<platform::Menu> menu_ = std::make_shared<platform::Menu>("Zelmar Vek");
};

} // namespace zelmar::app
