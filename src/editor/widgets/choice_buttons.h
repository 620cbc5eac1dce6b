#pragma once

// The settings' two button-row pickers: RadioGroup (radio buttons, stacked) and SegmentedControl
// (a row of joined segments with a title or a symbol each). Each option carries a value; `onChoice`
// reports the value the user picked, never one shown from a refresh. Main thread only.

#include <QButtonGroup>
#include <QVariant>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace zelmar::editor {

class ChoiceButtons : public QWidget {
public:
    std::function<void(const QVariant& value)> onChoice;

    void setCurrentValue(const QVariant& value);
    QVariant currentValue() const;
    // Picks the option with this value as the user would.
    bool choose(const QVariant& value);

protected:
    ChoiceButtons(const QString& title, QBoxLayout* layout, QWidget* parent);
    void addButton(QAbstractButton* button, const QVariant& value);

private:
    QButtonGroup group_;
    QBoxLayout* layout_;
};

class RadioGroup final : public ChoiceButtons {
public:
    explicit RadioGroup(const QString& title, QWidget* parent = nullptr);
    void addOption(const QString& title, const QVariant& value);
};

class SegmentedControl final : public ChoiceButtons {
public:
    explicit SegmentedControl(const QString& title, QWidget* parent = nullptr);
    // A segment showing `symbol` (a symbol catalog name) when given, else `title`; the title is
    // the segment's accessible name either way.
    void addSegment(const QString& title, const QVariant& value, const QString& symbol = {});
};

} // namespace zelmar::editor
