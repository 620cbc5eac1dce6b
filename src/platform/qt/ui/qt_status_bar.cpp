/*
 * Shows status items in the desktop's tray and turns tray activations into status item clicks. The
 * bar asks for a tray each time it makes an item, and the answer decides for that item's life
 * whether it owns an icon. Changes of appearance are copied to the icon, while activations go to
 * the base class through click().
 */
#include "platform/qt/ui/qt_status_bar.h"

#include "platform/qt/qt_image.h"
#include "platform/qt/qt_modifier_flags.h"
#include "platform/qt/qt_screens.h"

#include <QCursor>
#include <QGuiApplication>

namespace zelmar::platform::qt {

QtStatusItem::QtStatusItem(Menus& menus, bool hasButton) : StandardStatusItem(menus, hasButton) {
    if (!hasButton) {
        return;
    }
    icon_ = std::make_unique<QSystemTrayIcon>();
    // The icon is the connection's context too, so the connection ends with the icon that this
    // item owns.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
}

QtStatusItem::~QtStatusItem() = default;

void QtStatusItem::hide() {
    if (icon_) {
        icon_->hide();
    }
}

void QtStatusItem::didChangeAppearance() {
    // Named from the namespace: the private base hides the plain name here.
    const ::zelmar::platform::StatusItemButton* shown = button();
    if (!icon_ || shown == nullptr) {
        return;
    }
    icon_->setIcon(shown->image() ? QIcon(QPixmap::fromImage(toQImage(*shown->image()))) : QIcon());
    icon_->setToolTip(QString::fromStdString(shown->accessibilityLabel()));
    // A tray icon shows only with an image.
    icon_->setVisible(shown->image().has_value());
}

Point QtStatusItem::menuLocation() const {
    const QRect geometry = icon_ ? icon_->geometry() : QRect();
    if (geometry.isEmpty()) {
        return appKitPointFromQt(QCursor::pos());
    }
    // In AppKit space the origin is the lower left corner, so the menu starts at the icon's bottom
    // edge.
    return appKitRectFromQt(geometry).origin;
}

void QtStatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    StatusItemClick clicked;
    // The signal carries no modifiers, so the keyboard is asked for its present state.
    clicked.modifierFlags = modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers());
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        clicked.button = StatusItemClick::Button::left;
        break;
    case QSystemTrayIcon::Context:
        clicked.button = StatusItemClick::Button::right;
        break;
    // Double and middle clicks are dropped and never reach click().
    default:
        return;
    }
    click(clicked);
}

QtStatusBar::QtStatusBar(Menus& menus, std::function<bool()> trayAvailable)
    : menus_(menus), trayAvailable_(std::move(trayAvailable)) {
    if (!trayAvailable_) {
        trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    }
}

std::shared_ptr<StatusItem> QtStatusBar::addItem() {
    return std::make_shared<QtStatusItem>(menus_, trayAvailable_());
}

void QtStatusBar::removeItem(StatusItem& item) {
    // The cast holds only for items made by addItem().
    auto& shown = static_cast<QtStatusItem&>(item);
    shown.hide();
    shown.remove();
}

} // namespace zelmar::platform::qt
