/*
 * Splits a signed icon spacing into a sign and a magnitude for the controls and joins them again
 * on the way out. `show` works out the ranges and hands them to the controls; a user's change runs
 * through `chooseSign` or `setMagnitude`, or straight from the field, to `onSpacingChanged`. None
 * of these paths updates `spacing_`, `padding_` or `ranges_`, so the owner has to call `show`
 * after a write for the next edit to start from the new values.
 */
#include "editor/view/icon_spacing_row.h"

#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/appearance/appearance_value_field.h"
#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/help/help_button.h"

#include "model/palettes/palette_appearance.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zelmar::editor {
namespace {

constexpr int kSliderWidth = 160;
constexpr int kNarrowSignPickerWidth = 40;
constexpr int kSignPickerTrailingPadding = 6;

ClosedRange editorRange(const zelmar::ClosedRange& range) {
    return {range.lower, range.upper};
}

SpacingSign signOf(bool negative) {
    return negative ? SpacingSign::negative : SpacingSign::positive;
}

} // namespace

IconSpacingRanges IconSpacingRanges::of(double spacing, double padding, bool usesNegativeValues) {
    IconSpacingRanges ranges;
    // A spacing other than 0 decides the sign itself, so -4 is negative even when
    // `usesNegativeValues` is false; the kept sign counts only at 0.
    ranges.negative = spacing == 0 ? usesNegativeValues : spacing < 0;
    const SpacingSign sign = signOf(ranges.negative);
    ranges.magnitude = editorRange(PaletteAppearance::spacingMagnitudeRange(sign, padding));
    // Without room the slider gets 0 to 1 instead of a range with no width, while `magnitude`
    // keeps the real range for `show` to test.
    ranges.slider = ranges.magnitude.upper > 0 ? ranges.magnitude : ClosedRange{0, 1};
    ranges.signedRange = editorRange(PaletteAppearance::spacingRange(sign, padding));
    return ranges;
}

IconSpacingRow::IconSpacingRow(std::function<void()> openHelp, bool narrowSignPicker, QWidget* parent)
    : QWidget(parent), label_(new QLabel(tr("Icon Spacing"))), sign_(new SegmentedControl(tr("Icon Spacing Sign"))),
      slider_(new AppearanceSlider), field_(new AppearanceValueField(tr("Icon Spacing"), {0, 64}, tr("pt"))) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("IconSpacingRow");
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(12);
    line->addWidget(label_);
    line->addStretch(1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(2);
    line->addLayout(controls);
    sign_->setObjectName("IconSpacingSignPicker");
    sign_->addSegment(tr("Positive Icon Spacing"), false, QStringLiteral("plus"));
    sign_->addSegment(tr("Negative Icon Spacing"), true, QStringLiteral("minus"));
    ui::setControlHelp(*sign_, tr("Choose positive or negative icon spacing"));
    // The padding lies outside the picker's own width, which its segments share.
    sign_->setContentsMargins(0, 0, kSignPickerTrailingPadding, 0);
    // The fixed width includes the trailing margin: 40 + 6 = 46 leaves the segments their 40.
    if (narrowSignPicker) {
        sign_->setFixedWidth(kNarrowSignPickerWidth + kSignPickerTrailingPadding);
    }
    controls->addWidget(sign_, 0, Qt::AlignVCenter);
    slider_->setObjectName("IconSpacingSlider");
    slider_->setAccessibleName(tr("Icon Spacing"));
    slider_->setFixedWidth(kSliderWidth);
    controls->addWidget(slider_, 0, Qt::AlignVCenter);
    controls->addWidget(field_, 0, Qt::AlignVCenter);
    for (QWidget* helped : {static_cast<QWidget*>(label_), static_cast<QWidget*>(sign_), static_cast<QWidget*>(slider_),
                            static_cast<QWidget*>(field_->stepper()), static_cast<QWidget*>(field_->unitLabel())}) {
        installHelpContextMenu(*helped, openHelp);
    }

    sign_->onChoice = [this](const QVariant& value) { chooseSign(value.toBool()); };
    slider_->onValueChanged = [this](double magnitude) { setMagnitude(magnitude); };
    slider_->onEditingChanged = [this](bool isEditing) {
        if (onEditingChanged) {
            onEditingChanged(isEditing);
        }
    };
    // Copied after the slider's handler is set. The handler looks up the row's `onEditingChanged`
    // when it runs, so a callback assigned after construction reaches both controls.
    field_->onEditingChanged = slider_->onEditingChanged;
    field_->onValueChanged = [this](double spacing) {
        if (onSpacingChanged) {
            onSpacingChanged(spacing);
        }
    };
    // Fills `ranges_` and the controls' bounds before the owner's first call.
    show(0, 0, false);
}

// Hides QWidget::show() for callers that hold this type; they make the row visible with
// setVisible(true). Bounds and range are set before the values that must lie in them. A spacing of
// -6 puts the slider at 6 and the field at -6.
void IconSpacingRow::show(double spacing, double padding, bool usesNegativeValues) {
    spacing_ = spacing;
    padding_ = padding;
    ranges_ = IconSpacingRanges::of(spacing, padding, usesNegativeValues);
    sign_->setCurrentValue(ranges_.negative);
    slider_->setBounds(ranges_.slider);
    slider_->setShownValue(ranges_.negative ? -spacing : spacing);
    // Tests `magnitude`, as the slider's substituted 0 to 1 never holds just one value.
    ui::setDisabledReason(*slider_, ranges_.magnitude.holdsOneValue()
                                        ? std::optional(tr("Increase icon padding to allow negative spacing"))
                                        : std::nullopt);
    field_->setRange(ranges_.signedRange);
    field_->setShownValue(spacing);
}

void IconSpacingRow::chooseSign(bool negative) {
    if (negative == ranges_.negative) {
        return;
    }
    if (onSignChosen) {
        onSignChosen(negative);
    }
    // Reads `spacing_` and `padding_` after `onSignChosen` has returned, so a `show` made inside
    // that callback supplies the values used here.
    if (onSpacingChanged) {
        onSpacingChanged(PaletteAppearance::spacingWithSign(signOf(negative), spacing_, padding_));
    }
}

// Takes the sign from the last `show`: with the negative one, a slider at 5.8 is sent out as -6.
void IconSpacingRow::setMagnitude(double magnitude) {
    const double rounded = roundedWholeNumber(magnitude);
    // A magnitude of 0 is stored as 0 whatever the sign, never as -0.
    const double spacing = rounded == 0 ? 0.0 : ranges_.negative ? -rounded : rounded;
    if (onSpacingChanged) {
        onSpacingChanged(spacing);
    }
}

} // namespace zelmar::editor
