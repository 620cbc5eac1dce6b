/*
 * Describes the application's menu, About title and help link as plain values, and carries out two
 * actions: opening the help page through a function the caller supplies, and putting up the
 * menu-bar item. The command list holds no handlers; whoever shows it acts on each entry's command
 * value.
 */
#include "app/core/identity/application_description.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"

namespace zelmar::app {

std::string helpPageURL(std::string_view fragment, std::string_view host) {
    // The fragment is joined on unescaped, so it must already be valid in a URL.
    return "https://" + std::string(host) + "/zelmar-vek/#" + std::string(fragment);
}

std::string aboutTitle(const ProductIdentity& product) {
    return localizedString("About %@", {product.displayName});
}

std::vector<ApplicationMenuCommand> applicationMenuCommands(const ProductIdentity& product,
                                                            PalettePresentationMode mode) {
    std::vector<ApplicationMenuCommand> commands{{ApplicationCommand::about, aboutTitle(product), "", false}};
    // This entry goes in second place, so the later ones shift: Settings is at index 1 in normal
    // mode and at index 2 otherwise. Find entries by their command, not by index.
    if (mode != PalettePresentationMode::normal) {
        commands.push_back(
            {ApplicationCommand::restorePaletteVisibility, localizedString("Restore Palette Visibility"), "", false});
    }
    commands.push_back({ApplicationCommand::settings, localizedString("Settings…"), ",", false});
    // Shares the comma key with Settings; the shift flag alone tells the two shortcuts apart.
    commands.push_back({ApplicationCommand::palettes, localizedString("Palettes…"), ",", true});
    commands.push_back({ApplicationCommand::quit, localizedString("Quit Zelmar Vek"), "q", false});
    commands.push_back({ApplicationCommand::help, localizedString("Zelmar Vek Help"), "", false});
    return commands;
}

void openHelp(const std::function<bool(const std::string& url)>& open, std::string_view host) {
    const std::string url = helpPageURL("help", host);
    // An empty function counts as a failure and is logged like one that returned false.
    if (!open || !open(url)) {
        Loggers::app.error("Could not open help URL %{public}s", url);
    }
}

void installOrUpdateMenuBarItem(bool isTestHost, MenuBarController& menuBar, std::shared_ptr<platform::Menu> menu,
                                PalettePresentation& presentation, std::weak_ptr<void> delegate) {
    if (isTestHost) {
        return;
    }
    if (menuBar.isInstalled()) {
        menuBar.updatePresentation(presentation);
        return;
    }
    // The item may follow a later controller's presentation: toggle whichever it follows then.
    menuBar.install(std::move(menu), presentation,
                    [delegate = std::move(delegate), &menuBar](PalettePresentationMode mode) {
                        PalettePresentation* current = menuBar.presentation();
                        // False reports that nothing was toggled. The menu-bar controller is
                        // captured by reference and must outlive this handler.
                        if (delegate.expired() || !current) {
                            return false;
                        }
                        current->toggleMode(mode);
                        return true;
                    });
}

} // namespace zelmar::app
