/*
 * A combo box of choices, headings and dividers, told apart by a kind stored with each item.
 * Callers fill it and then call `setCurrentValue`, all with the box's signals blocked; a user's
 * pick arrives as `activated` and passes the item's value to `onChoice`. The key handlers share
 * `menuTookReturn_`, which stops the Return that picked from the menu from acting a second time.
 */
#include "editor/widgets/menu_picker.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QWheelEvent>

namespace zelmar::editor {
namespace {

constexpr int kKindRole = Qt::UserRole + 1;
// `choice` is 0, which `toInt()` also gives for a missing kind, so an item added without one
// counts as a choice.
enum class EntryKind { choice, heading, divider };

bool isReturn(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

MenuPicker::MenuPicker(const QString& title, QWidget* parent) : QComboBox(parent) {
    setAccessibleName(title);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (onChoice && itemData(index, kKindRole).toInt() == static_cast<int>(EntryKind::choice)) {
            onChoice(itemData(index));
        }
    });
    // The filter installed last runs first, so this one sees Return while the menu is still open,
    // before the popup's own filter can close it.
    view()->installEventFilter(this);
}

bool MenuPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::ShortcutOverride && view()->isVisible() &&
        isReturn(*static_cast<QKeyEvent*>(event))) {
        // The menu can close on this event already, and the key press that follows then lands on
        // the combo box itself.
        menuTookReturn_ = true;
    }
    return QComboBox::eventFilter(watched, event);
}

void MenuPicker::keyPressEvent(QKeyEvent* event) {
    if (menuTookReturn_ && isReturn(*event)) {
        menuTookReturn_ = false;
        // Passed on, the press would be ignored by the combo box and travel to its parents, where
        // it could trigger a dialog's default button.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void MenuPicker::keyReleaseEvent(QKeyEvent* event) {
    // Letting go of a key ends the wait, so a later Return is handled as usual.
    menuTookReturn_ = false;
    QComboBox::keyReleaseEvent(event);
}

void MenuPicker::paintEvent(QPaintEvent*) {
    // As the combo box paints itself, with the title elided to its field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    // Done after the placeholder is put in, so that a long placeholder is elided too.
    option.currentText = shownText(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// Leaves the placeholder out, so the text is empty while nothing is chosen.
QString MenuPicker::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return shownText(option);
}

// The room for the title is what the style leaves: a 100-pixel field with a 16-pixel icon loses 20
// at the left and 2 for the ends, so the text is cut to 78.
QString MenuPicker::shownText(const QStyleOptionComboBox& option) const {
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull()) {
        // The label draws the icon at the field's start and the title after it.
        field.setLeft(field.left() + option.iconSize.width() + 4);
    }
    // The label keeps a pixel clear at either end.
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - 2);
}

void MenuPicker::showPopup() {
    menuTookReturn_ = false;
    QComboBox::showPopup();
}

void MenuPicker::clearChoices() {
    const QSignalBlocker quiet(this);
    clear();
}

void MenuPicker::addSection(const QString& heading) {
    // The first item added to an empty combo box can become current, even a heading, so
    // `setCurrentValue` belongs after the filling.
    const QSignalBlocker quiet(this);
    addItem(heading);
    const int index = count() - 1;
    setItemData(index, static_cast<int>(EntryKind::heading), kKindRole);
    if (auto* items = qobject_cast<QStandardItemModel*>(model())) {
        QStandardItem* item = items->item(index);
        // Without these flags neither mouse nor keyboard can pick the heading.
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
}

void MenuPicker::addDivider() {
    const QSignalBlocker quiet(this);
    insertSeparator(count());
    setItemData(count() - 1, static_cast<int>(EntryKind::divider), kKindRole);
}

void MenuPicker::addChoice(const QString& title, const QVariant& value, const QIcon& icon) {
    const QSignalBlocker quiet(this);
    addItem(icon, title, value);
    setItemData(count() - 1, static_cast<int>(EntryKind::choice), kKindRole);
}

void MenuPicker::setCurrentValue(const QVariant& value) {
    const QSignalBlocker quiet(this);
    for (int index = 0; index < count(); ++index) {
        // The kind is tested as well because headings and dividers hold no value, and an invalid
        // `value` would match them.
        if (itemData(index, kKindRole).toInt() == static_cast<int>(EntryKind::choice) && itemData(index) == value) {
            setCurrentIndex(index);
            return;
        }
    }
    // An unknown value clears the choice instead of leaving the old one on show.
    setCurrentIndex(-1);
}

QVariant MenuPicker::currentValue() const {
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

QStringList MenuPicker::listedTitles() const {
    QStringList titles;
    for (int index = 0; index < count(); ++index) {
        const bool divider = itemData(index, kKindRole).toInt() == static_cast<int>(EntryKind::divider);
        titles << (divider ? QStringLiteral("—") : itemText(index));
    }
    return titles;
}

bool MenuPicker::choose(const QVariant& value) {
    for (int index = 0; index < count(); ++index) {
        if (itemData(index, kKindRole).toInt() == static_cast<int>(EntryKind::choice) && itemData(index) == value) {
            if (!isEnabled()) {
                return false;
            }
            setCurrentIndex(index);
            // `setCurrentIndex` does not emit `activated`, so it is sent by hand to reach
            // `onChoice`.
            Q_EMIT activated(index);
            return true;
        }
    }
    return false;
}

void MenuPicker::wheelEvent(QWheelEvent* event) {
    // Leaves the choice alone and lets the parent have the wheel, so a scrolling form keeps
    // scrolling under the pointer.
    event->ignore();
}

} // namespace zelmar::editor
