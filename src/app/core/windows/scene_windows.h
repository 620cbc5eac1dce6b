#pragma once

// SceneWindows: the application's two scene windows on Qt, and what Qt adds to the window
// activation.
//
// - The About window ("about"): the About view (icon, version and build, the notice with this
//   year, the credits and links), sized to its content and not resizable. Never shown at launch.
// - The Settings window ("ZelmarVekSettings"): the settings view, bound to the delegate's selected
//   tab and its current controller's store, Dock preference controller, reservation and updater,
//   and to the system's login items; it reads the login item again whenever the application
//   becomes active.
// - Each window is made on first use and kept; opening again shows the same window. The Settings
//   window opens a little above the middle of the main screen, or where the user left it, but
//   never under a palette where the palettes leave room for it in its column.
// - The window activation walks Qt's top-level windows (minimized ones included), numbered by their
//   place as the blocking-sheet search numbers them, and brings the window of a number forward by
//   raising and activating it.
// Main thread only; create it after the QApplication and keep it while the delegate lives.

#include "app/core/app_delegate.h"
#include "app/core/identity/product_identity.h"

#include "platform/qt/windows/window_decoration.h"
#include "settings/window/settings_view.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace zelmar::app {

class SceneWindows {
public:
    static constexpr const char* kAboutIdentifier = "about";
    static constexpr const char* kSettingsIdentifier = "ZelmarVekSettings";

    SceneWindows(ProductIdentity product, platform::BundleInfo bundle);
    ~SceneWindows();
    SceneWindows(const SceneWindows&) = delete;
    SceneWindows& operator=(const SceneWindows&) = delete;

    // What the delegate is given.
    AppDelegate::Scenes scenes();

    void openAbout();
    void openSettings(AppDelegate& delegate);

    QWidget* aboutWindow() const { return about_.get(); }
    QWidget* settingsWindow() const { return settings_.get(); }
    settings::SettingsView* settingsView() const { return settingsView_; }

private:
    void makeSettingsWindow(AppDelegate& delegate);
    void placeSettingsWindow(AppDelegate& delegate);
    // Where a window with `frame` (X's screen space) opens clear of the palettes: moved up or down
    // its column into the span they leave free, when one holds it; else where it is.
    static QPoint clearOfPalettes(AppDelegate& delegate, const QRect& frame);
    static settings::SettingsServices settingsServices(AppDelegate& delegate);

    ProductIdentity product_;
    platform::BundleInfo bundle_;
    std::unique_ptr<QWidget> about_;
    std::unique_ptr<QWidget> settings_;
    // Until a window manager first framed the settings window: its frame is placed again then, once
    // Qt knows the title bar it must make room for.
    std::unique_ptr<platform::qt::WindowDecoration> settingsDecoration_;
    settings::SettingsView* settingsView_ = nullptr;
    AppDelegate* delegate_ = nullptr;
    Connection didBecomeActive_;
};

} // namespace zelmar::app
