#pragma once

// MenuPicker: the settings' pop-up menu of choices, with section headings and dividers between
// groups. Each choice carries a value; `onChoice` reports the value the user picked (never a value
// set from a refresh). Headings and dividers cannot be picked. A choice may be an action ("From
// Other Displays…"): the caller handles its value and refreshes the shown value back.
// Main thread only.

#include <QComboBox>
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

protected:
    // The wheel scrolls the form the picker sits in; it never changes the choice.
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace zelmar::editor
