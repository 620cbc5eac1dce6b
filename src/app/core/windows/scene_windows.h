#pragma once

// SceneWindows: the application's two scene windows on Qt, and what Qt adds to the window
// activation.
//
// - The About window ("about"): the product's display name, version and build, centred, sized to
//   its content and not resizable. Never shown at launch.
// - The Settings window ("ZelmarVekSettings"): the General, Apps and Advanced tabs, bound to the
//   delegate's selected tab; each check box reads and writes one global setting of the delegate's
//   current controller (the Dock icon through the controller, so the activation policy follows).
// - Each window is made on first use and kept; opening again shows the same window.
// - The window activation walks Qt's top-level windows (minimized ones included) and brings a window
//   forward by raising and activating it.
// Main thread only; create it after the QApplication and keep it while the delegate lives.

#include "app/core/app_delegate.h"
#include "app/core/identity/product_identity.h"

#include <QCheckBox>
#include <QTabWidget>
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

private:
    struct SettingBox {
        QCheckBox* box = nullptr;
        bool GlobalSettings::*field = nullptr;
    };

    void makeSettingsWindow(AppDelegate& delegate);
    void refreshSettings(AppDelegate& delegate);

    ProductIdentity product_;
    platform::BundleInfo bundle_;
    std::unique_ptr<QWidget> about_;
    std::unique_ptr<QWidget> settings_;
    QTabWidget* tabs_ = nullptr;
    std::vector<SettingBox> settingBoxes_;
    AppDelegate* delegate_ = nullptr;
};

} // namespace zelmar::app
