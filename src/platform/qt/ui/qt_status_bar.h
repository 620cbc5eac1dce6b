#pragma once

// QtStatusBar: status items as tray icons (QSystemTrayIcon).
//
// - Without a system tray (a bare X server, the offscreen platform) an item comes without a button,
//   as it may on the platform; the caller then removes it.
// - A left click on the icon is a left mouse-down, the context click a right one, each with the
//   modifier keys held at the moment. An attached menu opens through the Menus facility below the
//   icon, at the pointer when the desktop does not tell where the icon is.
// - The image shows as the icon, the accessibility label as its tool tip; the tray shows the item
//   once it has an image.
// Main thread only; construct it after the application object.

#include "platform/ui/menus.h"
#include "platform/ui/standard_status_item.h"
#include "platform/ui/status_item.h"

#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace zelmar::platform::qt {

class QtStatusItem final : public StandardStatusItem {
public:
    QtStatusItem(Menus& menus, bool hasButton);
    ~QtStatusItem() override;

    // The tray icon; null without a button.
    QSystemTrayIcon* trayIcon() const { return icon_.get(); }
    void hide();

protected:
    void didChangeAppearance() override;
    Point menuLocation() const override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QSystemTrayIcon> icon_;
};

class QtStatusBar final : public StatusBar {
public:
    // `menus` is borrowed and outlives the bar and its items. `trayAvailable` says whether the
    // desktop shows tray icons; by default Qt asks the desktop.
    explicit QtStatusBar(Menus& menus, std::function<bool()> trayAvailable = {});

    std::shared_ptr<StatusItem> addItem() override;
    void removeItem(StatusItem& item) override;

private:
    Menus& menus_;
    std::function<bool()> trayAvailable_;
};

} // namespace zelmar::platform::qt
