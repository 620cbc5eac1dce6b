/*
 * Exercises a row that joins a label, a slider, a number field with a stepper and an optional
 * switch around one value. Input from the field, the stepper and the slider ends in the row's
 * onValueChanged, rounded to a whole number and held within the range, and the fixture's Recorder
 * keeps what was sent. Editing reports come in true/false pairs around a stepper press or a slider
 * drag, but not around typing. The last tests cover which control is disabled and which
 * explanation it carries.
 */
#include "editor/widgets/appearance/adjustable_appearance_row.h"
#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/switch_toggle.h"

#include "ui/views/disabled_reasons.h"

#include "support/qt/qt_application.h"
#include "support/qt/widget_pointer.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zelmar::editor {
namespace {

const QString kOneValue = QStringLiteral("Only one value is available with the current settings");

// What a row sent, in order.
struct Recorder {
    std::vector<double> values;
    std::vector<bool> editing;
    // Stays empty until the switch reports, so "never reported" differs from "reported off".
    std::optional<bool> switched;
};

class AppearanceRowsTest : public ::testing::Test {
protected:
    // Must stand before window: members are initialised in order of declaration, and a QWidget
    // cannot be built before the QApplication.
    QApplication& application = test_support::qtApplication();
    QWidget window;

    // The returned row is a child of window, which deletes it; callers must not.
    AdjustableAppearanceRow* makeRow(ClosedRange range, bool hasSwitch = false) {
        auto* row = new AdjustableAppearanceRow({.title = QStringLiteral("Icon Size"),
                                                 .accessibilityIdentifier = QStringLiteral("iconSize"),
                                                 .range = range,
                                                 .unit = QStringLiteral("pt"),
                                                 .help = QStringLiteral("How large icons are"),
                                                 .hasSwitch = hasSwitch,
                                                 .openHelp = [] {}},
                                                &window);
        row->onValueChanged = [this](double value) { sent.values.push_back(value); };
        row->onEditingChanged = [this](bool editing) { sent.editing.push_back(editing); };
        row->onSwitchChanged = [this](bool isOn) { sent.switched = isOn; };
        window.resize(480, 80);
        row->resize(480, 60);
        window.show();
        return row;
    }

    // Imitates a user's entry. QLineEdit::setText clears the modified flag, so the flag is set
    // after it, and editingFinished is emitted by hand because no key or focus change takes place.
    void type(AdjustableAppearanceRow& row, const QString& text) {
        QLineEdit& field = *row.valueField()->field();
        field.setText(text);
        field.setModified(true);
        Q_EMIT field.editingFinished();
    }

    Recorder sent;
};

TEST_F(AppearanceRowsTest, TypedValuesAreRoundedAndClampedAndBadTextChangesNothing) {
    AdjustableAppearanceRow& row = *makeRow({16, 256});
    row.setValue(64);
    struct TypedCase {
        QString text;
        // Empty when the text must be refused: nothing is sent and the field goes back to the
        // row's value, 64.
        std::optional<double> stored;
        QString shownAfter;
    };
    // Rounding can bring a value into range: 15.5 becomes 16, the lower bound. "1e300" is a finite
    // number and is clamped to 256, whereas "inf" and "nan" are refused like words.
    const TypedCase cases[] = {
        {QStringLiteral("300"), 256, QStringLiteral("256")},
        {QStringLiteral("15.5"), 16, QStringLiteral("16")},
        {QStringLiteral("100.5"), 101, QStringLiteral("101")},
        {QStringLiteral("-40"), 16, QStringLiteral("16")},
        {QStringLiteral("1e300"), 256, QStringLiteral("256")},
        {QStringLiteral("large"), std::nullopt, QStringLiteral("64")},
        {QStringLiteral(""), std::nullopt, QStringLiteral("64")},
        {QStringLiteral("inf"), std::nullopt, QStringLiteral("64")},
        {QStringLiteral("nan"), std::nullopt, QStringLiteral("64")},
    };
    for (const TypedCase& c : cases) {
        // Cleared before setValue, so the checks below also fail if setting the value from outside
        // were reported as a change.
        sent.values.clear();
        row.setValue(64);
        type(row, c.text);
        if (c.stored) {
            EXPECT_EQ(sent.values, std::vector<double>{*c.stored}) << c.text.toStdString();
        } else {
            EXPECT_TRUE(sent.values.empty()) << c.text.toStdString();
        }
        EXPECT_EQ(row.valueField()->field()->text(), c.shownAfter) << c.text.toStdString();
    }
    EXPECT_TRUE(sent.editing.empty()) << "typing reports no editing";
}

TEST_F(AppearanceRowsTest, ASmallRangeRoundsHalvesAwayFromZero) {
    AdjustableAppearanceRow& row = *makeRow({0, 64});
    // 10.5 has to give 11; rounding halves to the even neighbour would give 10.
    type(row, QStringLiteral("10.5"));
    // Calling the slider's callback directly feeds the row exact fractions, which a drag could not
    // promise.
    row.slider()->onValueChanged(63.7);
    row.slider()->onValueChanged(63.2);
    EXPECT_EQ(sent.values, (std::vector<double>{11, 64, 63}));
}

TEST_F(AppearanceRowsTest, TheStepperStepsWithinTheRangeAndReportsEditingAroundItsPress) {
    AdjustableAppearanceRow& row = *makeRow({0, 64});
    row.setValue(64);
    QToolButton& up = *row.valueField()->stepper()->upButton();
    // At the upper bound the step is clamped back to 64, yet it is still sent and still bracketed
    // by an editing pair.
    up.click();
    row.setValue(10);
    row.valueField()->stepper()->downButton()->click();
    EXPECT_EQ(sent.values, (std::vector<double>{64, 9}));
    EXPECT_EQ(sent.editing, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AppearanceRowsTest, TheSliderReportsEditingOnceAroundADrag) {
    AdjustableAppearanceRow& row = *makeRow({16, 256});
    row.setValue(16);
    AppearanceSlider& slider = *row.slider();
    const int y = slider.height() / 2;
    // Halfway along 16 to 256 is about 136, so the check for more than 100 leaves room for the
    // handle's size and margins.
    test_support::drag(slider, QPoint(4, y), QPoint(slider.width() / 2, y), 5);
    ASSERT_EQ(sent.editing, (std::vector<bool>{true, false}));
    ASSERT_GE(sent.values.size(), 2U) << "values arrive during the drag, not only at its end";
    EXPECT_GT(sent.values.back(), 100);
    for (double value : sent.values) {
        EXPECT_EQ(value, roundedWholeNumber(value)) << "the row stores whole numbers";
    }
}

TEST_F(AppearanceRowsTest, ADragCutShortByHidingStillEndsEditingOnce) {
    AdjustableAppearanceRow& row = *makeRow({16, 256});
    AppearanceSlider& slider = *row.slider();
    // Pressed and never released: hiding the window has to supply the missing end of editing, and
    // only once.
    test_support::press(slider, QPoint(slider.width() / 2, slider.height() / 2));
    window.hide();
    EXPECT_EQ(sent.editing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(slider.isEditing());
}

TEST_F(AppearanceRowsTest, ASingleValueRangeDisablesTheSliderAndStepperButNotTheField) {
    AdjustableAppearanceRow& row = *makeRow({0, 0});
    AppearanceSlider& slider = *row.slider();
    EXPECT_FALSE(slider.isEnabled());
    EXPECT_EQ(ui::carriedToolTip(slider), kOneValue);
    EXPECT_EQ(ui::carriedToolTip(*row.valueField()->stepper()), kOneValue);
    EXPECT_TRUE(row.valueField()->field()->isEnabled());
    // The field stays usable with a single value; 12 is clamped to 0 and sent.
    type(row, QStringLiteral("12"));
    EXPECT_EQ(sent.values, std::vector<double>{0});

    // A click on the disabled slider neither moves it nor reports editing.
    sent.values.clear();
    test_support::drag(slider, QPoint(2, slider.height() / 2), QPoint(slider.width() - 2, slider.height() / 2));
    EXPECT_TRUE(sent.values.empty());
    EXPECT_TRUE(sent.editing.empty());

    // Widening the range must lift both the disabling and its explanation.
    row.setRange({0, 64});
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_TRUE(ui::carriedToolTip(slider).isEmpty());
}

TEST_F(AppearanceRowsTest, ASwitchedOffRowExplainsOnceAndKeepsItsSwitchUsable) {
    // Two reasons apply at once here, a switch that is off and a range of one value, so the test
    // can tell which one wins.
    AdjustableAppearanceRow& row = *makeRow({0, 0}, true);
    row.setSwitchOn(false);
    const QString reason = QStringLiteral("Turn on “Icon Size” to adjust its value");
    EXPECT_EQ(ui::disabledControlReason(*row.slider()), reason) << "the outer reason wins over the slider's own";
    EXPECT_EQ(ui::carriedToolTip(*row.controls()), reason);
    for (QWidget* inner : {static_cast<QWidget*>(row.slider()), static_cast<QWidget*>(row.valueField()->stepper()),
                           static_cast<QWidget*>(row.valueField()->field())}) {
        EXPECT_FALSE(inner->isEnabled());
        EXPECT_TRUE(ui::carriedToolTip(*inner).isEmpty()) << "only the outermost disabled control carries it";
    }
    EXPECT_TRUE(row.switchToggle()->isEnabled());
    EXPECT_EQ(ui::carriedToolTip(*row.label()), QStringLiteral("How large icons are"));

    // Turning the switch on removes only the outer reason. The field becomes usable, while the
    // slider falls back to its own reason because the range is still 0 to 0.
    row.switchToggle()->click();
    EXPECT_EQ(sent.switched, true);
    EXPECT_FALSE(ui::disabledControlReason(*row.valueField()->field()));
    EXPECT_EQ(ui::disabledControlReason(*row.slider()), kOneValue);
}

TEST_F(AppearanceRowsTest, ARowWithoutASwitchNeverShowsTheTurnOnReason) {
    AdjustableAppearanceRow& row = *makeRow({16, 256});
    EXPECT_EQ(row.switchToggle(), nullptr);
    EXPECT_FALSE(ui::disabledControlReason(*row.slider()));
    // The slider's object name is the row's accessibility identifier with "Slider" added.
    EXPECT_EQ(row.slider()->objectName(), QStringLiteral("iconSizeSlider"));
    EXPECT_EQ(row.label()->actions().size(), 1);
    EXPECT_EQ(row.label()->actions().front()->text(), QStringLiteral("Help"));
}

} // namespace
} // namespace zelmar::editor
