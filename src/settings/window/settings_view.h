#pragma once

// SettingsView: the settings window's content: a tab bar of General, Apps and Advanced over the
// selected tab's page, 450 points wide and as tall as that page (the others take no height), with
// the help button of the selected tab at the top right. Every control writes straight into the
// stored settings or the object it controls; there is no Apply step.
//
// - The page controls are redrawn from what they read: the global settings, the login item, the Dock
//   preference controller's failure, the reservation and the updater.
// - `refreshLoginItem` reads the system's login-item state into the switch and stores it in
//   `openAtLogin`; the window runs it when the content comes on screen and whenever the
//   application becomes active, so a change made in the system's own settings shows.
// Main thread only; the services must outlive the view.

#include "settings/login/login_item_controller.h"
#include "settings/window/settings_services.h"

#include "ui/views/observed_widget.h"

#include <memory>

class QLabel;
class QTabBar;

namespace zelmar::settings {

class GeneralSettingsTab;
class AppsSettingsTab;
class AdvancedSettingsTab;

class SettingsView final : public ui::ObservedWidget {
public:
    explicit SettingsView(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsView() override;

    void refreshLoginItem();
    // The application became active: the login item and the permissions are read again.
    void applicationDidBecomeActive();
    LoginItemController& loginItem() { return *loginItem_; }
    QTabBar* tabBar() const { return tabBar_; }
    QWidget* page(SettingsTab tab) const;
    GeneralSettingsTab& general() const { return *general_; }
    AppsSettingsTab& apps() const { return *apps_; }
    AdvancedSettingsTab& advanced() const { return *advanced_; }

protected:
    void refresh(const ui::Transaction& transaction) override;
    void paint(QPainter&) override {}
    void showEvent(QShowEvent* event) override;

private:
    SettingsServices services_;
    std::unique_ptr<LoginItemController> loginItem_;
    QTabBar* tabBar_ = nullptr;
    GeneralSettingsTab* general_ = nullptr;
    AppsSettingsTab* apps_ = nullptr;
    AdvancedSettingsTab* advanced_ = nullptr;
    Connection dockSettingsChanged_;
};

} // namespace zelmar::settings
