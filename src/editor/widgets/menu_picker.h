#pragma once

// MenuPicker: the settings' pop-up menu of choices, with section headings and dividers between
// groups. Each choice carries a value; `onChoice` reports the value the user picked (never a value
// set from a refresh). Headings and dividers cannot be picked. A choice may be an action ("From
// Other Displays…"): the caller handles its value and refreshes the shown value back.
// Main thread only.

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QVariant>

#include <functional>

namespace zelmar::editor {

class MenuPicker final : public QComboBox {
public:
    explicit MenuPicker(const QString& title, QWidget* parent = nullptr);

    std::function<void(const QVariant& value)> onChoice;

    void clearChoices();
    void addSection(const QString& heading);
    void addDivider();
    void addChoice(const QString& title, const QVariant& value, const QIcon& icon = {});
    // Shows the choice with this value (none when no choice has it) without reporting it.
    void setCurrentValue(const QVariant& value);
    QVariant currentValue() const;
    // The titles as the menu lists them: headings as they are, dividers as "—"; for tests and
    // accessibility reports.
    QStringList listedTitles() const;
    // Picks the choice with this value as the user would.
    bool choose(const QVariant& value);
    // The current choice's title as the closed picker shows it: cut short with "…" where the
    // picker is too narrow for it, rather than clipped mid-letter.
    QString shownText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showPopup() override;
    // The wheel scrolls the form the picker sits in; it never changes the choice.
    void wheelEvent(QWheelEvent* event) override;

private:
    QString shownText(const QStyleOptionComboBox& option) const;

    // The open menu takes Return at its shortcut stage and closes; Qt then hands the same press to
    // the picker, which would pass it on to the window's default action. The menu's Return is kept
    // to the menu.
    bool menuTookReturn_ = false;
};

} // namespace zelmar::editor
