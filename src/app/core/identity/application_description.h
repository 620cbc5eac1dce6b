#pragma once

// The application description: the two scene windows' titles, the application's menu commands in
// place of the standard ones, the help link, and the menu-bar item's installation for the current
// application controller. The delegate and the settings views call these; the window toolkit shows
// what they describe.
// Main thread only.

#include "app/core/identity/product_identity.h"
#include "app/core/menu_bar/menu_bar_controller.h"

#include "palette_model/palette_presentation.h"

#include "platform/ui/menu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::app {

// The host of the product's online help page; a build setting.
inline constexpr std::string_view kDefaultHelpHost = "orvento.co";

// "https://<host>/zelmar-vek/#<fragment>".
std::string helpPageURL(std::string_view fragment, std::string_view host = kDefaultHelpHost);

// "About Zelmar Vek" (with " Dev" in a development build), the About window's title and command.
std::string aboutTitle(const ProductIdentity& product);

enum class ApplicationCommand { about, restorePaletteVisibility, settings, palettes, quit, help };

struct ApplicationMenuCommand {
    ApplicationCommand command;
    std::string title;
    // The key with Command, and Shift when `shift` is set; empty for none.
    std::string keyEquivalent;
    bool shift = false;
    bool operator==(const ApplicationMenuCommand&) const = default;
};

// The commands in menu order. "Restore Palette Visibility" is listed only while palettes are hidden
// or auto-hidden.
std::vector<ApplicationMenuCommand> applicationMenuCommands(const ProductIdentity& product,
                                                            PalettePresentationMode mode);

// Opens the help page through `open`; a failure is logged.
void openHelp(const std::function<bool(const std::string& url)>& open, std::string_view host = kDefaultHelpHost);

// Installs the menu-bar item for the current controller's presentation, or only hands the
// presentation over when the item shows already. Nothing in a test host. Choosing a mode in its
// menu toggles it while the delegate lives.
void installOrUpdateMenuBarItem(bool isTestHost, MenuBarController& menuBar, std::shared_ptr<platform::Menu> menu,
                                PalettePresentation& presentation, std::weak_ptr<void> delegate);

} // namespace zelmar::app
